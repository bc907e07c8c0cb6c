/*
 * Checks the string table against a typed copy of its texts, then the functions built on it:
 * splitting a command's text into prompt and tool tip, and filling in placeholders. Many entries
 * mix half-width and full-width katakana on purpose of their own, so the comparisons are exact and
 * nothing may normalise the texts on the way. An id without an entry gives an empty text
 * throughout, never an error.
 */
#include "res/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "res/resource.h"

namespace {

// One entry of the typed copy. The view points to a string literal, which lasts for the whole run.
struct Expected {
    unsigned id;
    std::string_view text;
};

// Typed from the resource list, half-width and full-width katakana as listed there.
constexpr Expected kExpected[] = {
    {128, "Kestrup\n\nKestrup\nKestrup Files (*.kpl)\n.KPL\nKestrup.LogFile\nKestrup ﾛｸﾞﾌｧｲﾙ"},
    {32772, "切断するﾌｧｲﾙの追加\nﾌｧｲﾙの追加"},
    {32773, "切断するﾌｧｲﾙの削除\nﾌｧｲﾙの削除"},
    {32774, "すべてのファイルの削除\nすべてのﾌｧｲﾙの削除"},
    {32775, "切断するときに作成したﾛｸﾞﾌｧｲﾙを開く\nﾛｸﾞﾌｧｲﾙを開く"},
    {32776, "結合するﾌｧｲﾙの追加\nﾌｧｲﾙの追加"},
    {32777, "結合するﾌｧｲﾙの削除\nﾌｧｲﾙの削除"},
    {32778, "ﾌｧｲﾙの分割\n分割"},
    {32779, "ﾌｧｲﾙの結合\n結合"},
    {32780, "ｵﾌﾟｼｮﾝ\nｵﾌﾟｼｮﾝ"},
    {32782, "ﾌｧｲﾙのｿｰﾄ\nｿｰﾄ"},
    {32783, "新しい結合先のﾌｧｲﾙの作成\n新規作成"},
    {32786, "名前の変更\n名前の変更"},
    {61216, "Orlenby"},
    {61217, "ﾌｧｲﾙの追加"},
    {61218, "ﾛｸﾞﾌｧｲﾙを開く"},
    {61219, "ﾌｧｲﾙの追加"},
    {61232, "ﾌｧｲﾙ名"},
    {61233, "ｻｲｽﾞ"},
    {61248, "指定されたﾌｧｲﾙを開けません。"},
    {61249, "ﾌｧｲﾙﾏｯﾋﾟﾝｸﾞｵﾌﾞｼﾞｪｸﾄの生成に失敗しました。"},
    {61251, "ﾌｧｲﾙへの書き込みに失敗しました。"},
    {61252, "書き込み先のﾌｧｲﾙを開けません。"},
    {61253, "ﾃﾞｨｽｸがいっぱいです。"},
    {61254, "書き出し先のﾌｫﾙﾀﾞが作成できませんでした。"},
    {61255, "ﾛｸﾞﾌｧｲﾙを開けません。"},
    {61256, "ﾒﾓﾘ不足です。"},
    {61257, "指定されたﾌｧｲﾙはすでに追加されています。"},
    {61258, "ﾛｸﾞﾌｧｲﾙに書き込めません。"},
    {61259, "すでにﾌｧｲﾙが存在します。上書きしてもよろしいですか。"},
    {61264, "ｵﾌﾟｼｮﾝ"},
    {61282, "ファイルを分割中"},
    {61283, "ファイルを結合中"},
    {61284, "書き出すフォルダを指定してください"},
    {57344, "Kestrup"},
    {57345, "ﾍﾙﾌﾟを表示するには [F1] を押してください。"},
    {57346, "ﾍﾙﾌﾟのﾄﾋﾟｯｸを指定してください。"},
    {57664, "ﾊﾞｰｼﾞｮﾝ情報を表示\nﾊﾞｰｼﾞｮﾝ情報"},
    {57665, "ｱﾌﾟﾘｹｰｼｮﾝの終了\n終了"},
    {57666, "ﾍﾙﾌﾟ ﾄﾋﾟｯｸの一覧\nﾍﾙﾌﾟ ｲﾝﾃﾞｯｸｽ"},
    {57667, "ﾄﾋﾟｯｸの検索\nﾄﾋﾟｯｸの検索"},
    {57668, "ﾍﾙﾌﾟの使い方を表示\nﾍﾙﾌﾟ"},
    {57669, "ｸﾘｯｸされたﾎﾞﾀﾝ、ﾒﾆｭｰまたはｳｨﾝﾄﾞｳのﾍﾙﾌﾟを表示\nﾍﾙﾌﾟ"},
    {57670, "現在のﾀｽｸまたはｺﾏﾝﾄﾞのﾍﾙﾌﾟを表示\nﾍﾙﾌﾟ"},
    {59136, "EXT"},
    {59137, "CAP"},
    {59138, "NUM"},
    {59139, "SCRL"},
    {59140, "上書"},
    {59141, "記録"},
    {59142, "ｶﾅ"},
    {59392, "ﾂｰﾙ ﾊﾞｰの表示/非表示\nﾂｰﾙ ﾊﾞｰの表示/非表示"},
    {59393, "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示/非表示"},
    {61202, "ｳｨﾝﾄﾞｳを通常のｻｲｽﾞに戻す"},
    {61203, "ｱﾌﾟﾘｹｰｼｮﾝの切り替え"},
    {61280, "\"%1\"を分割中..."},
    {61281, "\"%1\"を結合中..."},
};

// The comparison is of encoded bytes, so half-width ﾌ and full-width フ count as different. EXPECT
// lets the loop go on, and one run names each id that differs.
TEST(StringTable, EveryEntryIsStoredByteForByte) {
    for (const Expected& e : kExpected) {
        EXPECT_EQ(res::ResourceString(e.id), e.text) << "id " << e.id;
    }
}

TEST(StringTable, IdsWithoutAnEntryGiveAnEmptyText) {
    // ID_DEFAULT_HELP and ID_MENU_DUMMY are commands without strings; the others lie between
    // and around real entries.
    for (unsigned id : {0u, 127u, 129u, 32771u, 32781u, 32784u, 57671u, 59391u, 61285u, 65535u}) {
        EXPECT_TRUE(res::ResourceString(id).empty()) << "id " << id;
    }
}

TEST(StringTable, HalfAndFullWidthKatakanaAreKeptApart) {
    // This one entry, 32774, uses both forms: full-width before the newline and half-width after
    // it. Folding the widths together would make the two halves equal.
    EXPECT_EQ(res::PromptOf(ID_CUT_DELETEALL), "すべてのファイルの削除");
    EXPECT_EQ(res::ToolTipOf(ID_CUT_DELETEALL), "すべてのﾌｧｲﾙの削除");
    EXPECT_NE(res::PromptOf(ID_CUT_DELETEALL), res::ToolTipOf(ID_CUT_DELETEALL));
    // The progress captions and the folder browser title use the full-width forms.
    EXPECT_NE(res::LoadString(IDS_CUTTING_CAPTION).find("ファイル"), std::string_view::npos);
    EXPECT_NE(res::LoadString(IDS_JOINING_CAPTION).find("ファイル"), std::string_view::npos);
    EXPECT_NE(res::LoadString(IDS_BROWSE_TITLE).find("フォルダ"), std::string_view::npos);
    // The error message goes the other way and keeps the half-width form, in which ﾀﾞ is two
    // characters where the full-width ダ is one.
    EXPECT_NE(res::LoadString(IDP_CANNOT_MAKE_FOLDER).find("ﾌｫﾙﾀﾞ"), std::string_view::npos);
}

TEST(StringTable, PromptAndToolTipSplitAtTheNewline) {
    // The stored text is "prompt\ntool tip"; the newline itself belongs to neither part.
    EXPECT_EQ(res::PromptOf(ID_APPEND_OPENLOG), "切断するときに作成したﾛｸﾞﾌｧｲﾙを開く");
    EXPECT_EQ(res::ToolTipOf(ID_APPEND_OPENLOG), "ﾛｸﾞﾌｧｲﾙを開く");
    // Both halves of this entry hold the same words, so equal results are right here.
    EXPECT_EQ(res::PromptOf(ID_HELP_FINDER), res::ToolTipOf(ID_HELP_FINDER));
    // A text without a newline is its own prompt and tool tip.
    EXPECT_EQ(res::PromptOf(ID_INDICATOR_CAPS), "CAP");
    EXPECT_EQ(res::ToolTipOf(ID_INDICATOR_CAPS), "CAP");
    // A command without a string gives two empty parts.
    EXPECT_TRUE(res::PromptOf(ID_DEFAULT_HELP).empty());
    EXPECT_TRUE(res::ToolTipOf(ID_DEFAULT_HELP).empty());
    // The document string's first substring is the window title.
    EXPECT_TRUE(res::ResourceString(IDR_MAINFRAME).starts_with("Kestrup\n"));
}

TEST(StringTable, FormatReplacesThePlaceholder) {
    EXPECT_EQ(res::FormatString(IDS_CUTTING_TEXT, "movie.avi"), "\"movie.avi\"を分割中...");
    EXPECT_EQ(res::FormatString(IDS_JOINING_TEXT, "映画.avi"), "\"映画.avi\"を結合中...");
    // The argument is copied as it is, even when it holds a placeholder of its own.
    EXPECT_EQ(res::FormatString(IDS_CUTTING_TEXT, "%1%2"), "\"%1%2\"を分割中...");
    // An empty argument still replaces the placeholder, and the quotation marks around it stay.
    EXPECT_EQ(res::FormatString(IDS_CUTTING_TEXT, ""), "\"\"を分割中...");
    // A text without a placeholder comes back unchanged and the argument is dropped. In the next
    // check the id has no entry, so the result is empty whatever the argument.
    EXPECT_EQ(res::FormatString(IDP_DISK_FULL, "x"), "ﾃﾞｨｽｸがいっぱいです。");
    EXPECT_EQ(res::FormatString(platform::StringId{57671}, "x"), "");
}

TEST(StringTable, ValidationPrompts) {
    // The validation texts are not in the list above and are checked only here.
    EXPECT_EQ(res::LoadString(AFX_IDP_PARSE_INT), "整数を入力してください。");
    EXPECT_EQ(res::FormatString2(AFX_IDP_PARSE_INT_RANGE, "1", "1000000000"),
              "1 から 1000000000 までの整数を入力してください。");
    // Both placeholders must be filled from the original text. Replacing %1 first and then
    // searching the result for %2 would also change the inserted "%2" and give "9 から 9".
    EXPECT_EQ(res::FormatString2(AFX_IDP_PARSE_INT_RANGE, "%2", "9"),
              "%2 から 9 までの整数を入力してください。");
}

}  // namespace
