/*
 * Checks the start and the end of the application at two levels: in process, with a CKestrupApp
 * over a profile cleared before each test, and as a child process with a home directory of its
 * own. The in-process tests seed the profile, call InitInstance and then look at the frame, the
 * document or the stored values. StartWatcher filters the events of the whole application to catch
 * states that exist only while InitInstance runs. The child runs are judged by exit status, output
 * and the files left in their home.
 */
#include "app/kestrup_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "app/about_dlg.h"
#include "app/kestrup_view.h"
#include "app/main_frame.h"
#include "controls/file_list_ctrl.h"
#include "document/kestrup_doc.h"
#include "engine/jobs/append_file.h"
#include "engine/jobs/cut_file.h"
#include "framework/dialog_builder.h"
#include "res/resource.h"
#include "settings/profile.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

// QSettings cannot be copied; returning it by value works because the object is built directly in
// the caller. Objects opened on the same store in one process see each other's changes, so a new
// one per call is enough.
QSettings Profile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orlenby", "Kestrup");
}

class KestrupAppTest : public ::testing::Test {
protected:
    // Values a test wants to find at the start must be written in its body, after this has emptied
    // the profile.
    void SetUp() override { Profile().clear(); }
};

TEST_F(KestrupAppTest, StartsShowingTheFrameAndEndsWritingWindowValuesAndSettings) {
    profile::WriteProfileInt("Settings", "WindowLeft", 30);
    profile::WriteProfileInt("Settings", "Size", 2);
    CKestrupApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.GetMainWnd(), frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->pos().x(), 30);
    // Only the two values seeded above are there, so the start itself has stored nothing.
    EXPECT_EQ(Profile().allKeys().size(), 2);

    // With nothing to cut, the cut is shown disabled.
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->GetCommandActions().Find(ID_CUT)->isEnabled());
    EXPECT_TRUE(frame->GetCommandActions().Find(ID_APP_EXIT)->isEnabled());
    EXPECT_TRUE(frame->GetCommandActions().Find(ID_APP_ABOUT)->isEnabled());

    EXPECT_TRUE(frame->OnCommand(ID_APP_EXIT));
    EXPECT_FALSE(frame->isVisible());
    // The exit command has hidden the window, but the application lets go of its frame only here,
    // and the stored values are read after this call.
    app.ExitInstance();
    EXPECT_EQ(app.GetMainFrame(), nullptr);

    QSettings settings = Profile();
    settings.beginGroup("Settings");
    // Thirteen is the nine entries of the document plus the frame's WindowLeft, WindowTop,
    // ShowToolbar and ShowStatusBar. An entry added on either side changes this count.
    EXPECT_EQ(settings.childKeys().size(), 13);
    EXPECT_EQ(settings.value("WindowLeft").toInt(), 30);
    // A shown status bar is stored as a single style bit, 1 << 28, and not as 1. Nothing was
    // seeded for it here, so this is what a first start leaves behind.
    EXPECT_EQ(settings.value("ShowStatusBar").toInt(), 268435456);
    EXPECT_EQ(settings.value("Size").toInt(), 2);
}

TEST_F(KestrupAppTest, AboutBoxIsModalAndClosesWithOk) {
    CKestrupApp app;
    ASSERT_TRUE(app.InitInstance());
    QString caption;
    bool modal = false;
    // Has to be queued before the command, which returns only when the box is closed. The locals
    // captured by reference are still alive, because the callback runs inside that call.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        caption = about->windowTitle();
        modal = about->isModal();
        auto* ok = qobject_cast<QAbstractButton*>(
            CDialogBuilder::GetDlgItem(about, platform::ControlId{IDOK}));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(app.GetMainFrame()->OnCommand(ID_APP_ABOUT));
    EXPECT_EQ(caption, QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_TRUE(modal);
    // No modal widget is left, so the click on OK has really ended the box.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(KestrupAppTest, AboutBoxNamesTheQtItRunsOn) {
    CAboutDlg about(nullptr);
    QStringList texts;
    for (const QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
    // qVersion() gives the version of the library loaded at run time, which can differ from the
    // one compiled against.
    EXPECT_TRUE(texts.contains(QString("with Qt ") + qVersion())) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Kestrup Version 2.10"));
}

// What the program holds at two moments of its start: when the first main window is being
// made, and when it is first shown.
class StartWatcher : public QObject {
public:
    // A filter on qApp sees events before the objects they are meant for, so the window can be
    // observed without any hook of its own. The QApplication must exist by the time a watcher is
    // made.
    StartWatcher() { qApp->installEventFilter(this); }
    ~StartWatcher() override { qApp->removeEventFilter(this); }

    // Must be set before InitInstance: while it is null the cut size is not recorded.
    const CKestrupApp* m_pApp = nullptr;
    // Zero also means not yet taken. If the document is missing or its size reads 0, the next
    // event of a main window tries again.
    std::uint32_t m_dwCutSizeAtFrame = 0;
    std::vector<std::string> m_rowsAtShow;
    // As long as this is -1 no show has been recorded; later shows of the frame leave the page and
    // the rows as they are.
    int m_nPageAtShow = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The first event a main window receives comes while it is constructed.
        if (!m_dwCutSizeAtFrame && watched->inherits("QMainWindow") && m_pApp) {
            const CKestrupDoc* pDoc = m_pApp->GetDocument();
            m_dwCutSizeAtFrame = pDoc ? pDoc->m_cutSettings.cutSize : 0;
        }
        // While the base class is still being constructed, the object is not yet a CMainFrame and
        // this cast gives null. That is why the check above goes by the class name, and why this
        // one is good enough for Show, which comes to a finished frame.
        auto* pFrame = dynamic_cast<CMainFrame*>(watched);
        if (event->type() == QEvent::Show && pFrame && m_nPageAtShow == -1) {
            m_nPageAtShow = pFrame->m_nActivePage;
            auto* pView = dynamic_cast<CKestrupView*>(pFrame->GetActiveView());
            const CFileListCtrl& list = pView->m_wndSheet.m_pageCut.m_ctrlFileList;
            for (int row = 0; row < list.topLevelItemCount(); ++row) {
                m_rowsAtShow.push_back(list.topLevelItem(row)->text(0).toStdString());
            }
        }
        // False passes the event on to its receiver. True would swallow it and change the very
        // start that is being watched.
        return false;
    }
};

TEST_F(KestrupAppTest, SettingsComeBeforeTheWindowAndFilesNamedAreListedWhenItFirstShows) {
    test_support::TempDir dir;
    test_support::WriteFile(dir / "a.txt", "abc");
    test_support::WriteFile(dir / "b.bin", "defg");
    profile::WriteProfileInt("Settings", "Size", 0);
    // The Join page was shown last: a file to cut brings the Cut page.
    profile::WriteProfileInt("KestrupSheet", "ActivePage", 1);

    // Made before InitInstance creates the window, since an event that came earlier than the
    // filter would be missed. It is also declared before the application, so it is destroyed after
    // it.
    StartWatcher watcher;
    CKestrupApp app;
    watcher.m_pApp = &app;
    // The first argument is the program's own name, as in argv, so two files are expected in the
    // list and not three.
    app.SetArguments({"kestrup", dir / "a.txt", dir / "b.bin"});
    ASSERT_TRUE(app.InitInstance());
    // The stored Size 0 gives 637952, whereas the default Size 3 would give 1457152. The value
    // therefore shows that the profile was read before the window was constructed.
    EXPECT_EQ(watcher.m_dwCutSizeAtFrame, 637952u);
    EXPECT_EQ(watcher.m_rowsAtShow, (std::vector<std::string>{dir / "a.txt", dir / "b.bin"}));
    EXPECT_EQ(watcher.m_nPageAtShow, 0);
    EXPECT_EQ(app.GetDocument()->m_CutList.size(), 2u);
    app.ExitInstance();
}

TEST_F(KestrupAppTest, ALogFileMadeFromTheTemplateComesUpAsAnEmptyTargetOfItsName) {
    test_support::TempDir dir;
    test_support::WriteFile(dir / "backup.kpl", test_support::ReadFile(KESTRUP_TEMPLATE));
    profile::WriteProfileInt("KestrupSheet", "ActivePage", 0);

    StartWatcher watcher;
    CKestrupApp app;
    app.SetArguments({"kestrup", dir / "backup.kpl"});
    ASSERT_TRUE(app.InitInstance());
    // The profile names page 0, yet the log file on the command line brings up page 1, the Join
    // page.
    EXPECT_EQ(watcher.m_nPageAtShow, 1);
    const auto& targets = app.GetDocument()->m_AppendList;
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets.front()->GetName(), "backup");
    EXPECT_TRUE(targets.front()->GetPieceList().empty());
    app.ExitInstance();
}

// The program itself, in a home of the test's own and with no display to connect to.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the built program to its end and collects what it printed. Data and configuration
// directories are moved below home, so that whatever a run registers can be found there and stays
// out of the user's own. The platform and display variables are taken out because the tests may
// themselves run with them set, and the child would inherit them.
Outcome RunKestrup(const test_support::TempDir& home, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.Path()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(home / "data"));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(name);
    }
    process.setProcessEnvironment(environment);
    process.start(KESTRUP_PATH, arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

TEST(KestrupProgramTest, OptionsAreAnsweredInATerminalWithoutADisplayAndWriteNothing) {
    // One home serves all the cases, so the two checks at the end cover every run.
    test_support::TempDir home;
    const struct {
        QStringList arguments;
        int status;
        const char* out;  // found in standard output
        const char* err;  // found in standard error
    } cases[] = {
        {{"--help"}, 0, "[options] [FILE...]", ""},
        {{"--version"}, 0, "Kestrup 2.1.0.0\n", ""},
        // Qt's own options pass, with their values, where an answer needs no Qt at all.
        {{"-platform", "offscreen", "--version"}, 0, "Kestrup 2.1.0.0\n", ""},
        {{"-style", "Fusion", "-reverse", "--help"}, 0, "--version", ""},
        {{"-style=Fusion", "--version"}, 0, "Kestrup 2.1.0.0\n", ""},
        {{"--help-all"}, 0, "--platform <platformName", ""},
        {{"--split", "a.avi"}, 2, "", "kestrup: Unknown option 'split'."},
        {{"-platform", "offscreen", "--split"}, 2, "", "kestrup: Unknown option 'split'."},
        {{"--cut", "--join", "a.avi"}, 2, "", "--cut and --join cannot be given together."},
        {{"--join", "--join", "--cut"}, 2, "", "--cut and --join cannot be given together."},
    };
    for (const auto& c : cases) {
        const std::string name = c.arguments.join(' ').toStdString();
        const Outcome outcome = RunKestrup(home, c.arguments);
        EXPECT_EQ(outcome.status, c.status) << name << "\n" << outcome.err;
        EXPECT_NE(outcome.out.find(c.out), std::string::npos) << name << "\n" << outcome.out;
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << name << "\n" << outcome.err;
        // A refused command line must leave standard output empty; its message belongs to standard
        // error alone.
        if (c.status != 0) {
            EXPECT_EQ(outcome.out, "") << name;
        }
    }
    // None of them started the program: nothing was registered.
    EXPECT_FALSE(test_support::Exists(home / "data"));
    EXPECT_FALSE(test_support::Exists(home / "config"));
}

TEST(KestrupProgramTest, AStartWithQtsOptionsComesUpInTheDisplayChosen) {
    test_support::TempDir home;
    // RunKestrup waits for the program to end, but this one is meant to keep running, so the
    // process is set up here with the same environment.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.Path()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(home / "data"));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(name);
    }
    process.setProcessEnvironment(environment);
    process.start(KESTRUP_PATH, {"-platform", "offscreen", "-style", "Fusion", "-reverse"});
    // Registered at start-up, once the command line was taken.
    const std::string mimeapps = home / "config/mimeapps.list";
    // Polls while events are processed, which also keeps process.state() up to date. The second
    // condition ends the wait early if the program stops by itself, and the check that follows
    // then reports it.
    QTRY_VERIFY_WITH_TIMEOUT(
        test_support::Exists(mimeapps) || process.state() == QProcess::NotRunning, 30000);
    EXPECT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(30000));
}

}  // namespace
