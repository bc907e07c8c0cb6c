#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QLabel>
#include <cstdlib>
#include <string>

#include "app/main_frame.h"
#include "document/kestrup_doc.h"
#include "framework/status_bar.h"
#include "res/resource.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/file_util.h"
#include "tests/support/scripted_prompt.h"

namespace {

using test_support::ReadFile;
using test_support::ScriptedPrompt;
using test_support::WriteFile;

class AfterRunTextsTest : public AppTest {
protected:
    QString MessagePane() const {
        CStatusBar* pBar = Frame().GetMessageBar();
        return pBar->GetPaneText(pBar->CommandToIndex(ID_SEPARATOR));
    }
};

// Cancelled after its first piece, a cut leaves that piece and no log: the status bar says so.
TEST_F(AfterRunTextsTest, ACancelledCutSaysHowManyPiecesStayWithoutALog) {
    const std::string source = MakeFile("a.bin", 250);
    Doc().AddCutFile(source);
    WriteFile(Path("a.000"), "old");
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION, IDYES, PressCancel}});
        Key(Qt::Key_C);
    }
    EXPECT_EQ(ReadFile(Path("a.000")), ReadFile(source).substr(0, kCutSize));
    EXPECT_FALSE(test_support::Exists(Path("a.001")));
    EXPECT_FALSE(test_support::Exists(Path("a.kpl")));
    EXPECT_EQ(MessagePane(), "1 個の分割したﾌｧｲﾙを書き込みました (ﾛｸﾞﾌｧｲﾙなし)");

    // A cut that completes leaves the pane to the program.
    ::unlink(Path("a.000").c_str());
    Key(Qt::Key_C);
    EXPECT_TRUE(test_support::Exists(Path("a.kpl")));
    EXPECT_NE(MessagePane(), "1 個の分割したﾌｧｲﾙを書き込みました (ﾛｸﾞﾌｧｲﾙなし)");
}

// Pieces checked by their recovery data join whole, yet the checksum file says the joined
// file is not what was cut, and the line of one piece disagrees too: the warning names that
// piece, so the user knows which to fetch again.
TEST_F(AfterRunTextsTest, AChecksumWarningNamesThePieceWhoseLineDoesNotMatch) {
    const std::string dir = Path("s");
    ::mkdir(dir.c_str(), 0755);
    WriteFile(dir + "/m.000", test_support::Pattern(300, 1));
    WriteFile(dir + "/m.001", test_support::Pattern(300, 2));
    WriteFile(dir + "/m.kpl", test_support::LogBytes("m.bin", {"m.000", "m.001"}));
    const std::string make = "cd '" + dir +
                             "' && par2 create -q -q -s100 -r10 m.par2 m.000 m.001 >/dev/null"
                             " && sha256sum m.000 m.001 > m.sha256 && echo '" +
                             std::string(64, '0') + "  m.bin' >> m.sha256";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::string sums = ReadFile(dir + "/m.sha256");
    const std::size_t line = sums.find("  m.001");
    ASSERT_NE(line, std::string::npos);
    sums.replace(line - 64, 64, std::string(64, 'a'));
    WriteFile(dir + "/m.sha256", sums);

    ClickTab(1);
    const std::string log = dir + "/m.kpl";
    Doc().m_fnChooseLogFiles = [log](QWidget*) { return std::list<std::string>{log}; };
    ASSERT_TRUE(Frame().OnCommand(ID_APPEND_OPENLOG));
    {
        ScriptedPrompt prompt({{IDP_CHECKSUM_MISMATCH,
                                MB_OK | MB_ICONEXCLAMATION,
                                IDOK,
                                {},
                                "結合したﾌｧｲﾙ: " + dir + "/m.bin\nﾁｪｯｸｻﾑﾌｧｲﾙ: " + dir +
                                    "/m.sha256\nﾁｪｯｸｻﾑと一致しない分割したﾌｧｲﾙ: m.001"}});
        Key(Qt::Key_P);
    }
    EXPECT_EQ(ReadFile(dir + "/m.bin"), ReadFile(dir + "/m.000") + ReadFile(dir + "/m.001"));
}

}  // namespace
