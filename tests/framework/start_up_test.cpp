/*
 * Starts a small application whose document, view and frame each append words to g_events, so that
 * a test can compare the order of a whole start with a list. Two flags make the frame or the
 * document fail, and the test then expects the message, an empty template and exit status 1. The
 * later tests open no window: they read the template's resource strings, parse argument lists into
 * files, a shell command and an exit code, and measure how many arguments belong to Qt.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QShowEvent>
#include <list>
#include <string>
#include <vector>

#include "framework/command_line_info.h"
#include "framework/document.h"
#include "framework/frame_wnd.h"
#include "framework/qt_options.h"
#include "framework/single_doc_template.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "res/resource.h"
#include "tests/support/scripted_prompt.h"

namespace {

// What happened during a start, in order.
std::vector<std::string> g_events;
bool g_bFrameFails = false;
// Read in OrderDoc::OnNewDocument, which runs once the frame and view exist, so this failure
// leaves more to undo than g_bFrameFails does.
bool g_bDocumentRefuses = false;

class OrderDoc : public CDocument {
public:
    OrderDoc() { g_events.push_back("document"); }
    bool OnNewDocument() override {
        std::string files = "files";
        // The files are written into the event itself, which shows that they are already known
        // when the document is asked to start. Without files the event is just "files".
        for (const std::string& file : AfxGetApp()->GetCommandLineFiles()) files += " " + file;
        g_events.push_back(files);
        return !g_bDocumentRefuses;
    }
};

class OrderView : public CView {
public:
    OrderView(CDocument* pDocument, QWidget* pParent) : CView(pDocument, pParent) {
        g_events.push_back("view");
    }
    int OnCreate() override {
        g_events.push_back("view created");
        return 0;
    }
};

class OrderFrame : public CFrameWnd {
public:
    OrderFrame() { g_events.push_back("frame"); }

protected:
    int OnCreate() override {
        // The base class runs first and the flag is read after it, so a forced failure meets a
        // frame whose base part is already set up. "bars" is recorded only on success.
        if (CFrameWnd::OnCreate() == -1 || g_bFrameFails) return -1;
        g_events.push_back("bars");
        return 0;
    }
    void showEvent(QShowEvent* event) override {
        g_events.push_back("shown");
        CFrameWnd::showEvent(event);
    }
};

class StartApp : public CWinApp {
public:
    bool InitInstance() override {
        AddDocTemplate(CSingleDocTemplate::Create<OrderDoc, OrderFrame, OrderView>(IDR_MAINFRAME));
        CCommandLineInfo cmdInfo;
        ParseCommandLine(cmdInfo, "Starts.");
        // False here means that the program must not go on; ExitInstance then gives the status.
        return ProcessShellCommand(cmdInfo);
    }
};

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The events and flags are globals and outlive a test, so each one starts by resetting
        // them.
        g_events.clear();
        g_bFrameFails = false;
        g_bDocumentRefuses = false;
    }
};

TEST_F(StartUpTest, DocumentThenFrameAndViewThenTheFilesThenTheWindowIsShown) {
    StartApp app;
    // The first argument is the program's name and is not a file: three arguments give two files.
    app.SetArguments({"kestrup", "movie.avi", "/data/b.kpl"});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(g_events, (std::vector<std::string>{"document", "frame", "view", "view created",
                                                  "bars", "files movie.avi /data/b.kpl", "shown"}));
    CSingleDocTemplate* pTemplate = app.GetDocTemplate();
    EXPECT_EQ(app.GetMainWnd(), pTemplate->GetFrame());
    EXPECT_EQ(pTemplate->GetFrame()->GetActiveDocument(), pTemplate->GetDocument());
    EXPECT_TRUE(pTemplate->GetFrame()->isVisible());
    // ExitInstance takes down the frame and the document but leaves the template, which is why
    // pTemplate can still be asked afterwards.
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(pTemplate->GetFrame(), nullptr);
    EXPECT_EQ(pTemplate->GetDocument(), nullptr);
}

TEST_F(StartUpTest, AWindowOrDocumentThatCannotBeMadeEndsTheProgramWithTheMessageAndStatus1) {
    // The first round fails in the frame, with only the document made before it; the second fails
    // in the document, with the frame and view already there. Both must end in the same state.
    for (bool bFrameFails : {true, false}) {
        SCOPED_TRACE(bFrameFails ? "frame fails" : "document refuses");
        g_events.clear();
        g_bFrameFails = bFrameFails;
        g_bDocumentRefuses = !bFrameFails;
        StartApp app;
        test_support::ScriptedPrompt prompt(
            {{AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK | MB_ICONEXCLAMATION, IDOK}});
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.GetMainWnd(), nullptr);
        EXPECT_EQ(app.GetDocTemplate()->GetFrame(), nullptr);
        EXPECT_EQ(app.GetDocTemplate()->GetDocument(), nullptr);
        // The window must not appear even for a moment, which the null pointers alone would not
        // prove.
        EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "shown"), 0);
        EXPECT_EQ(app.ExitInstance(), 1);
    }
}

TEST(DocTemplateTest, DocStringsAreTheSubstringsOfTheResource) {
    // Nothing is created through this template, so it gets only the resource id and null pointers.
    const CSingleDocTemplate docTemplate(IDR_MAINFRAME, nullptr, nullptr, nullptr);
    EXPECT_EQ(docTemplate.GetDocString(CSingleDocTemplate::windowTitle), "Kestrup");
    // An empty substring still holds its place: the ones after it are not shifted.
    EXPECT_EQ(docTemplate.GetDocString(CSingleDocTemplate::docName), "");
    EXPECT_EQ(docTemplate.GetDocString(CSingleDocTemplate::filterExt), ".KPL");
    EXPECT_EQ(docTemplate.GetDocString(CSingleDocTemplate::regFileTypeId), "Kestrup.LogFile");
    EXPECT_EQ(docTemplate.GetDocString(CSingleDocTemplate::regFileTypeName), "Kestrup ﾛｸﾞﾌｧｲﾙ");
}

struct ParseCase {
    std::vector<std::string> arguments;
    CCommandLineInfo::ShellCommand command;
    std::list<std::string> files;
    int exitCode;
    const char* out;  // part of standard output
    const char* err;  // part of standard error
};

TEST(CommandLineInfoTest, OptionsAreAnsweredAndEveryOtherArgumentIsAFile) {
    QCoreApplication::setApplicationName("Kestrup");
    QCoreApplication::setApplicationVersion("2.1.0.0");
    using enum CCommandLineInfo::ShellCommand;
    // The first "--" ends the options and is dropped, while what follows is taken as files even if
    // it looks like an option: "--", "--help", "-v", "--" gives three files, the last being "--".
    // A help or version request, or an unknown option, leaves no files, even when "a.avi" follows.
    const ParseCase cases[] = {
        {{"kestrup"}, FileNew, {}, 0, "", ""},
        {{"kestrup", "a.avi", "/x/B.KPL", "d/c"}, FileNew, {"a.avi", "/x/B.KPL", "d/c"}, 0, "", ""},
        {{"kestrup", "--", "--help", "-v", "--"}, FileNew, {"--help", "-v", "--"}, 0, "", ""},
        {{"kestrup", "a", "--", "-"}, FileNew, {"a", "-"}, 0, "", ""},
        // Not UTF-8: the bytes as they came.
        {{"kestrup", "\x83\x65.txt"}, FileNew, {"\x83\x65.txt"}, 0, "", ""},
        {{"kestrup", "--help"}, FileNothing, {}, 0, "[FILE...]", ""},
        {{"kestrup", "-h", "a.avi"}, FileNothing, {}, 0, "Starts.", ""},
        {{"kestrup", "--version"}, FileNothing, {}, 0, "Kestrup 2.1.0.0\n", ""},
        {{"kestrup", "--bogus", "a.avi"}, FileNothing, {}, 2, "", "Unknown option 'bogus'"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        CCommandLineInfo info;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        info.ParseCommandLine(c.arguments, "Starts.");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_files, c.files);
        EXPECT_EQ(info.m_nExitCode, c.exitCode);
        // Searching for an empty string succeeds in any text, so for an empty expectation this
        // proves nothing; the checks below then demand that the stream is wholly empty.
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        if (!*c.out) {
            EXPECT_EQ(out, "");
        }
        if (!*c.err) {
            EXPECT_EQ(err, "");
        }
    }
}

}  // namespace

// The length counts the arguments from the given index that belong to Qt: 2 for "-platform
// offscreen", 1 for "-style=Fusion" or for "-platform" with nothing after it, 0 for the program's
// own. The whole name must match, so "-styles" gives 0.
TEST(QtOptionsTest, QtsOwnOptionsAreToldFromTheProgramsWithTheirValues) {
    const struct {
        std::vector<std::string> arguments;
        std::size_t length;
    } cases[] = {
        {{"kestrup", "-platform", "offscreen"}, 2},
        {{"kestrup", "--platform", "offscreen"}, 2},
        {{"kestrup", "-style", "Fusion", "a"}, 2},
        {{"kestrup", "-style=Fusion"}, 1},
        {{"kestrup", "-reverse", "a"}, 1},
        {{"kestrup", "-platform"}, 1},
        {{"kestrup", "--help"}, 0},
        {{"kestrup", "-v"}, 0},
        {{"kestrup", "-styles"}, 0},
        {{"kestrup", "--"}, 0},
        {{"kestrup", "movie.avi"}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(framework::QtOptionLength(c.arguments, 1), c.length) << c.arguments[1];
    }
}
