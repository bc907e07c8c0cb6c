#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "res/icons/icon_resources.h"

// Real widgets, offscreen, with a home of their own: the profile and every file the program
// writes for the desktop land in a temporary folder, never in the user's.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qunsetenv("XDG_TEMPLATES_DIR");
    // The window in its own Japanese whatever the user's language (C names none), and the
    // programs the tests run (gio) untranslated.
    qputenv("LANGUAGE", "C");

    QApplication app(argc, argv);
    // Qt's own file and folder choosers, which the tests drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    res::InitIcons();
    return RUN_ALL_TESTS();
}
