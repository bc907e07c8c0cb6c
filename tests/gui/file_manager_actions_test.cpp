// "Cut with Kestrup" and "Join with Kestrup": the action files a start writes for the user's
// file managers, and the command lines they run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <string>
#include <vector>

#include "app/desktop_registration.h"
#include "app/kestrup_app.h"
#include "app/main_frame.h"
#include "document/kestrup_doc.h"
#include "engine/jobs/append_file.h"
#include "engine/jobs/cut_file.h"
#include "framework/desktop_files.h"
#include "platform/system_info.h"
#include "tests/support/file_util.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::Exists;
using test_support::ReadFile;
using test_support::ScopedEnv;
using test_support::WriteFile;

struct Action {
    const char* path;  // under the data folder
    const char* command;
    bool bExecutable;
};
const Action kActions[] = {
    {"file-manager/actions/kestrup-cut.desktop", "--cut -- %F", false},
    {"file-manager/actions/kestrup-join.desktop", "--join -- %F", false},
    {"kio/servicemenus/kestrup-cut.desktop", "--cut -- %F", true},
    {"kio/servicemenus/kestrup-join.desktop", "--join -- %F", true},
    {"nemo/actions/kestrup-cut.nemo_action", "--cut -- %F", false},
    {"nemo/actions/kestrup-join.nemo_action", "--join -- %F", false},
};

// What desktop-file-validate says of a file, one complaint a line.
std::vector<std::string> Complaints(const std::string& path) {
    QProcess process;
    process.start("desktop-file-validate", {QString::fromStdString(path)});
    EXPECT_TRUE(process.waitForFinished(30000));
    std::vector<std::string> lines;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    }
    return lines;
}

// The validator knows desktop entries of applications, links and folders only: of a file
// manager's action (Type=Action, Type=Service) it may say just that, and that the keys of
// that format are not its own. A syntax fault, a bad escape or locale, a duplicate key, a
// missing Name: anything else fails.
bool OnlyTheFormatIsForeign(const std::string& complaint) {
    for (const char* foreign :
         {"is not a registered type value", "keys extending the format should start with \"X-\"",
          "but the type is \"Service\" while this key is only valid for type \"Application\"",
          "\"all\" is an unregistered media type"}) {
        if (complaint.find(foreign) != std::string::npos) return true;
    }
    return false;
}

class FileManagerActionsTest : public ::testing::Test {
protected:
    FileManagerActionsTest()
        : m_home("HOME", m_dir.Path()),
          m_data("XDG_DATA_HOME", m_dir / "data"),
          m_config("XDG_CONFIG_HOME", m_dir / "config"),
          m_dirs("XDG_DATA_DIRS", "/usr/share") {}

    std::string Data(const std::string& name) const { return m_dir / ("data/" + name); }

    static CDesktopRegistration At(const std::string& program) {
        return {program, "Kestrup ﾛｸﾞﾌｧｲﾙ"};
    }

    test_support::TempDir m_dir;
    ScopedEnv m_home;
    ScopedEnv m_data;
    ScopedEnv m_config;
    ScopedEnv m_dirs;
};

TEST_F(FileManagerActionsTest, AStartWritesEveryFileManagersActionsRunningThisProgram) {
    const std::string program = "/opt/my tools/kestrup";
    At(program).RegisterFileType();
    for (const Action& action : kActions) {
        const std::string bytes = ReadFile(Data(action.path));
        const std::string exec =
            "\nExec=" +
            desktop::ExecLine(QString::fromStdString(program), action.command).toStdString() + "\n";
        EXPECT_NE(bytes.find(exec), std::string::npos) << action.path << "\n" << bytes;
        struct stat info {};
        ASSERT_EQ(stat(Data(action.path).c_str(), &info), 0);
        EXPECT_EQ((info.st_mode & S_IXUSR) != 0, action.bExecutable) << action.path;
        if (QString(action.path).endsWith(".desktop")) {
            for (const std::string& complaint : Complaints(Data(action.path))) {
                EXPECT_TRUE(OnlyTheFormatIsForeign(complaint)) << complaint;
            }
        }
    }
    EXPECT_EQ(Complaints(Data("applications/kestrup.desktop")), std::vector<std::string>{});
    // Offered for numbered pieces and log files alone, in English and Japanese.
    const std::string join = ReadFile(Data("file-manager/actions/kestrup-join.desktop"));
    EXPECT_NE(join.find("\nName[ja]=Kestrupで結合\n"), std::string::npos);
    EXPECT_NE(join.find("\nBasenames=*.kpl;*.0??;"), std::string::npos);
    EXPECT_NE(ReadFile(Data("file-manager/actions/kestrup-cut.desktop"))
                  .find("\nName=Cut with Kestrup\n"),
              std::string::npos);
}

TEST_F(FileManagerActionsTest, AFileTheUserChangedOrRemovedStaysSoAndAnInstallationTakesOurs) {
    At("/old/kestrup").RegisterFileType();
    const std::string edited = Data(kActions[0].path);
    WriteFile(edited, ReadFile(edited) + "SelectionCount==1\n");
    const std::string mine = ReadFile(edited);
    ASSERT_EQ(unlink(Data(kActions[3].path).c_str()), 0);

    // Moved: what is still ours follows the program.
    At("/new/kestrup").RegisterFileType();
    EXPECT_EQ(ReadFile(edited), mine);
    EXPECT_FALSE(Exists(Data(kActions[3].path)));
    EXPECT_NE(ReadFile(Data(kActions[1].path)).find("\nExec=/new/kestrup --join -- %F\n"),
              std::string::npos);

    // Installed where the desktop looks: the system's copies serve, the user's edit stays.
    const std::string prefix = m_dir / "prefix";
    QDir().mkpath(QString::fromStdString(prefix + "/share/applications"));
    QDir().mkpath(QString::fromStdString(prefix + "/bin"));
    WriteFile(prefix + "/share/applications/kestrup.desktop", "[Desktop Entry]\n");
    WriteFile(prefix + "/bin/kestrup", "");
    ScopedEnv dirs("XDG_DATA_DIRS", prefix + "/share:/usr/share");
    At(prefix + "/bin/kestrup").RegisterFileType();
    for (const Action& action : kActions) {
        EXPECT_EQ(Exists(Data(action.path)), action.path == kActions[0].path) << action.path;
    }
}

// The command lines of the actions and of the launcher's own two.
struct Started {
    int nPage = -1;
    std::vector<std::string> cut;
    std::vector<std::string> targets;
};

Started Start(const std::vector<std::string>& arguments,
              const std::list<std::string>& chosen = {}) {
    CKestrupApp app;
    app.SetArguments(arguments);
    Started started;
    if (!app.InitInstance()) return started;
    CKestrupDoc* pDoc = app.GetDocument();
    pDoc->m_fnChooseCutFiles = [&chosen](QWidget*) { return chosen; };
    pDoc->m_fnChooseLogFiles = [&chosen](QWidget*) { return chosen; };
    // A dialog asked for once the window is up.
    QApplication::processEvents();
    started.nPage = app.GetMainFrame()->m_nActivePage;
    for (const auto& pJob : pDoc->m_CutList) started.cut.push_back(pJob->GetPathName());
    for (const auto& pJob : pDoc->m_AppendList) started.targets.push_back(pJob->GetName());
    app.ExitInstance();
    return started;
}

TEST_F(FileManagerActionsTest, CutAndJoinPutTheirFilesOnTheirPageWhateverTheirKind) {
    test_support::TempDir dir;
    WriteFile(dir / "-odd $name's.avi", std::string(3000, 'x'));
    for (const char* piece : {"-odd $name's.000", "-odd $name's.001"}) {
        WriteFile(dir / piece, "piece");
    }
    WriteFile(dir / "movie.kpl", ReadFile(KESTRUP_TEMPLATE));
    const std::string source = dir / "-odd $name's.avi";
    const struct {
        std::vector<std::string> arguments;
        std::list<std::string> chosen;  // by the page's dialog
        int nPage;
        std::vector<std::string> cut;
        std::vector<std::string> targets;
    } cases[] = {
        {{"--cut", "--", source}, {}, 0, {source}, {}},
        // A log file too is a file to cut when the user says so.
        {{"--cut", dir / "movie.kpl"}, {}, 0, {dir / "movie.kpl"}, {}},
        {{"--join", "--", dir / "-odd $name's.001"}, {}, 1, {}, {"-odd $name's"}},
        {{"--join", dir / "movie.kpl", dir / "-odd $name's.000"},
         {},
         1,
         {},
         {"movie", "-odd $name's"}},
        // Without a file the page's own dialog asks.
        {{"--cut"}, {source}, 0, {source}, {}},
        {{"--join"}, {dir / "movie.kpl"}, 1, {}, {"movie"}},
        // By kind, as before.
        {{dir / "movie.kpl", source}, {}, 0, {source}, {"movie"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"kestrup"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Started started = Start(arguments, c.chosen);
        const std::string name = c.arguments.front();
        EXPECT_EQ(started.nPage, c.nPage) << name;
        EXPECT_EQ(started.cut, c.cut) << name;
        EXPECT_EQ(started.targets, c.targets) << name;
    }
}

}  // namespace
