#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_texts.h"
#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using cli_test::Contains;
using cli_test::Launch;
using cli_test::Result;
using cli_test::RunCli;
using test_support::RandomBytes;
using test_support::TempDir;
using test_support::WriteFile;

// The %1...%9 a text is given its arguments by.
std::set<char> Placeholders(std::string_view text) {
    std::set<char> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text[i + 1]);
    }
    return found;
}

bool AllAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The columns a terminal gives text: two for a full-width character, one for ASCII and
// half-width katakana (U+FF61 to U+FF9F).
std::size_t Columns(std::string_view line) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if ((byte & 0xC0) == 0x80) continue;
        const bool halfWidth = byte == 0xEF && i + 2 < line.size() &&
                               ((static_cast<unsigned char>(line[i + 1]) == 0xBD &&
                                 static_cast<unsigned char>(line[i + 2]) >= 0xA1) ||
                                static_cast<unsigned char>(line[i + 1]) == 0xBE);
        columns += byte >= 0xE0 && !halfWidth ? 2 : 1;
    }
    return columns;
}

std::size_t Widest(const std::string& text) {
    std::size_t widest = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, Columns(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return widest;
}

}  // namespace

// A text added in English alone, or copied into the Japanese column untranslated, fails here
// by its English words; so does a translation that drops or invents an argument.
TEST(CliLanguages, EveryTextHasAJapaneseFormWithTheSameArguments) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(Text::kCount); ++i) {
        const auto text = static_cast<Text>(i);
        const std::string_view english = GetText(text, Language::kEnglish);
        const std::string_view japanese = GetText(text, Language::kJapanese);
        SCOPED_TRACE("text " + std::to_string(i) + ": \"" + std::string(english) + "\"");
        EXPECT_FALSE(english.empty());
        // The keys a user types read alike in both.
        if (text == Text::kKeysConfirm) continue;
        EXPECT_FALSE(AllAscii(japanese)) << "no Japanese form: \"" << japanese << "\"";
        EXPECT_EQ(Placeholders(english), Placeholders(japanese));
    }
}

// Every --help in Japanese under a Japanese locale, and in English under any other (German
// has no table of its own).
TEST(CliLanguages, EveryHelpTextFollowsTheLocale) {
    const TempDir dir;
    const std::vector<std::vector<std::string>> helps = {
        {"--help"},         {"cut", "--help"},    {"join", "--help"},
        {"show", "--help"}, {"verify", "--help"}, {"repair", "-h"},
    };
    for (const auto& args : helps) {
        SCOPED_TRACE(args.front());
        const Result japanese = RunCli(dir, args, Launch::InLocale("ja_JP.UTF-8"));
        const Result german = RunCli(dir, args, Launch::InLocale("de_DE.UTF-8"));
        const Result english = RunCli(dir, args);
        EXPECT_EQ(japanese.status, 0);
        EXPECT_TRUE(japanese.out.starts_with("使い方: kestrup-cli")) << japanese.out;
        EXPECT_TRUE(Contains(japanese.out, "表示します")) << japanese.out;
        EXPECT_TRUE(english.out.starts_with("usage: kestrup-cli")) << english.out;
        EXPECT_EQ(german.out, english.out);
        // No line wider on a terminal than the English's widest (or 80): full-width characters
        // take two columns, so a text wrapped by characters would run over.
        EXPECT_LE(Widest(japanese.out), std::max<std::size_t>(80, Widest(english.out)))
            << japanese.out;
    }
    // The defaults shown are put into the Japanese text as into the English.
    const Result cut = RunCli(dir, {"cut", "--help"}, Launch::InLocale("ja_JP.UTF-8"));
    EXPECT_TRUE(Contains(cut.out, "(現在 1.44MB)")) << cut.out;
    EXPECT_TRUE(Contains(cut.out, "(現在 ｵﾌ)")) << cut.out;
    EXPECT_TRUE(Contains(cut.out, "10000 個を超える")) << cut.out;
    EXPECT_TRUE(Contains(cut.out, "(現在 自動)")) << cut.out;
}

// The reports of show, verify, repair and the summary a join offers its repair with, in
// Japanese: a set of 4 pieces with recovery data and one piece lost.
TEST(CliLanguages, ReportsAreJapaneseUnderAJapaneseLocale) {
    const TempDir dir;
    WriteFile(dir / "m.bin", RandomBytes(16000, 3));
    ASSERT_EQ(RunCli(dir, {"cut", "-q", "--size", "4000", "--recovery", "50%", "--checksum",
                           dir / "m.bin"})
                  .status,
              0);
    std::filesystem::remove(dir / "m.001");
    const Launch ja = Launch::InLocale("ja_JP.UTF-8");

    const Result show = RunCli(dir, {"show", dir / "m.kpl"}, ja);
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out, "結合先: m.bin\nﾛｸﾞﾌｧｲﾙのﾌｫﾙﾀﾞ: " + dir.Path() + "/\n" +
                            "          4000  " + (dir / "m.000") + "\n" +
                            // Five characters two columns wide: ten of the size column's twelve.
                            "    ありません  " + (dir / "m.001") + "\n" + "          4000  " +
                            (dir / "m.002") + "\n" + "          4000  " + (dir / "m.003") + "\n" +
                            "合計: 4 個のﾌｧｲﾙ、12000 ﾊﾞｲﾄ、1 個がありません\n");

    const Result verify = RunCli(dir, {"verify", dir / "m.kpl"}, ja);
    EXPECT_EQ(verify.status, 1);
    EXPECT_TRUE(Contains(verify.out, (dir / "m.001") + ": ありません\n")) << verify.out;
    EXPECT_TRUE(Contains(verify.out, "m.bin (4 個のﾌｧｲﾙ): 1 個がありません、")) << verify.out;
    EXPECT_TRUE(Contains(verify.out, "個で修復できます\n")) << verify.out;
    EXPECT_TRUE(Contains(verify.out, "失敗: ないか読み込めません\n")) << verify.out;

    const Result join = RunCli(dir, {"join", "--out", "j", dir / "m.kpl"}, ja);
    EXPECT_TRUE(Contains(join.err, "個で修復できます。結合の前にﾌｧｲﾙを復元しますか。")) << join.err;

    const Result repair = RunCli(dir, {"repair", dir / "m.kpl"}, ja);
    EXPECT_EQ(repair.status, 0) << repair.err;
    EXPECT_TRUE(Contains(repair.out, (dir / "m.001") + ": 復元しました\n")) << repair.out;
    EXPECT_TRUE(Contains(repair.out, "m.bin: 修復しました\n")) << repair.out;
    const Result whole = RunCli(dir, {"verify", dir / "m.kpl"}, ja);
    EXPECT_EQ(whole.status, 0) << whole.out;
    EXPECT_TRUE(Contains(whole.out, "破損なし、復元用ﾌﾞﾛｯｸ")) << whole.out;
    EXPECT_TRUE(Contains(whole.out, "m.bin (4 個のﾌｧｲﾙ): 正常\n")) << whole.out;
}
