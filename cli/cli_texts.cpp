#include "cli/cli_texts.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "cli/printable.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

struct Texts {
    std::string_view english;
    std::string_view japanese;
};

// In the order of Text.
constexpr std::array<Texts, static_cast<std::size_t>(Text::kCount)> kTexts{{
    {"completed", "完了しました"},
    {"cancelled", "中止しました"},
    {"stopped at an existing piece", "既存のﾌｧｲﾙで中止しました"},
    {"stopped: the file already exists", "ﾌｧｲﾙがすでに存在するため中止しました"},
    {"terminated", "終了しました"},
    {"failed", "失敗しました"},
    {"1 piece", "1 個のﾌｧｲﾙ"},
    {"%1 pieces", "%1 個のﾌｧｲﾙ"},
    {"%1 of %2 pieces joined", "%2 個中 %1 個のﾌｧｲﾙを結合"},
    {"Yes", "はい"},
    {"No", "いいえ"},
    {"Retry", "再試行"},
    {"Cancel", "ｷｬﾝｾﾙ"},
    {"[y]es/[n]o", "[y]はい/[n]いいえ"},
    {"[r]etry/[c]ancel", "[r]再試行/[c]ｷｬﾝｾﾙ"},
    {"[y/N]", "[y/N]"},
    {"Repair", "修復"},
    {"Join", "結合"},
    {"[r]epair/[j]oin as it is", "[r]修復/[j]そのまま結合"},
    {"the file is empty", "ﾌｧｲﾙが空です。"},
    {"Try '%1 --help' for more information.", "詳しくは '%1 --help' を実行してください。"},
    {"no command given", "ｺﾏﾝﾄﾞが指定されていません"},
    {"unknown command %1", "不明なｺﾏﾝﾄﾞ %1"},
    {"unknown option %1", "不明なｵﾌﾟｼｮﾝ %1"},
    {"%1 needs a value", "%1 には値が必要です"},
    {"option %1 is ambiguous; possibilities: %2", "ｵﾌﾟｼｮﾝ %1 はあいまいです。候補: %2"},
    {"option %1 takes no value", "ｵﾌﾟｼｮﾝ %1 には値を指定できません"},
    {"not a cut size: %1: %2", "分割ｻｲｽﾞではありません: %1: %2"},
    {"not a number of pieces: %1", "ﾌｧｲﾙ数ではありません: %1"},
    {"the first number is 0 or 1, not %1", "最初の番号は 0 か 1 です (%1 ではありません)"},
    {"the log encoding is utf-8 or cp932, not %1",
     "ﾛｸﾞの文字ｺｰﾄﾞは utf-8 か cp932 です (%1 ではありません)"},
    {"--jobs takes 1 to %1, not %2", "--jobs は 1 から %1 までです (%2 ではありません)"},
    {"--size and --pieces cannot be used together", "--size と --pieces は同時に指定できません"},
    {"no FILE to cut", "分割するﾌｧｲﾙが指定されていません"},
    {"%1 has %2 bytes, too few for %3 pieces", "%1 は %2 ﾊﾞｲﾄで、%3 個には分割できません"},
    {"no LOG.kpl or piece to join", "結合するﾛｸﾞﾌｧｲﾙかﾌｧｲﾙが指定されていません"},
    {"--name is a file name, not a path: %1", "--name はﾊﾟｽではなくﾌｧｲﾙ名です: %1"},
    {"--name needs the pieces of exactly one set", "--name は一組のﾌｧｲﾙにだけ使えます"},
    {"no LOG.kpl given", "ﾛｸﾞﾌｧｲﾙが指定されていません"},
    {"more than %1 pieces", "%1 個を超えるﾌｧｲﾙになります"},
    {"%1 pieces will be written. Continue?", "%1 個のﾌｧｲﾙを書き込みます。続けますか。"},
    {"not cut (%1 pieces, more than the limit of %2; --yes cuts it)",
     "分割しませんでした (%1 個、上限 %2 個を超えます。--yes で分割します)"},
    {"not cut: its name cannot be written in the log file as CP932",
     "分割しませんでした: この名前は CP932 でﾛｸﾞﾌｧｲﾙに書けません"},
    {"it ends before the contents it declares", "記録された内容の前でﾌｧｲﾙが終わっています"},
    {"it cannot be read", "読み込めません"},
    {"neither %1.000 nor %1.001 is there", "%1.000 も %1.001 もありません"},
    {"%1 is missing (pieces up to %2 are there)", "%1 がありません (%2 まではあります)"},
    {"the folder cannot be read", "ﾌｫﾙﾀﾞを読み込めません"},
    {"left out: the pieces of its name are joined without it",
     "除外しました: この名前のﾌｧｲﾙはこれを使わずに結合します"},
    {"neither a log file (.kpl) nor a numbered piece (.000)",
     "ﾛｸﾞﾌｧｲﾙ (.kpl) でも番号付きのﾌｧｲﾙ (.000) でもありません"},
    {"no checksum file", "ﾁｪｯｸｻﾑﾌｧｲﾙがありません"},
    {"cannot be read", "読み込めません"},
    {"not a line of sha256sum's format", "sha256sum の形式の行ではありません"},
    {"cancelled; the piece under way is finished first",
     "中止します。書き込み中のﾌｧｲﾙは最後まで書きます"},
    {"cancelled; nothing half written is left", "中止します。書きかけのﾌｧｲﾙは残しません"},
    {"terminated; the piece under way is removed", "終了します。書き込み中のﾌｧｲﾙは削除します"},
    {"%1 / %2  %3  %4 left", "%1 / %2  %3  残り %4"},
    {"recovery data, 1 volume", "復元用ﾃﾞｰﾀ、ﾎﾞﾘｭｰﾑ 1 個"},
    {"recovery data, %1 volumes", "復元用ﾃﾞｰﾀ、ﾎﾞﾘｭｰﾑ %1 個"},
    {"Rebuild the pieces before joining?", "結合の前にﾌｧｲﾙを復元しますか。"},
    {"repair failed: %1", "復元できませんでした: %1"},
    {"rebuilt", "復元しました"},
    // In Japanese the progress dialog's own text is shown.
    {"cutting %1...", "%1 を分割中..."},
    {"joining %1...", "%1 を結合中..."},
    {"finishing the recovery data...", "復元用ﾃﾞｰﾀを仕上げ中..."},
    {"checking the pieces against the recovery data...", "復元用ﾃﾞｰﾀでﾌｧｲﾙを検査中..."},
    {"rebuilding pieces from the recovery data...", "復元用ﾃﾞｰﾀからﾌｧｲﾙを復元中..."},
    {"the bytes that were there are kept as %1", "元のﾌｧｲﾙは %1 として残しました"},
    {"not a piece of this set: checked, never written",
     "このｾｯﾄのﾌｧｲﾙではありません: 検査のみで、書き込みません"},
    {"stopped; nothing half written is left", "中止しました。書きかけのﾌｧｲﾙは残していません"},
    {"recovery data not used: %1", "復元用ﾃﾞｰﾀは使いません: %1"},
    {"does not match %1", "%1 と一致しません"},
    {"Rebuild them and join them again?", "ﾌｧｲﾙを復元して結合し直しますか。"},
    {"joined as it is, with damaged pieces", "壊れたﾌｧｲﾙのまま結合しました"},
    {"interrupted", "中断しました"},
    {"not a number", "数値ではありません"},
    {"%1 is not a size suffix (K, M, G, T or KiB, MiB, GiB, TiB: powers of 1024; KB, MB, GB, TB: "
     "powers of 1000)",
     "%1 はｻｲｽﾞの単位ではありません (K, M, G, T または KiB, MiB, GiB, TiB: 1024 の累乗; KB, MB, "
     "GB, TB: 1000 の累乗)"},
    {"not a whole number of bytes", "ﾊﾞｲﾄ数が整数になりません"},
    {"out of the range 1 to %1 bytes", "1 から %1 ﾊﾞｲﾄの範囲外です"},
}};

// The engine's messages in English, with %1 for the file; the Japanese are the string table's.
struct EnglishMessage {
    platform::StringId id;
    std::string_view text;
};

constexpr EnglishMessage kEnglishMessages[] = {
    {IDP_CANNOT_OPEN, "cannot open %1"},
    {IDP_MAPPING_FAILED, "cannot read %1"},
    {IDP_WRITE_FAILED, "cannot write %1"},
    {IDP_CANNOT_OPEN_WRITE, "cannot create %1"},
    {IDP_DISK_FULL, "no room for %1"},
    {IDP_CANNOT_MAKE_FOLDER, "cannot make the folder %1"},
    {IDP_CANNOT_OPEN_LOG, "cannot open the log file %1"},
    {IDP_OUT_OF_MEMORY, "out of memory for %1"},
    {IDP_ALREADY_ADDED, "%1 is named twice"},
    {IDP_CANNOT_WRITE_LOG, "cannot write the log file %1"},
    {IDP_OVERWRITE, "%1 already exists. Replace it?"},
    {IDP_IN_USE, "%1 is in use by another cut or join"},
    {IDP_TOO_MANY_FILES, "cannot open %1"},
    {IDP_SOURCE_CHANGED, "%1 has changed since it was added"},
    {IDP_CANNOT_START_THREAD, "cannot start a thread for %1"},
    {IDP_REPAIR_FAILED, "cannot rebuild the pieces of %1"},
    {IDP_LOCK_BLOCKED, "%1 is not a lock file: remove it to cut or join there"},
    {IDP_SOURCE_CHANGED_WHILE_CUT, "the source %1 changed while it was cut"},
    {IDP_SOURCE_SHORTENED, "the source %1 became shorter while it was cut"},
    {IDP_SET_LOG_DIFFERS,
     "%1 names other pieces than those there: they may not come from one cut. Join them anyway?"},
    {IDP_SET_SIZES_DIFFER,
     "%1 is not the size of the pieces before it: they may not come from one cut. Join them "
     "anyway?"},
    {IDP_CANNOT_WRITE_CHECKSUMS, "cannot write the checksum file %1"},
    {IDP_CANNOT_WRITE_RECOVERY, "cannot write the recovery data %1"},
    {IDP_NOT_A_FILE, "cannot create %1: it is not a regular file"},
    {IDP_PIECE_IS_SOURCE, "cannot create %1: it is the file being cut"},
    {IDP_SOURCE_NOT_A_FILE, "cannot cut %1: it is not a regular file"},
};

std::string Replace(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : 9;
        if (text[i] == '%' && n < args.size()) {
            result += *(args.begin() + n);
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string Reason(platform::StringId id, int error, Language language) {
    // An empty file cannot be mapped, which says nothing to a user.
    if (id == IDP_MAPPING_FAILED && error == ENODATA)
        return std::string(GetText(Text::kEmptyFile, language));
    return std::strerror(error);
}

}  // namespace

std::string_view GetText(Text text, Language language) {
    const Texts& texts = kTexts[static_cast<std::size_t>(text)];
    return language == Language::kJapanese ? texts.japanese : texts.english;
}

std::string FormatText(Text text, std::initializer_list<std::string_view> args, Language language) {
    return Replace(GetText(text, language), args);
}

std::string EngineMessage(platform::StringId id, std::string_view path, int error,
                          Language language) {
    const std::string file = "'" + Printable(path) + "'";
    std::string line;
    const std::string_view program = res::LoadString(id);
    if (language == Language::kJapanese) {
        // Said plainly, not in the words of the mapping that failed.
        if (id == IDP_MAPPING_FAILED && error == ENODATA) {
            return file + ": " + std::string(GetText(Text::kEmptyFile, language));
        }
        if (program.find("%1") != std::string_view::npos) {
            // A message that names its file itself.
            line = Replace(program, {path.empty() ? std::string_view() : file});
        } else {
            line = path.empty() ? std::string(program) : file + ": " + std::string(program);
        }
        if (error != 0) line += " (" + Reason(id, error, language) + ")";
        return line;
    }
    std::string_view english;
    for (const EnglishMessage& message : kEnglishMessages) {
        if (message.id == id) english = message.text;
    }
    // A message this table does not know yet is shown as the program has it.
    if (english.empty()) {
        line = path.empty() ? std::string(program) : file + ": " + std::string(program);
    } else {
        line = Replace(english, {path.empty() ? std::string_view("a file") : file});
    }
    if (error != 0) line += ": " + Reason(id, error, language);
    return line;
}
