/*
 * Checks from two sides what a termination signal does to the program. The first test raises
 * SIGTERM in its own process while a join is held up by a message box, then looks at the frame and
 * the target files. The second starts the real executable in a throwaway home, signals it once it
 * is ready, and reads back what it left on disk. A signal sent too early would test something
 * else, so each test first waits for a visible sign that the program has got far enough.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QtTest/QTest>
#include <csignal>
#include <string>

#include "app/main_frame.h"
#include "document/kestrup_doc.h"
#include "res/resource.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::Exists;
using test_support::LogBytes;
using test_support::ReadFile;
using test_support::WriteFile;

// A path that cannot be examined gives 0, from the zeroed struct.
ino_t Inode(const std::string& path) {
    struct stat st = {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// SIGTERM and SIGHUP close the window as Exit does.
using TerminationTest = AppTest;

// A join waiting on its question when the signal comes: the question is answered as by
// Cancel, the job ends, the next target is not joined, and the window closes.
TEST_F(TerminationTest, ASignalDuringAJobEndsItAndClosesTheWindow) {
    for (const char* name : {"one", "two"}) {
        WriteFile(Path(std::string(name) + ".000"), "piece");
        WriteFile(Path(std::string(name) + ".kpl"),
                  LogBytes(std::string(name) + ".bin", {std::string(name) + ".000"}));
        ASSERT_TRUE(Doc().OpenLogFile(Path(std::string(name) + ".kpl")));
    }
    // The target of the first log is already there, which gives the join something to ask about.
    // two.bin is absent, so finding it later would mean the second join had run.
    WriteFile(Path("one.bin"), "kept");
    ClickTab(1);
    bool asked = false;
    // Set up before OnCommand, which does not return while the question is open. The timer fires
    // from the event loop running inside that call.
    QTimer::singleShot(0, [&asked] {
        // A failed assertion leaves only the lambda: no signal is raised and asked stays false,
        // which the test checks afterwards.
        ASSERT_TRUE(QTest::qWaitFor([] {
            for (QWidget* pWindow : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMessageBox*>(pWindow) && pWindow->isVisible()) return true;
            }
            return false;
        }));
        asked = true;
        ::raise(SIGTERM);
    });
    EXPECT_TRUE(Frame().OnCommand(ID_APPEND));
    EXPECT_TRUE(asked);
    // The window may close only after OnCommand has returned, so events are processed until it is
    // gone.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Frame().IsWindow(); }));
    EXPECT_EQ(ReadFile(Path("one.bin")), "kept");
    EXPECT_FALSE(Exists(Path("two.bin")));
}

// The program itself: the settings and the log files are written as at any exit, and it
// exits with 0.
TEST(KestrupSignalTest, SigtermAndSighupWriteTheSettingsAndTheLogsBack) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        test_support::TempDir home;
        ::mkdir((home / "config").c_str(), 0755);
        ::mkdir((home / "config/Orlenby").c_str(), 0755);
        // ActivePage and WindowLeft are left out here, so finding them afterwards shows that the
        // program wrote the file.
        WriteFile(home / "config/Orlenby/Kestrup.conf", "[Settings]\nLogFileSave=1\nSize=2\n");
        WriteFile(home / "movie.000", "piece");
        WriteFile(home / "movie.kpl", LogBytes("movie.bin", {"movie.000"}));
        // The log is expected back with the same bytes, so only a changed inode can show that it
        // was written at all.
        const ino_t before = Inode(home / "movie.kpl");

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home.Path()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(home / "data"));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(home.Path()));
        process.start(KESTRUP_PATH, {"movie.kpl"});
        ASSERT_TRUE(process.waitForStarted());
        // Its desktop entry is written once the signals are taken.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Exists(home / "data/applications/kestrup.desktop"); }, 20000));
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(20000));
        // A process killed by the signal's default action would be reported as CrashExit.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

        const std::string profile = ReadFile(home / "config/Orlenby/Kestrup.conf");
        EXPECT_NE(profile.find("Size=2"), std::string::npos) << profile;
        EXPECT_NE(profile.find("ActivePage=1"), std::string::npos) << profile;
        EXPECT_NE(profile.find("WindowLeft="), std::string::npos) << profile;
        // Written back, under a new file.
        EXPECT_NE(Inode(home / "movie.kpl"), before);
        EXPECT_EQ(ReadFile(home / "movie.kpl"), LogBytes("movie.bin", {"movie.000"}));
    }
}

}  // namespace
