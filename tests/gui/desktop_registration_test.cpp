#include "app/desktop_registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    // The open action is the only one: no print action, nor any other.
    EXPECT_EQ(entry.find("Actions"), std::string::npos);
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

    EXPECT_EQ(ReadFile(m_dir / ("Vorlagen/" + kTemplateName)), kTemplateBytes);
    EXPECT_EQ(ReadFile(Data("templates/.source/" + kTemplateName)), kTemplateBytes);
    EXPECT_EQ(ReadFile(Data("templates/kestrup.desktop")),
              "[Desktop Entry]\nType=Link\nName=Kestrup ﾛｸﾞﾌｧｲﾙ...\nURL=.source/" + kTemplateName +
                  "\nIcon=application-x-kestrup-log\n");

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
    StartAndEnd();
    const std::string entryPath = Data("applications/kestrup.desktop");
    const std::string entry = ReadFile(entryPath);
    const std::string exec =
        "Exec=" +
        desktop::ExecLine(QString::fromStdString(platform::GetModulePath()), "%F").toStdString();

    // The program lay elsewhere at the last start: its open action follows it.
    std::string moved = entry;
    moved.replace(moved.find(exec), exec.size(), "Exec=/old/place/kestrup %F");
    WriteFile(entryPath, moved);
    StartAndEnd();
    EXPECT_EQ(ReadFile(entryPath), entry);

    // A menu editor's copy, a template the user filled, a default the user chose.
    const std::string edited = entry + "NoDisplay=true\n";
    WriteFile(entryPath, edited);
    const std::string ownTemplate = m_dir / ("Vorlagen/" + kTemplateName);
    WriteFile(ownTemplate, "mine");
    const std::string mimeapps =
        "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
        "application/x-kestrup-log=other.desktop\n";
    WriteFile(Config("mimeapps.list"), mimeapps);
    StartAndEnd();
    EXPECT_EQ(ReadFile(entryPath), edited);
    EXPECT_EQ(ReadFile(ownTemplate), "mine");
    EXPECT_EQ(ReadFile(Config("mimeapps.list")), mimeapps);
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
