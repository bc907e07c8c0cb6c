/*
 * Checks the helpers that tie the program to a Linux desktop: the Exec line of a desktop entry,
 * the user's templates folder and the default application for a file type. Expected results come
 * from tables of cases, except for one test that has gio launch a real script. The tests that
 * touch files work in a temporary directory, and those that depend on user configuration point
 * XDG_CONFIG_HOME there before they call the code.
 */
#include "framework/desktop_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QtTest/QTest>
#include <string>

#include "tests/support/file_util.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadFile;
using test_support::ScopedEnv;
using test_support::WriteFile;

TEST(DesktopFilesTest, AProgramIsQuotedAndEscapedAsTheEntryFormatAsks) {
    struct Case {
        const char* program;
        const char* exec;
    };
    // A percent sign is doubled because a single one starts a field code such as %F, which itself
    // stays outside the quotes. One backslash in a path becomes two by quoting and four in the
    // value, written as eight in the C++ literal. An apostrophe forces quotes but takes no
    // backslash.
    const Case cases[] = {
        {"/usr/bin/kestrup", "/usr/bin/kestrup %F"},
        {"/opt/my apps/kestrup", "\"/opt/my apps/kestrup\" %F"},
        {"/opt/100%/kestrup", "/opt/100%%/kestrup %F"},
        // Inside quotes " ` $ \ take a backslash; the value then doubles every backslash.
        {"/o/a\"b$c`d", "\"/o/a\\\\\"b\\\\$c\\\\`d\" %F"},
        {"/o/back\\slash", "\"/o/back\\\\\\\\slash\" %F"},
        {"/o/it's", "\"/o/it's\" %F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop::ExecLine(QString::fromUtf8(c.program), "%F").toStdString(), c.exec)
            << c.program;
    }
}

// The table above compares text; here GLib's own parser has to undo the quoting and find the
// program.
TEST(DesktopFilesTest, TheDesktopStartsAProgramWhosePathNeedsQuotesWithTheFile) {
    test_support::TempDir dir;
    const std::string folder = dir / "a b $c \"d\" 'e' \\f";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string program = folder + "/program";
    // The script writes one line per argument, since printf repeats its format. Had the file name
    // been split at its blank, two lines would appear instead of one.
    WriteFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir / "arguments" + "\"\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string entry = dir / "test.desktop";
    WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Test\nExec=" +
                         desktop::ExecLine(QString::fromStdString(program), "%F").toStdString() +
                         "\n");

    QProcess launch;
    launch.start("gio", {"launch", QString::fromStdString(entry), "/tmp/x y.kpl"});
    // This also fails when gio cannot be started at all.
    ASSERT_TRUE(launch.waitForFinished(30000));
    ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    // gio returns once the program is started; it writes its arguments soon after.
    const std::string arguments = dir / "arguments";
    const std::string expected = "/tmp/x y.kpl\n";
    // The content is compared, not just the file's existence, because the shell creates the file
    // for the redirection before printf fills it.
    const bool bWritten = QTest::qWaitFor(
        [&] { return test_support::Exists(arguments) && ReadFile(arguments) == expected; }, 30000);
    ASSERT_TRUE(bWritten) << (test_support::Exists(arguments) ? ReadFile(arguments) : "nothing");
}

TEST(DesktopFilesTest, TheTemplatesFolderIsReadAsXdgUserDirReadsIt) {
    test_support::TempDir dir;
    // $HOME in the cases expands to this directory, so "$HOME/Vorlagen" must come back as the
    // Vorlagen path inside it.
    ScopedEnv home("HOME", dir.Path());
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    ASSERT_EQ(mkdir((dir / "config").c_str(), 0755), 0);
    struct Case {
        const char* file;  // user-dirs.dirs; nullptr for none
        std::string dir;
    };
    // A usable value is absolute or lies below $HOME, and its escaped quotes lose their
    // backslashes. A relative path, a missing key and a missing file all give an empty string.
    const Case cases[] = {
        {"XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n", dir / "Vorlagen"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_TEMPLATES_DIR=\"/srv/t\"\n", "/srv/t"},
        {"XDG_TEMPLATES_DIR=\"$HOME/my \\\"t\\\"\"\n", dir / "my \"t\""},
        // Switched off by xdg-user-dirs: the home folder itself.
        {"XDG_TEMPLATES_DIR=\"$HOME/\"\n", ""},
        {"XDG_TEMPLATES_DIR=\"$HOME\"\n", ""},
        {"XDG_TEMPLATES_DIR=\"relative\"\n", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
        {nullptr, ""},
    };
    // The previous case's file is removed first; otherwise the nullptr case would read that file,
    // and its empty result would prove nothing.
    for (const Case& c : cases) {
        ::unlink((dir / "config/user-dirs.dirs").c_str());
        if (c.file) WriteFile(dir / "config/user-dirs.dirs", c.file);
        EXPECT_EQ(desktop::UserDir("TEMPLATES").toStdString(), c.dir) << (c.file ? c.file : "none");
    }
}

TEST(DesktopFilesTest, TheDefaultApplicationIsAddedUnlessTheTypeHasOne) {
    test_support::TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.Path());
    const std::string list = dir / "mimeapps.list";
    struct Case {
        const char* before;  // nullptr: no file
        bool written;
        // nullptr: the file must still hold the text of before, so such a case needs a before.
        const char* after;
    };
    // An existing group gets the new line directly below its header, ahead of text/plain; a
    // missing group is appended after a blank line. Blanks around the equals sign do not hide an
    // existing key.
    const Case cases[] = {
        {nullptr, true, "[Default Applications]\napplication/x-k=k.desktop\n"},
        {"[Added Associations]\ntext/plain=a.desktop;\n", true,
         "[Added Associations]\ntext/plain=a.desktop;\n\n"
         "[Default Applications]\napplication/x-k=k.desktop\n"},
        {"[Default Applications]\ntext/plain=a.desktop\n\n[Removed Associations]\n", true,
         "[Default Applications]\napplication/x-k=k.desktop\ntext/plain=a.desktop\n\n"
         "[Removed Associations]\n"},
        // The user's choice, or ours from an earlier start, stays; so does the same key in
        // another group.
        {"[Default Applications]\napplication/x-k = other.desktop\n", false, nullptr},
        {"[Default Applications]\napplication/x-k=k.desktop\n", false, nullptr},
        {"[Added Associations]\napplication/x-k=a.desktop;\n", true,
         "[Added Associations]\napplication/x-k=a.desktop;\n\n"
         "[Default Applications]\napplication/x-k=k.desktop\n"},
    };
    for (const Case& c : cases) {
        ::unlink(list.c_str());
        if (c.before) WriteFile(list, c.before);
        EXPECT_EQ(desktop::SetDefaultApplication("application/x-k", "k.desktop"), c.written)
            << (c.before ? c.before : "no file");
        EXPECT_EQ(ReadFile(list), c.after ? c.after : c.before);
    }
}

}  // namespace
