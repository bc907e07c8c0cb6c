#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/language.h"
#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using cli_test::Contains;
using cli_test::Launch;
using cli_test::Result;
using cli_test::RunCli;
using test_support::TempDir;
using test_support::WriteFile;

// What kestrup-cli says when something goes wrong, as a user reads it in either language: the
// file it is about, the system's reason where there is one, and the exit status. The reason is
// the C library's, in the locale's language where that locale is installed: the Japanese rows
// look for it between the parentheses, whatever its words.
TEST(CliMessages, EachErrorNamesItsFileAndReasonInTheLocalesLanguage) {
    TempDir dir;
    WriteFile(dir / "empty.bin", "");
    WriteFile(dir / "m.avi", "some bytes");
    ::mkdir((dir / "folder").c_str(), 0755);
    ::mkdir((dir / "m.000").c_str(), 0755);  // where the first piece goes
    WriteFile(dir / "j.000", "ab");
    WriteFile(dir / "j.kpl", test_support::LogBytes("j.avi", {"j.000", "j.001"}));
    const struct {
        std::vector<std::string> args;
        int status;
        std::string english;
        std::string japanese;
    } cases[] = {
        {{"cut", dir / "missing.bin"},
         1,
         "kestrup-cli: cannot open '" + (dir / "missing.bin") + "': No such file or directory\n",
         "kestrup-cli: '" + (dir / "missing.bin") + "': 指定されたﾌｧｲﾙを開けません。 ("},
        {{"cut", dir / "folder"},
         1,
         "kestrup-cli: cannot open '" + (dir / "folder") + "': Is a directory\n",
         "kestrup-cli: '" + (dir / "folder") + "': 指定されたﾌｧｲﾙを開けません。 ("},
        {{"cut", dir / "empty.bin"},
         1,
         "kestrup-cli: cannot read '" + (dir / "empty.bin") + "': the file is empty\n",
         "kestrup-cli: '" + (dir / "empty.bin") + "': ﾌｧｲﾙが空です。\n"},
        // The piece that cannot be made is named, not the file being cut.
        {{"cut", dir / "m.avi"},
         1,
         "kestrup-cli: cannot create '" + (dir / "m.000") + "': Is a directory -> Cancel\n" +
             "kestrup-cli: " + (dir / "m.avi") + ": 0 pieces, failed\n",
         "kestrup-cli: '" + (dir / "m.000") + "': 書き込み先のﾌｧｲﾙを開けません。 ("},
        {{"cut", "--out", dir / "m.avi/sub", dir / "m.avi"},
         1,
         "kestrup-cli: cannot make the folder '" + (dir / "m.avi/sub") + "': Not a directory\n",
         "kestrup-cli: '" + (dir / "m.avi/sub") + "': 書き出し先のﾌｫﾙﾀﾞが作成できませんでした。 ("},
        {{"join", dir / "j.kpl"},
         1,
         "kestrup-cli: cannot open '" + (dir / "j.001") +
             "': No such file or directory -> Cancel\n" + "kestrup-cli: " + (dir / "j.avi") +
             ": 1 of 2 pieces joined, failed\n",
         ") -> ｷｬﾝｾﾙ\nkestrup-cli: " + (dir / "j.avi") +
             ": 2 個中 1 個のﾌｧｲﾙを結合、失敗しました\n"},
        {{"cut", "--bogus", dir / "m.avi"},
         2,
         "kestrup-cli cut: unknown option --bogus\nTry 'kestrup-cli cut --help' for more information.\n",
         "kestrup-cli cut: 不明なｵﾌﾟｼｮﾝ --bogus\n詳しくは 'kestrup-cli cut --help' "
         "を実行してください。\n"},
        {{"split"},
         2,
         "kestrup-cli: unknown command split\nTry 'kestrup-cli --help' for more information.\n",
         "kestrup-cli: 不明なｺﾏﾝﾄﾞ split\n"},
    };
    for (const auto& c : cases) {
        const std::string name = ::testing::PrintToString(c.args);
        const Result english = RunCli(dir, c.args, Launch::InLocale("C"));
        // What a failed join keeps, out of the way of the next run.
        std::filesystem::remove(dir / "j.avi");
        EXPECT_EQ(english.status, c.status) << name;
        EXPECT_TRUE(Contains(english.err, c.english)) << name << "\n" << english.err;
        const Result japanese = RunCli(dir, c.args, Launch::InLocale("ja_JP.UTF-8"));
        EXPECT_EQ(japanese.status, c.status) << name;
        EXPECT_TRUE(Contains(japanese.err, c.japanese)) << name << "\n" << japanese.err;
        EXPECT_FALSE(Contains(japanese.err, "kestrup-cli: cannot")) << japanese.err;
        std::filesystem::remove(dir / "j.avi");
    }
}

TEST(CliLanguage, TheLocaleChoosesAsGettextDoes) {
    const struct {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        Language chosen;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, Language::kEnglish},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", Language::kJapanese},
        {nullptr, nullptr, nullptr, "ja", Language::kJapanese},
        {nullptr, nullptr, nullptr, "jam_JM", Language::kEnglish},
        {nullptr, "C", nullptr, "ja_JP.UTF-8", Language::kEnglish},
        {nullptr, "", "ja_JP.UTF-8", "en_GB.UTF-8", Language::kJapanese},
        {nullptr, "de_DE.UTF-8", "ja_JP.UTF-8", nullptr, Language::kEnglish},
        {"ja:en", nullptr, nullptr, "en_US.UTF-8", Language::kJapanese},
        {"en:ja", nullptr, nullptr, "ja_JP.UTF-8", Language::kEnglish},
        // Under the C locale LANGUAGE is not looked at.
        {"ja", nullptr, nullptr, "C.UTF-8", Language::kEnglish},
        {"ja", nullptr, nullptr, nullptr, Language::kEnglish},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageOf(c.language, c.all, c.messages, c.lang), c.chosen)
            << (c.language ? c.language : "-") << " " << (c.all ? c.all : "-") << " "
            << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

}  // namespace
