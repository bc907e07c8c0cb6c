/*
 * Looks up the program's texts by numeric id and fills in their markers. The source texts sit in a
 * table fixed at compile time, and TranslateStrings lays a second list of equal length over it,
 * index by index. LoadString, the two Format functions, PromptOf and ToolTipOf read through
 * ResourceString, which turns to the translated list once it is filled. Lookups take no lock, and
 * installing a translation again destroys the strings that earlier views may point into, so it
 * belongs before the first reader.
 */
#include "res/string_table.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "res/resource.h"

namespace res {
namespace {

// A row can be written with a plain number, a StringId or a CommandId. The constructors reduce all
// three to an unsigned id, so the rows share one numbering and one sort order. The view refers to
// a string literal, which lives as long as the program.
struct Entry {
    constexpr Entry(unsigned resource, std::string_view string) : id(resource), text(string) {}
    constexpr Entry(platform::StringId string, std::string_view words)
        : id(static_cast<unsigned>(string)), text(words) {}
    constexpr Entry(CommandId command, std::string_view words)
        : id(static_cast<unsigned>(command)), text(words) {}

    unsigned id;
    std::string_view text;
};

// Sorted by id so LoadString can search it.
constexpr std::array kStrings = std::to_array<Entry>({
    {IDR_MAINFRAME,
     "Kestrup\n\nKestrup\nKestrup Files (*.kpl)\n.KPL\nKestrup.LogFile\nKestrup ﾛｸﾞﾌｧｲﾙ"},
    {ID_CUT_ADD, "切断するﾌｧｲﾙの追加\nﾌｧｲﾙの追加"},
    {ID_CUT_DELETE, "切断するﾌｧｲﾙの削除\nﾌｧｲﾙの削除"},
    {ID_CUT_DELETEALL, "すべてのファイルの削除\nすべてのﾌｧｲﾙの削除"},
    {ID_APPEND_OPENLOG, "切断するときに作成したﾛｸﾞﾌｧｲﾙを開く\nﾛｸﾞﾌｧｲﾙを開く"},
    {ID_APPEND_ADD, "結合するﾌｧｲﾙの追加\nﾌｧｲﾙの追加"},
    {ID_APPEND_DELETE, "結合するﾌｧｲﾙの削除\nﾌｧｲﾙの削除"},
    {ID_CUT, "ﾌｧｲﾙの分割\n分割"},
    {ID_APPEND, "ﾌｧｲﾙの結合\n結合"},
    {ID_OPTIONS, "ｵﾌﾟｼｮﾝ\nｵﾌﾟｼｮﾝ"},
    {ID_APPEND_SORT, "ﾌｧｲﾙのｿｰﾄ\nｿｰﾄ"},
    {ID_APPEND_NEW, "新しい結合先のﾌｧｲﾙの作成\n新規作成"},
    {ID_APPEND_RENAME, "名前の変更\n名前の変更"},
    {AFX_IDS_APP_TITLE, "Kestrup"},
    {AFX_IDS_IDLEMESSAGE, "ﾍﾙﾌﾟを表示するには [F1] を押してください。"},
    {AFX_IDS_HELPMODEMESSAGE, "ﾍﾙﾌﾟのﾄﾋﾟｯｸを指定してください。"},
    {ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報を表示\nﾊﾞｰｼﾞｮﾝ情報"},
    {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了\n終了"},
    {ID_HELP_INDEX, "ﾍﾙﾌﾟ ﾄﾋﾟｯｸの一覧\nﾍﾙﾌﾟ ｲﾝﾃﾞｯｸｽ"},
    {ID_HELP_FINDER, "ﾄﾋﾟｯｸの検索\nﾄﾋﾟｯｸの検索"},
    {ID_HELP_USING, "ﾍﾙﾌﾟの使い方を表示\nﾍﾙﾌﾟ"},
    {ID_CONTEXT_HELP, "ｸﾘｯｸされたﾎﾞﾀﾝ、ﾒﾆｭｰまたはｳｨﾝﾄﾞｳのﾍﾙﾌﾟを表示\nﾍﾙﾌﾟ"},
    {ID_HELP, "現在のﾀｽｸまたはｺﾏﾝﾄﾞのﾍﾙﾌﾟを表示\nﾍﾙﾌﾟ"},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "上書"},
    {ID_INDICATOR_REC, "記録"},
    {ID_INDICATOR_KANA, "ｶﾅ"},
    {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの表示/非表示\nﾂｰﾙ ﾊﾞｰの表示/非表示"},
    {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示/非表示"},
    {AFX_IDS_SCRESTORE, "ｳｨﾝﾄﾞｳを通常のｻｲｽﾞに戻す"},
    {AFX_IDS_SCTASKLIST, "ｱﾌﾟﾘｹｰｼｮﾝの切り替え"},
    {IDS_REGISTRY_KEY, "Orlenby"},
    {IDS_CUTADD_TITLE, "ﾌｧｲﾙの追加"},
    {IDS_OPENLOG_TITLE, "ﾛｸﾞﾌｧｲﾙを開く"},
    {IDS_APPENDADD_TITLE, "ﾌｧｲﾙの追加"},
    {IDS_COLUMN_FILENAME, "ﾌｧｲﾙ名"},
    {IDS_COLUMN_SIZE, "ｻｲｽﾞ"},
    {IDP_CANNOT_OPEN, "指定されたﾌｧｲﾙを開けません。"},
    {IDP_MAPPING_FAILED, "ﾌｧｲﾙﾏｯﾋﾟﾝｸﾞｵﾌﾞｼﾞｪｸﾄの生成に失敗しました。"},
    {IDP_WRITE_FAILED, "ﾌｧｲﾙへの書き込みに失敗しました。"},
    {IDP_CANNOT_OPEN_WRITE, "書き込み先のﾌｧｲﾙを開けません。"},
    {IDP_DISK_FULL, "ﾃﾞｨｽｸがいっぱいです。"},
    {IDP_CANNOT_MAKE_FOLDER, "書き出し先のﾌｫﾙﾀﾞが作成できませんでした。"},
    {IDP_CANNOT_OPEN_LOG, "ﾛｸﾞﾌｧｲﾙを開けません。"},
    {IDP_OUT_OF_MEMORY, "ﾒﾓﾘ不足です。"},
    {IDP_ALREADY_ADDED, "指定されたﾌｧｲﾙはすでに追加されています。"},
    {IDP_CANNOT_WRITE_LOG, "ﾛｸﾞﾌｧｲﾙに書き込めません。"},
    {IDP_OVERWRITE, "すでにﾌｧｲﾙが存在します。上書きしてもよろしいですか。"},
    {IDP_IN_USE, "%1 はほかの分割か結合が使用中です。"},
    {IDP_TOO_MANY_FILES, "開いているﾌｧｲﾙが多すぎます。"},
    {IDP_SOURCE_CHANGED, "指定されたﾌｧｲﾙは追加されたあとで変更されています。"},
    {IDP_CANNOT_START_THREAD, "ｽﾚｯﾄﾞを開始できません。"},
    {IDS_OPTIONS_CAPTION, "ｵﾌﾟｼｮﾝ"},
    {IDP_OFFER_REPAIR,
     "欠けているか壊れているﾌｧｲﾙがあります。復元用ﾃﾞｰﾀから復元してから結合しますか。\n%1"},
    {IDP_REPAIR_FAILED, "ﾌｧｲﾙを復元できませんでした。"},
    {IDP_CHECKSUM_MISMATCH,
     "結合したﾌｧｲﾙがﾁｪｯｸｻﾑﾌｧｲﾙと一致しません。結合したﾌｧｲﾙはそのまま残してあります。\n\n%1"},
    {IDS_CHECKSUM_FILES, "結合したﾌｧｲﾙ: %1\nﾁｪｯｸｻﾑﾌｧｲﾙ: %2"},
    {IDP_NO_FIRST_PIECE, "%1.000 も %1.001 も見つかりません。"},
    {IDP_PIECE_MISSING, "分割したﾌｧｲﾙが欠けています。\n%1"},
    {IDS_PIECE_MISSING_DETAIL, "%1 がありません (%2 まではあります)。"},
    {IDP_FOLDER_UNREADABLE, "ﾌｫﾙﾀﾞ %1 を読み込めません。"},
    {IDP_PIECE_DAMAGED, "分割したﾌｧｲﾙが壊れています。結合したﾌｧｲﾙはそのまま残してあります。\n%1"},
    {IDS_CHECKSUM_TIP, "ﾁｪｯｸｻﾑﾌｧｲﾙ: %1"},
    {IDS_CUTTING_TEXT, "\"%1\"を分割中..."},
    {IDS_JOINING_TEXT, "\"%1\"を結合中..."},
    {IDS_CUTTING_CAPTION, "ファイルを分割中"},
    {IDS_JOINING_CAPTION, "ファイルを結合中"},
    {IDS_BROWSE_TITLE, "書き出すフォルダを指定してください"},
    {IDS_NOTIFY_CUT, "\"%1\"の分割: %2"},
    {IDS_NOTIFY_JOIN, "\"%1\"の結合: %2"},
    {IDS_END_COMPLETED, "完了しました"},
    {IDS_END_CANCELLED, "中止しました"},
    {IDS_END_FAILED, "失敗しました"},
    {IDS_END_MISMATCH, "ﾁｪｯｸｻﾑﾌｧｲﾙと一致しません"},
    {IDS_ACC_FILELIST, "分割するﾌｧｲﾙ"},
    {IDS_ACC_FILETREE, "結合するﾌｧｲﾙ"},
    {IDS_PROGRESS_FIGURES, "%1 / %2 ・ %3 ・ 残り %4"},
    {IDS_PHASE_FINISHING, "復元用ﾃﾞｰﾀを仕上げ中..."},
    {IDS_PHASE_CHECKING, "復元用ﾃﾞｰﾀでﾌｧｲﾙを検査中..."},
    {IDS_PHASE_REBUILDING, "復元用ﾃﾞｰﾀからﾌｧｲﾙを復元中..."},
    {IDP_CANNOT_WRITE_CHECKSUMS, "ﾁｪｯｸｻﾑﾌｧｲﾙに書き込めません。"},
    {IDP_CANNOT_WRITE_RECOVERY, "復元用ﾃﾞｰﾀを書き込めません。"},
    {IDP_NOT_A_FILE, "書き込み先は通常のﾌｧｲﾙではありません。"},
    {IDP_PIECE_IS_SOURCE, "書き込み先は分割するﾌｧｲﾙです。"},
    {IDP_LOCK_BLOCKED, "%1 はﾛｯｸ用のﾌｧｲﾙではありません。削除してからやり直してください。"},
    {IDP_SOURCE_CHANGED_WHILE_CUT, "分割中に %1 が変更されました。"},
    {IDP_SOURCE_SHORTENED, "分割中に %1 が短くなりました。"},
    {IDP_SET_LOG_DIFFERS,
     "%1 に記録されたﾌｧｲﾙと実際のﾌｧｲﾙが違います。一度の分割でできたﾌｧｲﾙではないかもしれません。"
     "このまま結合しますか。"},
    {IDP_SET_SIZES_DIFFER,
     "%1 は前のﾌｧｲﾙと大きさが違います。一度の分割でできたﾌｧｲﾙではないかもしれません。"
     "このまま結合しますか。"},
    {IDP_SOURCE_NOT_A_FILE, "%1 は通常のﾌｧｲﾙではないため分割できません。"},
    {IDP_PIECE_CHANGED_WHILE_CUT,
     "分割中に %1 が変更されたため、復元用ﾃﾞｰﾀを書き込みませんでした。"},
    {IDS_CHECKSUM_BAD_PIECES, "ﾁｪｯｸｻﾑと一致しない分割したﾌｧｲﾙ: %1"},
    {IDS_CUT_CANCELLED_PIECES, "%1 個の分割したﾌｧｲﾙを書き込みました (ﾛｸﾞﾌｧｲﾙなし)"},
    {IDP_CANNOT_WRITE_JOIN_SCRIPT, "結合用ｽｸﾘﾌﾟﾄに書き込めません。"},
    {IDP_PIECE_TOO_LARGE,
     "%1 のﾌｧｲﾙｼｽﾃﾑには分割ｻｲｽﾞの大きさのﾌｧｲﾙを書き込めません (FAT では 4 GB - 1 ﾊﾞｲﾄまで)。"
     "分割ｻｲｽﾞを小さくしてください。"},
    {IDP_FOLDER_NOT_CUT, "%1 はﾌｫﾙﾀﾞのため分割できません。中のﾌｧｲﾙを追加してください。"},
    {IDS_LIST_SEPARATOR, "、"},
    {AFX_IDP_ARCH_ENDOFFILE, "%1 の読み込み中に、予期しないファイルの終わりに達しました。"},
    {AFX_IDP_FILE_GENERIC, "%1 へのアクセス中に予期しないエラーが発生しました。"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "空のﾄﾞｷｭﾒﾝﾄを作成できません。"},
    {AFX_IDP_PARSE_INT, "整数を入力してください。"},
    {AFX_IDP_PARSE_INT_RANGE, "%1 から %2 までの整数を入力してください。"},
});

// The binary search in ResourceString relies on this order, so a row put in the wrong place stops
// the build. is_sorted accepts equal neighbours (10, 20, 20 passes), hence the separate
// adjacent_find; in a sorted table duplicates are always neighbours.
static_assert(std::is_sorted(kStrings.begin(), kStrings.end(),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }) &&
                  std::adjacent_find(kStrings.begin(), kStrings.end(),
                                     [](const Entry& a, const Entry& b) { return a.id == b.id; }) ==
                      kStrings.end(),
              "the string table must be sorted by id, without duplicates");

// The texts shown in place of kStrings', index by index; empty without a translation.
std::vector<std::string>& Translated() {
    // Either empty or exactly as long as kStrings, since one index serves both.
    static std::vector<std::string> translated;
    return translated;
}

// One pass, so a "%2" inside the first argument is left as it is.
std::string Substitute(std::string_view text, std::string_view arg1, std::string_view arg2,
                       bool hasArg2) {
    std::string out;
    // Enough when each marker occurs at most once; a text that repeats "%1", as IDP_NO_FIRST_PIECE
    // does, may need more, and the string then grows by itself.
    out.reserve(text.size() + arg1.size() + arg2.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Single bytes can be compared because in UTF-8 no part of a multi-byte character equals
        // '%'. A '%' at the very end has nothing after it and is copied like any other byte. There
        // is no escape: "%%1" with "a" gives "%a".
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '1') {
                out += arg1;
                ++i;
                continue;
            }
            // With hasArg2 false a "%2" stays in the output as written; an empty arg2 with hasArg2
            // true removes it.
            if (hasArg2 && text[i + 1] == '2') {
                out += arg2;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::string_view LoadString(platform::StringId id) {
    return ResourceString(static_cast<unsigned>(id));
}

std::string_view ResourceString(unsigned id) {
    // Stops at the first row whose id is not below the key. With ids 10, 20 and 30, key 20 stops
    // at 20, key 25 at 30 and key 40 at the end, so the next line tests for the end before it
    // compares the id.
    const auto it = std::lower_bound(kStrings.begin(), kStrings.end(), id,
                                     [](const Entry& e, unsigned key) { return e.id < key; });
    if (it == kStrings.end() || it->id != id) return {};
    const std::vector<std::string>& translated = Translated();
    // A row's position in kStrings is also its position in the translated list. The view returned
    // points into one of the two and owns nothing.
    return translated.empty() ? it->text : translated[it - kStrings.begin()];
}

// An unknown id gives an empty text, and so an empty result with arg dropped.
std::string FormatString(platform::StringId id, std::string_view arg) {
    return Substitute(LoadString(id), arg, {}, false);
}

std::string FormatString2(platform::StringId id, std::string_view arg1, std::string_view arg2) {
    return Substitute(LoadString(id), arg1, arg2, true);
}

std::string_view PromptOf(CommandId id) {
    const std::string_view text = ResourceString(static_cast<unsigned>(id));
    // Without a newline find returns npos, and substr then takes the whole text. The source text
    // of ID_CUT gives "ﾌｧｲﾙの分割".
    return text.substr(0, text.find('\n'));
}

std::string_view ToolTipOf(CommandId id) {
    const std::string_view text = ResourceString(static_cast<unsigned>(id));
    const std::size_t newline = text.find('\n');
    // Only the first newline divides the text, so a later one would stay in the tip. The source
    // text of ID_CUT gives "分割".
    return newline == std::string_view::npos ? text : text.substr(newline + 1);
}

// Passes the source texts even after a translation is installed.
void ForEachString(const std::function<void(unsigned id, std::string_view text)>& visit) {
    for (const Entry& entry : kStrings) visit(entry.id, entry.text);
}

void TranslateStrings(
    const std::function<std::string(unsigned id, std::string_view text)>& translate) {
    // Built aside and moved in at the end, so lookups keep giving the old texts while translate
    // runs, and nothing has changed if it throws.
    std::vector<std::string> translated;
    translated.reserve(kStrings.size());
    // One result per row, unchanged texts included: leaving one out would shift the later texts to
    // the wrong ids.
    for (const Entry& entry : kStrings) translated.push_back(translate(entry.id, entry.text));
    Translated() = std::move(translated);
}

}  // namespace res
