#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

// A profile of the tests' own, in a folder that is gone afterwards.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir configHome;
    if (!configHome.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
