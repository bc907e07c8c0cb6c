#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "res/icons/icon_resources.h"

// Real widgets, offscreen, with a profile folder of their own.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    if (!configHome.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());

    QApplication app(argc, argv);
    // Qt's own file and folder choosers, which the tests drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    res::InitIcons();
    return RUN_ALL_TESTS();
}
