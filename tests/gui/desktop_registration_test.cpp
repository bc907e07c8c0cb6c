#include "app/desktop_registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/kestrup_app.h"
#include "app/main_frame.h"
#include "framework/desktop_files.h"
#include "framework/icon_png.h"
#include "platform/system_info.h"
#include "tests/support/file_util.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::Exists;
using test_support::ReadFile;
using test_support::ScopedEnv;
using test_support::WriteFile;

const std::string kTemplateBytes("\x08ShellNew\x00\x00", 11);
const std::string kTemplateName = "Kestrup ﾛｸﾞﾌｧｲﾙ.kpl";

// A user of the test's own: home, data and config folders, and a templates folder named in
// user-dirs.dirs as xdg-user-dirs writes it.
class DesktopRegistrationTest : public ::testing::Test {
protected:
    DesktopRegistrationTest()
        : m_home("HOME", m_dir.Path()),
          m_data("XDG_DATA_HOME", m_dir / "data"),
          m_config("XDG_CONFIG_HOME", m_dir / "config") {
        mkdir((m_dir / "config").c_str(), 0755);
        WriteFile(m_dir / "config/user-dirs.dirs",
                  "# written by xdg-user-dirs-update\nXDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
        mkdir((m_dir / "Vorlagen").c_str(), 0755);
    }

    std::string Data(const std::string& name) const { return m_dir / ("data/" + name); }
    std::string Config(const std::string& name) const { return m_dir / ("config/" + name); }

    // Starts the program as a user does, and ends it again. No message may come up.
    void StartAndEnd() {
        bool bBoxShown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&bBoxShown] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                bBoxShown = true;
                box->close();
            }
        });
        watch.start(20);
        {
            CKestrupApp app;
            ASSERT_TRUE(app.InitInstance());
            EXPECT_TRUE(app.GetMainFrame()->isVisible());
            app.ExitInstance();
        }
        EXPECT_FALSE(bBoxShown);
    }

    // What an outside program finds: the output of a command run in this user's environment.
    std::string Run(const QString& program, const QStringList& arguments) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The GNOME branch of xdg-mime asks GLib, which reads the MIME database.
        environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
    }

    test_support::TempDir m_dir;
    ScopedEnv m_home;
    ScopedEnv m_data;
    ScopedEnv m_config;
};

// Every file below root but the profile, which is written at every end, with what tells a
// write: the inode that a rename into place changes, and the time of the last write.
std::map<std::string, std::tuple<ino_t, time_t, long>> Files(const std::string& root) {
    std::map<std::string, std::tuple<ino_t, time_t, long>> files;
    QDirIterator it(QString::fromStdString(root), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        struct stat info {};
        if (!path.contains("/Orlenby/") && stat(path.constData(), &info) == 0) {
            files[path.toStdString()] = {info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
        }
    }
    return files;
}

// Writes a file, making its folders.
void Put(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(desktop::WriteFile(QString::fromStdString(path), QByteArray::fromStdString(bytes)));
}

QString ResourceText(const char* path) {
    return QString::fromUtf8(desktop::ReadFile(path));
}

TEST_F(DesktopRegistrationTest, OneStartRegistersTheLogFileTypeForFileManagers) {
    StartAndEnd();

    const std::string package = ReadFile(Data("mime/packages/kestrup.xml"));
    EXPECT_NE(package.find("<mime-type type=\"application/x-kestrup-log\">"), std::string::npos);
    EXPECT_NE(package.find("<comment>Kestrup log file</comment>"), std::string::npos);
    EXPECT_NE(package.find("<comment xml:lang=\"ja\">Kestrup ﾛｸﾞﾌｧｲﾙ</comment>"),
              std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.kpl\"/>"), std::string::npos);
    EXPECT_NE(package.find("<icon name=\"application-x-kestrup-log\"/>"), std::string::npos);

    const std::string entry = ReadFile(Data("applications/kestrup.desktop"));
    const QString exec = desktop::ExecLine(QString::fromStdString(platform::GetModulePath()), "%F");
    EXPECT_NE(entry.find("\nExec=" + exec.toStdString() + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-kestrup-log;\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=kestrup\n"), std::string::npos);
    // Beside the open action, a launcher's two pages and no print action.
    const QString program = QString::fromStdString(platform::GetModulePath());
    EXPECT_NE(entry.find("\nActions=cut;join;\n"), std::string::npos);
    for (const char* page : {"--cut", "--join"}) {
        EXPECT_NE(entry.find("\nExec=" + desktop::ExecLine(program, page).toStdString() + "\n"),
                  std::string::npos)
            << entry;
    }
    EXPECT_EQ(entry.find("rint"), std::string::npos);
    EXPECT_EQ(Run("desktop-file-validate",
                  {QString::fromStdString(Data("applications/kestrup.desktop"))}),
              "");

    EXPECT_EQ(ReadFile(Data("icons/hicolor/scalable/apps/kestrup.svg")),
              ResourceText(":/res/icons/app.svg").toStdString());
    EXPECT_EQ(ReadFile(Data("icons/hicolor/scalable/mimetypes/application-x-kestrup-log.svg")),
              ResourceText(":/res/icons/logfile.svg").toStdString());

    // The PNGs the theme asks for, the same the package installs.
    for (const int size : desktop::kIconSizes) {
        for (const char* name : {"apps/kestrup", "mimetypes/application-x-kestrup-log"}) {
            const std::string file =
                std::to_string(size) + "x" + std::to_string(size) + "/" + name + ".png";
            const std::string png = ReadFile(Data("icons/hicolor/" + file));
            EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(png)).size(), QSize(size, size))
                << file;
            EXPECT_TRUE(png == ReadFile(std::string(KESTRUP_ICON_ROOT "/") + file)) << file;
        }
    }

    // The template only where every file manager looks, so that it is offered once.
    EXPECT_EQ(ReadFile(m_dir / ("Vorlagen/" + kTemplateName)), kTemplateBytes);
    EXPECT_FALSE(Exists(Data("templates")));

    // As file managers see it: the type from the name in any case, and this program for it.
    WriteFile(m_dir / "x.KPL", kTemplateBytes);
    EXPECT_EQ(Run("xdg-mime", {"query", "filetype", QString::fromStdString(m_dir / "x.KPL")}),
              "application/x-kestrup-log");
    EXPECT_EQ(Run("xdg-mime", {"query", "default", "application/x-kestrup-log"}),
              "kestrup.desktop");
    EXPECT_NE(Run("gio", {"mime", "application/x-kestrup-log"})
                  .find("Registered applications:\n\tkestrup.desktop"),
              std::string::npos);
}

TEST_F(DesktopRegistrationTest, ASecondStartChangesNoFile) {
    StartAndEnd();
    const auto before = Files(m_dir.Path());
    ASSERT_GT(before.size(), 10u);
    StartAndEnd();
    EXPECT_EQ(Files(m_dir.Path()), before);
}

TEST_F(DesktopRegistrationTest, AMovedProgramIsFoundAgainButTheUsersOwnFilesStay) {
    // The program lay elsewhere at the last start: its open action follows it.
    CDesktopRegistration("/old/place/kestrup", "Kestrup ﾛｸﾞﾌｧｲﾙ").RegisterFileType();
    const std::string entryPath = Data("applications/kestrup.desktop");
    ASSERT_NE(ReadFile(entryPath).find("\nExec=/old/place/kestrup %F\n"), std::string::npos);
    StartAndEnd();
    const std::string entry = ReadFile(entryPath);
    const QString exec = desktop::ExecLine(QString::fromStdString(platform::GetModulePath()), "%F");
    EXPECT_NE(entry.find("\nExec=" + exec.toStdString() + "\n"), std::string::npos) << entry;

    // A menu editor's copy, an edited type, a template the user filled, one the user removed,
    // a default the user chose: none is written again, by this program or one elsewhere.
    const std::string edited = entry + "NoDisplay=true\n";
    WriteFile(entryPath, edited);
    const std::string package = Data("mime/packages/kestrup.xml");
    const std::string ownPackage = ReadFile(package) + "<!-- mine -->\n";
    WriteFile(package, ownPackage);
    const std::string ownTemplate = m_dir / ("Vorlagen/" + kTemplateName);
    WriteFile(ownTemplate, "mine");
    const std::string mimeapps =
        "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
        "application/x-kestrup-log=other.desktop\n";
    WriteFile(Config("mimeapps.list"), mimeapps);
    StartAndEnd();
    CDesktopRegistration("/old/place/kestrup", "Kestrup ﾛｸﾞﾌｧｲﾙ").RegisterFileType();
    EXPECT_EQ(ReadFile(entryPath), edited);
    EXPECT_EQ(ReadFile(package), ownPackage);
    EXPECT_EQ(ReadFile(ownTemplate), "mine");
    EXPECT_EQ(ReadFile(Config("mimeapps.list")), mimeapps);

    ASSERT_EQ(unlink(ownTemplate.c_str()), 0);
    ASSERT_EQ(unlink(entryPath.c_str()), 0);
    StartAndEnd();
    EXPECT_FALSE(Exists(ownTemplate));
    EXPECT_FALSE(Exists(entryPath));
}

TEST_F(DesktopRegistrationTest, TheEarlierKdeTemplateEntryGoesUnlessTheUserChangedIt) {
    const std::string entry = "[Desktop Entry]\nType=Link\nName=Kestrup ﾛｸﾞﾌｧｲﾙ...\nURL=.source/" +
                              kTemplateName + "\nIcon=application-x-kestrup-log\n";
    Put(Data("templates/kestrup.desktop"), entry);
    Put(Data("templates/.source/" + kTemplateName), kTemplateBytes);
    StartAndEnd();
    EXPECT_FALSE(Exists(Data("templates")));

    const std::string edited = entry + "Comment=mine\n";
    Put(Data("templates/kestrup.desktop"), edited);
    Put(Data("templates/.source/" + kTemplateName), kTemplateBytes);
    StartAndEnd();
    EXPECT_EQ(ReadFile(Data("templates/kestrup.desktop")), edited);
    EXPECT_FALSE(Exists(Data("templates/.source/" + kTemplateName)));
}

// A prefix as a package or `cmake --install` leaves it: the program, its entry, its template.
class InstalledPrefixTest : public DesktopRegistrationTest {
protected:
    InstalledPrefixTest() {
        Put(m_dir / "prefix/share/applications/kestrup.desktop",
            ResourceText(":/packaging/kestrup.desktop").toStdString());
        Put(m_dir / "prefix/share/kestrup/kestrup.kpl", kTemplateBytes);
        Put(m_dir / "prefix/bin/kestrup", "");
    }

    CDesktopRegistration Installed() const {
        return {m_dir / "prefix/bin/kestrup", "Kestrup ﾛｸﾞﾌｧｲﾙ"};
    }
};

TEST_F(InstalledPrefixTest, AStartFromAListedPrefixWritesOnlyTheDefaultAndTheTemplate) {
    // The entry a build tree's start left for this user is the system's to serve now; one the
    // user edited stays.
    StartAndEnd();
    const std::string icon = Data("icons/hicolor/48x48/apps/kestrup.png");
    Put(icon, "mine");
    ScopedEnv dirs("XDG_DATA_DIRS", m_dir / "prefix/share/" + ":/usr/share");
    ASSERT_TRUE(Installed().IsInstalled());
    Installed().RegisterFileType();
    Installed().RegisterTemplate();
    EXPECT_FALSE(Exists(Data("applications/kestrup.desktop")));
    EXPECT_FALSE(Exists(Data("mime/packages/kestrup.xml")));
    EXPECT_FALSE(Exists(Data("icons/hicolor/scalable/apps/kestrup.svg")));
    EXPECT_EQ(ReadFile(icon), "mine");

    // In an empty home: the template, the default, and the record of what was written.
    test_support::TempDir home;
    ScopedEnv homeEnv("HOME", home.Path());
    ScopedEnv data("XDG_DATA_HOME", home / "data");
    ScopedEnv config("XDG_CONFIG_HOME", home / "config");
    Put(home / "config/user-dirs.dirs", "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n");
    mkdir((home / "Templates").c_str(), 0755);
    Installed().RegisterFileType();
    Installed().RegisterTemplate();
    std::vector<std::string> names;
    for (const auto& [path, stamp] : Files(home.Path()))
        names.push_back(path.substr(home.Path().size()));
    EXPECT_EQ(names, (std::vector<std::string>{"/Templates/" + kTemplateName,
                                               "/config/mimeapps.list", "/config/user-dirs.dirs",
                                               "/data/kestrup/written-files.sha256"}));
    EXPECT_EQ(ReadFile(home / ("Templates/" + kTemplateName)), kTemplateBytes);
    EXPECT_NE(
        ReadFile(home / "config/mimeapps.list").find("application/x-kestrup-log=kestrup.desktop"),
        std::string::npos);
}

TEST_F(InstalledPrefixTest, APrefixCountsAsInstalledOnlyWhenListedWithTheEntry) {
    ASSERT_EQ(symlink((m_dir / "prefix/share").c_str(), (m_dir / "link").c_str()), 0);
    const struct {
        std::string dirs;
        bool bInstalled;
    } cases[] = {
        {m_dir / "prefix/share", true}, {"/usr/share:" + m_dir / "prefix/share/", true},
        {m_dir / "link", true},         {"/usr/share", false},
        {m_dir / "prefix", false},
    };
    for (const auto& c : cases) {
        ScopedEnv dirs("XDG_DATA_DIRS", c.dirs);
        EXPECT_EQ(Installed().IsInstalled(), c.bInstalled) << c.dirs;
    }
    ScopedEnv dirs("XDG_DATA_DIRS", m_dir / "prefix/share");
    ASSERT_EQ(unlink((m_dir / "prefix/share/applications/kestrup.desktop").c_str()), 0);
    EXPECT_FALSE(Installed().IsInstalled());
}

TEST_F(DesktopRegistrationTest, AFolderThatCannotBeWrittenLeavesTheProgramWorkingWithoutAWord) {
    // A plain file where the folders should be: nothing below it can be made, whoever runs.
    WriteFile(m_dir / "blocked", "");
    ScopedEnv data("XDG_DATA_HOME", m_dir / "blocked/data");
    ScopedEnv config("XDG_CONFIG_HOME", m_dir / "blocked/config");
    StartAndEnd();
    EXPECT_FALSE(Exists(m_dir / ("Vorlagen/" + kTemplateName)));
}

TEST(TemplatePathTest, TheExtensionIsReplacedOrKplAppendedThenShareIsTried) {
    struct Case {
        const char* program;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"/opt/x/kestrup", {"/opt/x/kestrup.kpl", "/opt/x/../share/kestrup/kestrup.kpl"}},
        {"/opt/x/kestrup.bin", {"/opt/x/kestrup.kpl", "/opt/x/../share/kestrup/kestrup.kpl"}},
        {"/home/u/my.tools/kestrup",
         {"/home/u/my.tools/kestrup.kpl", "/home/u/my.tools/../share/kestrup/kestrup.kpl"}},
        {"/usr/bin/split.app.exe",
         {"/usr/bin/split.app.kpl", "/usr/bin/../share/kestrup/split.app.kpl"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDesktopRegistration::TemplatePaths(c.program), c.paths) << c.program;
    }
}

TEST(TemplateTest, TheTemplateBesideTheBuiltProgramIsALogFileOfNoPieces) {
    EXPECT_EQ(ReadFile(KESTRUP_TEMPLATE), kTemplateBytes);
}

}  // namespace
