/*
 * Chooses and fills in the wording the command line shows, in English or Japanese. GetText picks a
 * text from a table indexed by its Text value, and FormatText puts arguments into the numbered
 * marks through Replace. EngineMessage words an engine failure from its string id, path and errno:
 * Japanese starts from the program's string table, English from a table searched by id.
 * RecoveryReasonText words a recovery reason, whose English comes from the reason itself. The
 * tables here are constants, and none of these functions relies on an earlier call to another.
 */
#include "cli/cli_texts.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "cli/printable.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

// One text in both languages. GetText finds it by position alone, so a new pair must go where its
// enumerator stands in Text; a pair out of place gives every text after it the wrong words without
// a compile error. The array's size is Text::kCount: a pair too many does not compile, while a
// pair too few leaves the last entries as empty views.
struct Texts {
    // Shown for every language value other than kJapanese. A mark such as %1 means the same
    // argument here and in the Japanese, so a change to the numbering has to be made in both.
    std::string_view english;
    // May use the marks in another order, since they are filled by number and not by position:
    // with "3" and "5" the English reads "3 of 5 pieces joined" and the Japanese "5 個中 3
    // 個のﾌｧｲﾙを結合". Where the two languages form plurals differently, two English texts can share
    // one Japanese wording, as "1 recovery block" and "1 recovery block is" do.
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
    // The reports of show, verify and repair, and the recovery summary join shares.
    {"target: %1", "結合先: %1"},
    {"log folder: %1", "ﾛｸﾞﾌｧｲﾙのﾌｫﾙﾀﾞ: %1"},
    {"missing", "ありません"},
    {"unreadable", "読み込めません"},
    {"total: %1, %2 bytes", "合計: %1、%2 ﾊﾞｲﾄ"},
    {", ", "、"},
    {"%1 missing", "%1 個がありません"},
    {"%1 damaged", "%1 個が壊れています"},
    {"%1 unreadable", "%1 個が読み込めません"},
    {"1 recovery block", "復元用ﾌﾞﾛｯｸ 1 個"},
    {"%1 recovery blocks", "復元用ﾌﾞﾛｯｸ %1 個"},
    {"1 block is", "ﾌﾞﾛｯｸ 1 個"},
    {"%1 blocks are", "ﾌﾞﾛｯｸ %1 個"},
    {"1 recovery block is", "復元用ﾌﾞﾛｯｸ 1 個"},
    {"%1 recovery blocks are", "復元用ﾌﾞﾛｯｸ %1 個"},
    {"intact, %1", "破損なし、%1"},
    {", repairable with %1 of %2", "、%2のうち %1 個で修復できます"},
    {", not repairable while a piece cannot be read", "、読み込めないﾌｧｲﾙがあるため修復できません"},
    {", not repairable: %1 lost and %2 there; %3 more needed",
     "、修復できません: %1が失われ、%2があります。あと %3 個必要です"},
    {"damaged (%1 of %2 blocks intact)", "壊れています (%2 ﾌﾞﾛｯｸ中 %1 個は正常)"},
    {"read in part: it is longer than a recovery file of this set can be",
     "一部だけ読み込みました: このｾｯﾄの復元用ﾌｧｲﾙとしては長すぎます"},
    {"not used: %1", "使いません: %1"},
    {"out of memory", "ﾒﾓﾘが足りません"},
    {"OK", "正常"},
    {"FAILED: does not match its checksum", "失敗: ﾁｪｯｸｻﾑと一致しません"},
    {"FAILED: missing or cannot be read", "失敗: ないか読み込めません"},
    {"FAILED: no line names it", "失敗: これを記す行がありません"},
    {"not checked: a piece is missing", "未検査: ﾌｧｲﾙが足りません"},
    {"FAILED: the pieces do not join into it", "失敗: ﾌｧｲﾙを結合してもこれになりません"},
    {"repaired", "修復しました"},
    {"no recovery data beside it", "横に復元用ﾃﾞｰﾀがありません"},
    {"no LOG.kpl or INDEX.par2 given", "ﾛｸﾞﾌｧｲﾙか復元用ﾃﾞｰﾀのｲﾝﾃﾞｯｸｽが指定されていません"},
    {"it is not a regular file", "通常のﾌｧｲﾙではありません"},
    {"use - to read a stream", "ｽﾄﾘｰﾑを読み込むには - を指定します"},
    {". ", "。"},
    // The --help texts and the words they show defaults in.
    {"usage: kestrup-cli COMMAND [OPTION]... FILE...\n"
     "       kestrup-cli --help | --version\n"
     "\n"
     "commands:\n"
     "  cut    cut files into numbered pieces and write their log file\n"
     "  join   join the pieces that log files name into the files they were cut from\n"
     "  show   list what log files hold: the file, its pieces and their sizes\n"
     "  verify check the pieces of log files against their checksum files and recovery data\n"
     "  repair rebuild missing or damaged pieces from their recovery data (PAR2)\n"
     "\n"
     "'kestrup-cli COMMAND --help' describes a command.\n",
     "使い方: kestrup-cli COMMAND [OPTION]... FILE...\n"
     "        kestrup-cli --help | --version\n"
     "\n"
     "ｺﾏﾝﾄﾞ:\n"
     "  cut    ﾌｧｲﾙを番号付きのﾌｧｲﾙに分割し、ﾛｸﾞﾌｧｲﾙを書き込みます\n"
     "  join   ﾛｸﾞﾌｧｲﾙが記すﾌｧｲﾙを結合して、分割前のﾌｧｲﾙに戻します\n"
     "  show   ﾛｸﾞﾌｧｲﾙの内容 (結合先のﾌｧｲﾙ、分割したﾌｧｲﾙとそのｻｲｽﾞ) を表示します\n"
     "  verify ﾛｸﾞﾌｧｲﾙが記すﾌｧｲﾙをﾁｪｯｸｻﾑﾌｧｲﾙと復元用ﾃﾞｰﾀで検査します\n"
     "  repair なくなったﾌｧｲﾙや壊れたﾌｧｲﾙを復元用ﾃﾞｰﾀ (PAR2) から復元します\n"
     "\n"
     "各ｺﾏﾝﾄﾞの説明は 'kestrup-cli COMMAND --help' で表示します。\n"},
    {"usage: kestrup-cli cut [--size SIZE | --pieces N] [--text] [--start N] [--out DIR]\n"
     "                       [--no-log] [--log-encoding ENC] [--checksum] [--join-script]\n"
     "                       [--jobs N] [--sync | --no-sync]\n"
     "                       [--recovery P% | --recovery-blocks N] [--memory SIZE]\n"
     "                       [-q] [--progress] [--yes] FILE...\n"
     "       kestrup-cli cut [--size SIZE] [options] --name NAME -\n"
     "\n"
     "Cuts each FILE into numbered pieces (movie.avi -> movie.000, movie.001, ...) and\n"
     "writes a log file (movie.kpl) that names them for a later join.\n"
     "A FILE of - (or /dev/stdin), a pipe or a FIFO is a stream, read once as it comes:\n"
     "its pieces (NAME.000, ...) go to the current folder or DIR, each whole, until its\n"
     "end; the log file and checksum file are written then. --pieces and recovery data\n"
     "need the whole size first and are refused.\n"
     "\n"
     "  --size SIZE  largest piece: 640KB, 720KB, 1.2MB, 1.44MB (floppy disks), or a number\n"
     "               with an optional suffix: K, M, G, T, KiB ... TiB (powers of 1024),\n"
     "               KB, MB, GB, TB (powers of 1000); 1.5K and 4.7GB are whole byte\n"
     "               counts (now %1)\n"
     "  --pieces N   cut each FILE into exactly N pieces of nearly equal size (the first\n"
     "               ones a byte longer where the size does not divide); N may not exceed\n"
     "               a FILE's size. With --text the pieces are cut at that size and run on\n"
     "               to a line feed, which can give fewer pieces\n"
     "  --text       text cut mode: a piece runs on to just past the next line feed (now %2)\n"
     "  --start N    number of the first piece, 0 or 1 (now %3)\n"
     "  --out DIR    write pieces and log into DIR; a relative DIR is made below each\n"
     "               FILE's folder\n"
     "  --name NAME  the name of a stream's source, which its pieces and log take\n"
     "  --no-log     write no log file (now %4)\n"
     "  --checksum   also write movie.sha256 beside the log file: the SHA-256 of every\n"
     "               piece and of FILE, in sha256sum's format (sha256sum -c movie.sha256\n"
     "               checks them; so do kestrup-cli verify and join)\n"
     "  --join-script\n"
     "               also write movie.join.sh beside the log file: a shell script that\n"
     "               joins the pieces beside it into FILE's name where it is run, with\n"
     "               no Kestrup (sh movie.join.sh; -f replaces a file of that name)\n"
     "  --recovery P%\n"
     "               also write recovery data in the PAR2 format for P% of the pieces'\n"
     "               blocks: movie.par2 and volumes movie.volNNN+MM.par2 beside the log\n"
     "               file, each no larger than a piece. kestrup-cli repair (or par2\n"
     "               repair movie.par2) rebuilds lost or damaged pieces from them\n"
     "               (now %5%)\n"
     "  --recovery-blocks N\n"
     "               as --recovery, with N recovery blocks\n"
     "  --recovery-block-size SIZE\n"
     "               recovery blocks of SIZE (as --size) in place of the size chosen\n"
     "  --log-encoding ENC\n"
     "               names in the log file as utf-8 (the default) or cp932, for a log\n"
     "               that goes to a Windows user; a FILE whose name cp932 cannot hold\n"
     "               is not cut\n"
     "  --jobs N     write up to N pieces at once, each by a thread of its own; 1 writes\n"
     "               them one after another (now %6; with recovery data 1, which leaves\n"
     "               the other CPUs to the recovery data)\n"
     "%7"
     "  --yes        answer Yes when a piece already exists, and to a cut into more than\n"
     "               %8 pieces\n"
     "%9"
     "  -h, --help   show this text\n"
     "\n"
     "Questions are asked on the terminal; without one, they are answered No or Cancel.\n"
     "A cut into more than %8 pieces asks first, and without a terminal is\n"
     "refused unless --yes.\n"
     "Ctrl+C finishes the piece under way and ends the run; a stream's is removed, as\n"
     "the rest of its bytes may be long in coming.\n"
     "Before a question that invites changing the disk what was written is flushed,\n"
     "whatever --sync or --no-sync says.\n"
     "A cut size larger than the output's file system holds in one file (FAT: 4 GiB - 1)\n"
     "is refused before the first piece.\n"
     "Exit status: 0 when every FILE was cut completely, 1 when a run ended early or a\n"
     "FILE was skipped, 2 for a usage error.\n",
     "使い方: kestrup-cli cut [--size SIZE | --pieces N] [--text] [--start N] [--out DIR]\n"
     "                        [--no-log] [--log-encoding ENC] [--checksum] [--join-script]\n"
     "                        [--jobs N] [--sync | --no-sync]\n"
     "                        [--recovery P% | --recovery-blocks N] [--memory SIZE]\n"
     "                        [-q] [--progress] [--yes] FILE...\n"
     "        kestrup-cli cut [--size SIZE] [options] --name NAME -\n"
     "\n"
     "FILE をそれぞれ番号付きのﾌｧｲﾙに分割し (movie.avi -> movie.000, movie.001, ...)、\n"
     "後で結合するためにそれらを記したﾛｸﾞﾌｧｲﾙ (movie.kpl) を書き込みます。\n"
     "FILE が - (または /dev/stdin)、ﾊﾟｲﾌﾟ、FIFO ならｽﾄﾘｰﾑとして届く順に一度だけ読み、\n"
     "終わりまで分割したﾌｧｲﾙ (NAME.000, ...) を現在のﾌｫﾙﾀﾞか DIR に 1 個ずつ完全な形で\n"
     "書き込み、最後にﾛｸﾞﾌｧｲﾙとﾁｪｯｸｻﾑﾌｧｲﾙを書き込みます。--pieces と復元用ﾃﾞｰﾀは\n"
     "先に全体の大きさが必要なため使えません。\n"
     "\n"
     "  --size SIZE  1 個のﾌｧｲﾙの最大ｻｲｽﾞ: 640KB, 720KB, 1.2MB, 1.44MB (ﾌﾛｯﾋﾟｰﾃﾞｨｽｸ)、\n"
     "               または単位付きの数値: K, M, G, T, KiB ... TiB (1024 の累乗)、\n"
     "               KB, MB, GB, TB (1000 の累乗)。1.5K や 4.7GB のようにﾊﾞｲﾄ数が\n"
     "               整数になる小数も使えます (現在 %1)\n"
     "  --pieces N   FILE をそれぞれほぼ同じｻｲｽﾞのちょうど N 個のﾌｧｲﾙに分割します\n"
     "               (割り切れないときは先頭のﾌｧｲﾙが 1 ﾊﾞｲﾄ長くなります)。N は FILE の\n"
     "               ｻｲｽﾞ以下です。--text と一緒に使うと、そのｻｲｽﾞで分割してから改行\n"
     "               まで延ばすため、ﾌｧｲﾙ数が少なくなることがあります\n"
     "  --text       ﾃｷｽﾄ分割ﾓｰﾄﾞ: 各ﾌｧｲﾙを次の改行の直後まで延ばします (現在 %2)\n"
     "  --start N    最初のﾌｧｲﾙの番号、0 か 1 (現在 %3)\n"
     "  --out DIR    ﾌｧｲﾙとﾛｸﾞﾌｧｲﾙを DIR に書き込みます。相対ﾊﾟｽの DIR は各 FILE の\n"
     "               ﾌｫﾙﾀﾞの下に作成します\n"
     "  --name NAME  ｽﾄﾘｰﾑの元の名前。分割したﾌｧｲﾙとﾛｸﾞﾌｧｲﾙがこの名前になります\n"
     "  --no-log     ﾛｸﾞﾌｧｲﾙを書き込みません (現在 %4)\n"
     "  --checksum   ﾛｸﾞﾌｧｲﾙの横に movie.sha256 も書き込みます: 各ﾌｧｲﾙと FILE の\n"
     "               SHA-256 を sha256sum の形式で記します (sha256sum -c\n"
     "               movie.sha256 で検査できます。kestrup-cli verify と join も\n"
     "               検査します)\n"
     "  --join-script\n"
     "               ﾛｸﾞﾌｧｲﾙの横に movie.join.sh も書き込みます: 横のﾌｧｲﾙを実行した\n"
     "               ﾌｫﾙﾀﾞで FILE の名前に結合するｼｪﾙｽｸﾘﾌﾟﾄで、Kestrup は要りません\n"
     "               (sh movie.join.sh。-f で同じ名前のﾌｧｲﾙを置き換えます)\n"
     "  --recovery P%\n"
     "               ﾌｧｲﾙのﾌﾞﾛｯｸの P% にあたる PAR2 形式の復元用ﾃﾞｰﾀも書き込みます:\n"
     "               ﾛｸﾞﾌｧｲﾙの横の movie.par2 とﾎﾞﾘｭｰﾑ movie.volNNN+MM.par2 で、どれも\n"
     "               ﾌｧｲﾙ 1 個より大きくなりません。kestrup-cli repair (または par2\n"
     "               repair movie.par2) がなくなったﾌｧｲﾙや壊れたﾌｧｲﾙを復元します\n"
     "               (現在 %5%)\n"
     "  --recovery-blocks N\n"
     "               --recovery と同じですが、復元用ﾌﾞﾛｯｸを N 個にします\n"
     "  --recovery-block-size SIZE\n"
     "               復元用ﾌﾞﾛｯｸの大きさを SIZE (--size と同じ書き方) にします\n"
     "  --log-encoding ENC\n"
     "               ﾛｸﾞﾌｧｲﾙに名前を utf-8 (既定) か cp932 で書きます。cp932 は\n"
     "               Windows の利用者に渡すﾛｸﾞ用で、cp932 で書けない名前の FILE は\n"
     "               分割しません\n"
     "  --jobs N     最大 N 個のﾌｧｲﾙをそれぞれ別のｽﾚｯﾄﾞで同時に書き込みます。1 なら\n"
     "               1 個ずつ順に書き込みます (現在 %6。復元用ﾃﾞｰﾀを書くときは 1 で、\n"
     "               ほかの CPU を復元用ﾃﾞｰﾀに回します)\n"
     "%7"
     "  --yes        ﾌｧｲﾙがすでに存在するときと、%8 個を超えるﾌｧｲﾙへの分割に\n"
     "               「はい」と答えます\n"
     "%9"
     "  -h, --help   この説明を表示します\n"
     "\n"
     "質問は端末でします。端末がなければ「いいえ」か「ｷｬﾝｾﾙ」と答えます。\n"
     "%8 個を超えるﾌｧｲﾙへの分割は先に確認し、端末がなければ --yes なしでは\n"
     "分割しません。\n"
     "Ctrl+C を押すと、書き込み中のﾌｧｲﾙを最後まで書いてから終わります。ｽﾄﾘｰﾑでは\n"
     "残りがいつ届くか分からないため、書き込み中のﾌｧｲﾙを削除します。\n"
     "ﾃﾞｨｽｸの交換を促す質問の前には、--sync と --no-sync の指定にかかわらず、\n"
     "書き込んだ内容をﾃﾞｨｽｸに書き出します。\n"
     "出力先のﾌｧｲﾙｼｽﾃﾑが 1 個のﾌｧｲﾙに持てるより大きい分割ｻｲｽﾞ (FAT では 4 GiB - 1)\n"
     "は、最初のﾌｧｲﾙを書く前に断ります。\n"
     "終了ｽﾃｰﾀｽ: すべての FILE を最後まで分割したとき 0、途中で終わったか\n"
     "FILE を飛ばしたとき 1、使い方の誤りのとき 2。\n"},
    {"usage: kestrup-cli join [--out DIR] [--sync | --no-sync] [-q] [--progress] [--yes]\n"
     "                        [--memory SIZE] LOG.kpl...\n"
     "       kestrup-cli join [--out DIR] [--sync | --no-sync] [-q] [--progress] [--yes]\n"
     "                        [--memory SIZE] [--name NAME] PIECE...\n"
     "       kestrup-cli join --out - [options] LOG.kpl | PIECE...\n"
     "\n"
     "Joins the pieces each log file names, in order, into the file it was cut from.\n"
     "The pieces are read from the log file's folder.\n"
     "\n"
     "Without a log file, any piece of a set (movie.003, or movie.*) names the set: the\n"
     "numbered pieces of that name in that folder, from movie.000 or movie.001 upward\n"
     "with no number missing (.999 then .1000), are joined into movie, or into NAME.\n"
     "A .kpl is never taken for a piece: given with pieces of its own set, it is left\n"
     "out; other files of the set's name (movie.avi) are passed over. Pieces that do\n"
     "not look like one cut (a piece before the last not of the others' size, or a\n"
     "log file beside them that names other pieces) are asked about first.\n"
     "\n"
     "With a checksum file beside the log file or the pieces (movie.sha256, from cut\n"
     "--checksum), the joined file is read back as it is written and checked against\n"
     "it; the result line says whether it matches. A file that does not match is kept.\n"
     "\n"
     "With recovery data beside the log file (movie.par2 or its volumes, from cut\n"
     "--recovery or par2 create) and a piece missing or not of its length, the join\n"
     "first checks the set and, when the recovery blocks suffice, offers to rebuild the\n"
     "pieces ([r]epair/[j]oin as it is; --yes answers repair), keeping the bytes of a\n"
     "damaged piece as movie.003.1.\n"
     "\n"
     "  --out DIR    write the joined file into DIR; a relative DIR is made below the log\n"
     "               file's folder (now %1)\n"
     "  -o -, --out -\n"
     "               write the joined bytes to standard output, for one set; messages go\n"
     "               to standard error. The check against the set's checksum file or\n"
     "               recovery data is told after the last byte (exit 1): the reader has\n"
     "               the bytes by then. A repair offered first comes before the first\n"
     "               byte. A folder named - is ./-\n"
     "  --name NAME  the file a set of pieces without a log file is joined into (one\n"
     "               set only; default: the pieces' name without the number)\n"
     "%2"
     "  --yes        answer Yes when the joined file already exists or the pieces may\n"
     "               not come from one cut, and repair to the offer to rebuild lost\n"
     "               pieces\n"
     "%4"
     "%3"
     "  -h, --help   show this text\n"
     "\n"
     "Questions are asked on the terminal; without one, they are answered No or Cancel.\n"
     "When a piece is missing, put in its disk and press r to retry.\n"
     "Ctrl+C finishes the piece under way and ends the run.\n"
     "Exit status: 0 when every log file and set was joined completely, 1 when a run\n"
     "ended early, a log file could not be read, a set has a piece missing, or the\n"
     "joined file does not match its checksum file or that file does not parse (with\n"
     "--out -, also standard output that cannot be written), 2 for a usage error.\n",
     "使い方: kestrup-cli join [--out DIR] [--sync | --no-sync] [-q] [--progress] [--yes]\n"
     "                         [--memory SIZE] LOG.kpl...\n"
     "        kestrup-cli join [--out DIR] [--sync | --no-sync] [-q] [--progress] [--yes]\n"
     "                         [--memory SIZE] [--name NAME] PIECE...\n"
     "        kestrup-cli join --out - [options] LOG.kpl | PIECE...\n"
     "\n"
     "ﾛｸﾞﾌｧｲﾙが記すﾌｧｲﾙを順に結合して、分割前のﾌｧｲﾙに戻します。\n"
     "ﾌｧｲﾙはﾛｸﾞﾌｧｲﾙのﾌｫﾙﾀﾞから読み込みます。\n"
     "\n"
     "ﾛｸﾞﾌｧｲﾙがなければ、ｾｯﾄのどのﾌｧｲﾙ (movie.003 や movie.*) でもｾｯﾄを指定できます:\n"
     "そのﾌｫﾙﾀﾞにあるその名前の番号付きのﾌｧｲﾙを movie.000 か movie.001 から番号の\n"
     "欠けなく (.999 の次は .1000) 結合し、movie か NAME にします。.kpl はﾌｧｲﾙとして\n"
     "扱いません: 自分のｾｯﾄのﾌｧｲﾙと一緒に指定されたら除外し、ｾｯﾄと同じ名前のほかの\n"
     "ﾌｧｲﾙ (movie.avi) は無視します。一度の分割でできたように見えないﾌｧｲﾙ (最後より\n"
     "前のﾌｧｲﾙのｻｲｽﾞがほかと違う、横のﾛｸﾞﾌｧｲﾙがほかのﾌｧｲﾙを記している) は\n"
     "先に確認します。\n"
     "\n"
     "ﾛｸﾞﾌｧｲﾙかﾌｧｲﾙの横にﾁｪｯｸｻﾑﾌｧｲﾙ (cut --checksum が書く movie.sha256) があれば、\n"
     "結合したﾌｧｲﾙを書きながら読み返してそれと照合し、結果の行に一致したかを\n"
     "示します。一致しないﾌｧｲﾙも残します。\n"
     "\n"
     "ﾛｸﾞﾌｧｲﾙの横に復元用ﾃﾞｰﾀ (cut --recovery か par2 create が書く movie.par2 や\n"
     "そのﾎﾞﾘｭｰﾑ) があり、ﾌｧｲﾙがないか長さが違うときは、先にｾｯﾄを検査し、復元用\n"
     "ﾌﾞﾛｯｸが足りればﾌｧｲﾙの復元を提案します ([r]修復/[j]そのまま結合。--yes なら\n"
     "修復)。壊れたﾌｧｲﾙの元の内容は movie.003.1 として残します。\n"
     "\n"
     "  --out DIR    結合したﾌｧｲﾙを DIR に書き込みます。相対ﾊﾟｽの DIR はﾛｸﾞﾌｧｲﾙの\n"
     "               ﾌｫﾙﾀﾞの下に作成します (現在 %1)\n"
     "  -o -, --out -\n"
     "               結合したﾃﾞｰﾀを標準出力に書き込みます (ｾｯﾄ 1 組のみ)。ﾒｯｾｰｼﾞは\n"
     "               標準ｴﾗｰ出力に出します。ﾁｪｯｸｻﾑﾌｧｲﾙや復元用ﾃﾞｰﾀとの照合結果は\n"
     "               最後のﾊﾞｲﾄの後に伝えます (終了ｽﾃｰﾀｽ 1)。そのときには読み手は\n"
     "               すでにﾃﾞｰﾀを受け取っています。先に提案する修復は最初のﾊﾞｲﾄより\n"
     "               前に行います。- という名前のﾌｫﾙﾀﾞは ./- と指定します\n"
     "  --name NAME  ﾛｸﾞﾌｧｲﾙのないﾌｧｲﾙのｾｯﾄを結合する先のﾌｧｲﾙ名 (ｾｯﾄ 1 組のみ。\n"
     "               既定: ﾌｧｲﾙの名前から番号を除いたもの)\n"
     "%2"
     "  --yes        結合先のﾌｧｲﾙがすでに存在するときと、ﾌｧｲﾙが一度の分割でできた\n"
     "               ものでないかもしれないときに「はい」と答え、なくなったﾌｧｲﾙの\n"
     "               復元の提案には「修復」と答えます\n"
     "%4"
     "%3"
     "  -h, --help   この説明を表示します\n"
     "\n"
     "質問は端末でします。端末がなければ「いいえ」か「ｷｬﾝｾﾙ」と答えます。\n"
     "ﾌｧｲﾙがないときは、そのﾃﾞｨｽｸを入れて r を押すと再試行します。\n"
     "Ctrl+C を押すと、書き込み中のﾌｧｲﾙを最後まで書いてから終わります。\n"
     "終了ｽﾃｰﾀｽ: すべてのﾛｸﾞﾌｧｲﾙとｾｯﾄを最後まで結合したとき 0、途中で終わったか、\n"
     "ﾛｸﾞﾌｧｲﾙを読み込めなかったか、ｾｯﾄのﾌｧｲﾙが足りないか、結合したﾌｧｲﾙが\n"
     "ﾁｪｯｸｻﾑﾌｧｲﾙと一致しないかそのﾌｧｲﾙを解釈できないとき (--out - では標準出力に\n"
     "書き込めないときも) 1、使い方の誤りのとき 2。\n"},
    {"usage: kestrup-cli show [--json] LOG.kpl...\n"
     "\n"
     "Prints what each log file holds: the name of the file it joins into, the log file's\n"
     "folder, and each piece in join order with its size, \"missing\" when it is not there,\n"
     "or \"unreadable\" with the system's reason when it cannot be opened, then the total.\n"
     "\n"
     "  --json       one JSON document instead: {\"logs\": [...]}, for each log file its\n"
     "               target, log_folder, pieces (name, path, size or null, state \"ok\",\n"
     "               \"missing\" or \"unreadable\", reason or null), totals and error (null\n"
     "               when it was read)\n"
     "  -h, --help   show this text\n"
     "\n"
     "Ctrl+C stops the listing.\n"
     "\n"
     "Exit status: 0 when every log file was read and no piece is unreadable, 1 when a log\n"
     "file could not be read, a piece cannot be opened or the listing was stopped, 2 for a\n"
     "usage error.\n",
     "使い方: kestrup-cli show [--json] LOG.kpl...\n"
     "\n"
     "各ﾛｸﾞﾌｧｲﾙの内容を表示します: 結合先のﾌｧｲﾙ名、ﾛｸﾞﾌｧｲﾙのﾌｫﾙﾀﾞ、結合する順の\n"
     "各ﾌｧｲﾙとそのｻｲｽﾞ (ないときは「ありません」、開けないときは「読み込めません」と\n"
     "ｼｽﾃﾑの理由)、最後に合計です。\n"
     "\n"
     "  --json       代わりに JSON 文書を 1 つ出力します: {\"logs\": [...]}。各ﾛｸﾞﾌｧｲﾙの\n"
     "               target、log_folder、pieces (name、path、size か null、state\n"
     "               \"ok\"、\"missing\" か \"unreadable\"、reason か null)、totals と\n"
     "               error (読み込めたときは null)\n"
     "  -h, --help   この説明を表示します\n"
     "\n"
     "Ctrl+C を押すと表示をやめます。\n"
     "\n"
     "終了ｽﾃｰﾀｽ: すべてのﾛｸﾞﾌｧｲﾙを読み込め、読み込めないﾌｧｲﾙがないとき 0、\n"
     "ﾛｸﾞﾌｧｲﾙを読み込めなかったか、開けないﾌｧｲﾙがあったか、表示をやめたとき 1、\n"
     "使い方の誤りのとき 2。\n"},
    {"usage: kestrup-cli verify [--json] [-q] [--progress] LOG.kpl...\n"
     "\n"
     "Checks every piece each log file names against the checksum file beside it\n"
     "(movie.sha256 beside movie.kpl, as cut --checksum writes it): each piece that does\n"
     "not match, is missing or has no line is named, then the whole file the pieces join\n"
     "into is checked by its line. With recovery data beside the log file (movie.par2, as\n"
     "cut --recovery writes it), the pieces are checked against it too, and its state is\n"
     "told: how many pieces are missing or damaged, and whether the recovery blocks there\n"
     "can rebuild them (kestrup-cli repair does). Without the index, any of its volumes\n"
     "stands for it.\n"
     "\n"
     "  --json       one JSON document instead: {\"logs\": [...]}, for each log file its\n"
     "               target, recovery (null without recovery data), checksum (null\n"
     "               without a checksum file), error and status\n"
     "  -q, --quiet  no progress bar\n"
     "  --progress   the progress bar even when standard error is not a terminal\n"
     "  -h, --help   show this text\n"
     "\n"
     "Exit status: 0 when every piece and the whole match; 1 when anything does not but the\n"
     "recovery data can rebuild it, or a log file, its checksum file or its recovery data\n"
     "cannot be read; 2 when the recovery data cannot rebuild what is lost (as par2 says it),\n"
     "and for a usage error.\n",
     "使い方: kestrup-cli verify [--json] [-q] [--progress] LOG.kpl...\n"
     "\n"
     "各ﾛｸﾞﾌｧｲﾙが記すﾌｧｲﾙを、横のﾁｪｯｸｻﾑﾌｧｲﾙ (cut --checksum が movie.kpl の横に書く\n"
     "movie.sha256) と照合します: 一致しないﾌｧｲﾙ、ないﾌｧｲﾙ、記す行のないﾌｧｲﾙを示し、\n"
     "次に結合後のﾌｧｲﾙ全体をその行で検査します。ﾛｸﾞﾌｧｲﾙの横に復元用ﾃﾞｰﾀ\n"
     "(cut --recovery が書く movie.par2) があれば、ﾌｧｲﾙをそれでも検査し、その状態を\n"
     "示します:\n"
     "ないﾌｧｲﾙや壊れたﾌｧｲﾙの数と、そこにある復元用ﾌﾞﾛｯｸでそれらを復元できるか\n"
     "(復元は kestrup-cli repair がします)。ｲﾝﾃﾞｯｸｽがなければ、そのどのﾎﾞﾘｭｰﾑでも\n"
     "代わりになります。\n"
     "\n"
     "  --json       代わりに JSON 文書を 1 つ出力します: {\"logs\": [...]}。各ﾛｸﾞﾌｧｲﾙの\n"
     "               target、recovery (復元用ﾃﾞｰﾀがなければ null)、checksum (ﾁｪｯｸｻﾑ\n"
     "               ﾌｧｲﾙがなければ null)、error と status\n"
     "  -q, --quiet  進行状況のﾊﾞｰを表示しません\n"
     "  --progress   標準ｴﾗｰ出力が端末でなくても進行状況のﾊﾞｰを表示します\n"
     "  -h, --help   この説明を表示します\n"
     "\n"
     "終了ｽﾃｰﾀｽ: すべてのﾌｧｲﾙと全体が一致したとき 0、一致しないものがあっても復元用\n"
     "ﾃﾞｰﾀで復元できるとき、またはﾛｸﾞﾌｧｲﾙ、ﾁｪｯｸｻﾑﾌｧｲﾙ、復元用ﾃﾞｰﾀを読み込めない\n"
     "とき 1、失われたものを復元用ﾃﾞｰﾀで復元できないとき (par2 と同じ) と使い方の\n"
     "誤りのとき 2。\n"},
    {"usage: kestrup-cli repair [-q] [--progress] [--memory SIZE]\n"
     "                          LOG.kpl|INDEX.par2|VOLUME.par2...\n"
     "\n"
     "Checks the pieces of each set against its recovery data in the PAR2 format (movie.par2\n"
     "beside movie.kpl, as cut --recovery writes it, or movie.kpl.par2 as par2 create\n"
     "writes it, with the volumes movie.*.par2 beside it; without the index, any of its\n"
     "volumes stands for it), names each piece that is missing or damaged, and rebuilds them\n"
     "byte for byte under their own names when the recovery blocks there suffice; otherwise\n"
     "says how many more blocks it would need. The bytes of a damaged piece are kept under a\n"
     "backup name (movie.003.1). Only the pieces the log names are written (with an index\n"
     "alone, the numbered pieces of its name); recovery data that describes other files than\n"
     "the log's pieces is not used. Ctrl+C stops it, leaving nothing half written.\n"
     "\n"
     "  -q, --quiet  no progress bar\n"
     "  --progress   the progress bar even when standard error is not a terminal\n"
     "%1"
     "  -h, --help   show this text\n"
     "\n"
     "Exit status: 0 when every set is whole afterwards, 1 when one is not or cannot be read,\n"
     "2 for a usage error.\n",
     "使い方: kestrup-cli repair [-q] [--progress] [--memory SIZE]\n"
     "                           LOG.kpl|INDEX.par2|VOLUME.par2...\n"
     "\n"
     "各ｾｯﾄのﾌｧｲﾙを PAR2 形式の復元用ﾃﾞｰﾀ (cut --recovery が movie.kpl の横に書く\n"
     "movie.par2、または par2 create が書く movie.kpl.par2 と、横のﾎﾞﾘｭｰﾑ\n"
     "movie.*.par2。ｲﾝﾃﾞｯｸｽがなければ、そのどのﾎﾞﾘｭｰﾑでも代わりになります) で検査し、\n"
     "ないﾌｧｲﾙや壊れたﾌｧｲﾙを示し、そこにある復元用ﾌﾞﾛｯｸで足りれば元の名前で 1 ﾊﾞｲﾄ\n"
     "違わず復元します。足りなければ、あと何ﾌﾞﾛｯｸ必要かを示します。壊れたﾌｧｲﾙの\n"
     "元の内容はﾊﾞｯｸｱｯﾌﾟの名前 (movie.003.1) で残します。書き込むのはﾛｸﾞﾌｧｲﾙが記す\n"
     "ﾌｧｲﾙだけです (ｲﾝﾃﾞｯｸｽだけのときは、その名前の番号付きのﾌｧｲﾙ)。ﾛｸﾞﾌｧｲﾙの\n"
     "ﾌｧｲﾙとは違うﾌｧｲﾙを記す復元用ﾃﾞｰﾀは使いません。Ctrl+C を押すと、書きかけの\n"
     "ﾌｧｲﾙを残さずにやめます。\n"
     "\n"
     "  -q, --quiet  進行状況のﾊﾞｰを表示しません\n"
     "  --progress   標準ｴﾗｰ出力が端末でなくても進行状況のﾊﾞｰを表示します\n"
     "%1"
     "  -h, --help   この説明を表示します\n"
     "\n"
     "終了ｽﾃｰﾀｽ: 終わった後にすべてのｾｯﾄがそろっているとき 0、そろっていないｾｯﾄか\n"
     "読み込めないｾｯﾄがあったとき 1、使い方の誤りのとき 2。\n"},
    {"  -q, --quiet  no progress bar, and no line for a run that completed; errors and\n"
     "               questions are still shown\n"
     "  --progress   the progress bar even when standard error is not a terminal\n",
     "  -q, --quiet  進行状況のﾊﾞｰも、最後まで終わった実行の結果の行も表示しません。\n"
     "               ｴﾗｰと質問は表示します\n"
     "  --progress   標準ｴﾗｰ出力が端末でなくても進行状況のﾊﾞｰを表示します\n"},
    {"  --sync       bring what the run wrote to the disk before it ends, on any disk\n"
     "  --no-sync    leave that to the system's write-back, as split and cat do; with\n"
     "               neither, only media that can be taken out are flushed (USB, SD\n"
     "               cards, FireWire, Thunderbolt, a drive that says it is removable)\n"
     "               (now %1). Log and checksum files are flushed before their names\n"
     "               even so: each stays whole or absent after a crash\n",
     "  --sync       どのﾃﾞｨｽｸでも、書き込んだ内容を終わる前にﾃﾞｨｽｸに書き出します\n"
     "  --no-sync    それを split や cat と同じくｼｽﾃﾑの書き戻しに任せます。どちらも\n"
     "               なければ、取り外せる媒体 (USB、SD ｶｰﾄﾞ、FireWire、Thunderbolt、\n"
     "               取り外し可能と報告するﾄﾞﾗｲﾌﾞ) にだけ書き出します (現在 %1)。\n"
     "               ﾛｸﾞﾌｧｲﾙとﾁｪｯｸｻﾑﾌｧｲﾙはそれでも名前を付ける前に書き出すため、\n"
     "               ｸﾗｯｼｭの後もどれも完全なまま残るか、ないかのどちらかです\n"},
    {"automatic", "自動"},
    {"on", "ｵﾝ"},
    {"off", "ｵﾌ"},
    {"written", "書き込む"},
    {"not written", "書き込まない"},
    {"none: the log file's folder", "なし: ﾛｸﾞﾌｧｲﾙのﾌｫﾙﾀﾞ"},
    {"%1 is a stream: give --name NAME, the name its pieces and log file take",
     "%1 はｽﾄﾘｰﾑです: 分割したﾌｧｲﾙとﾛｸﾞﾌｧｲﾙの名前を --name NAME で指定してください"},
    {"--name names a stream (-, a pipe or a FIFO); %1 is a file and has a name",
     "--name はｽﾄﾘｰﾑ (-、ﾊﾟｲﾌﾟ、FIFO) の名前です。%1 はﾌｧｲﾙなので名前があります"},
    {"only one stream can be cut at a time", "一度に分割できるｽﾄﾘｰﾑは 1 つだけです"},
    {"--pieces needs the size of what is cut; a stream's is known only at its end",
     "--pieces には大きさが必要ですが、ｽﾄﾘｰﾑの大きさは最後まで分かりません"},
    {"no recovery data over a stream: its blocks would hang on the whole set (PAR2 orders them "
     "by each piece's bytes), so every piece would be read again after the end; run kestrup-cli "
     "cut on a file, or par2 create on the pieces",
     "ｽﾄﾘｰﾑには復元用ﾃﾞｰﾀを作れません: ﾌﾞﾛｯｸはｾｯﾄ全体で決まる (PAR2 は各ﾌｧｲﾙの内容で並べる) "
     "ため、最後にすべてのﾌｧｲﾙを読み直すことになります。ﾌｧｲﾙを分割するか、par2 create を使って"
     "ください"},
    {"standard output", "標準出力"},
    {"--out - joins one set to standard output", "--out - で標準出力に結合できるのは 1 組だけです"},
    {"the reader already has the bytes", "読み手はすでにﾃﾞｰﾀを受け取っています"},
    {"%1 is a stream: %2 reads a set's log file or pieces",
     "%1 はｽﾄﾘｰﾑです: %2 はｾｯﾄのﾛｸﾞﾌｧｲﾙか分割したﾌｧｲﾙを読みます"},
    {"cancelled; the piece under way is removed", "中止します。書き込み中のﾌｧｲﾙは削除します"},
    {", matches %1", "、%1 と一致しました"},
    {", DOES NOT MATCH %1 (%2)", "、%1 と一致しません (%2)"},
    {"the joined file is kept", "結合したﾌｧｲﾙは残しています"},
    {", not verified: %1 names no whole file", "、未検査: %1 には結合先のﾌｧｲﾙの行がありません"},
    {", not verified: the joined file could not be read back",
     "、未検査: 結合したﾌｧｲﾙを読み戻せませんでした"},
    {"--recovery takes a percentage from 0% to 100%, not %1",
     "--recovery は 0% から 100% までの割合です (%1 ではありません)"},
    {"--recovery-blocks takes 1 to %1, not %2",
     "--recovery-blocks は 1 から %1 までです (%2 ではありません)"},
    {"--recovery and --recovery-blocks cannot be used together",
     "--recovery と --recovery-blocks は同時に指定できません"},
    {"--recovery-block-size takes a size as --size does: %1",
     "--recovery-block-size には --size と同じくｻｲｽﾞを指定します: %1"},
    {"  --memory SIZE\n"
     "               the most memory recovery blocks may take at once, a size as --size\n"
     "               takes it (default %1): more are worked in groups, the pieces read\n"
     "               again for each group after the first\n",
     "  --memory SIZE\n"
     "               復元用ﾌﾞﾛｯｸに一度に使うﾒﾓﾘの上限 (--size と同じ書き方、既定 %1)。\n"
     "               入りきらないﾌﾞﾛｯｸはいくつかに分けて求め、2 回目からはﾌｧｲﾙを\n"
     "               読み直します\n"},
    {"--memory takes a size as --size does: %1",
     "--memory には --size と同じくｻｲｽﾞを指定します: %1"},
}};

// The engine's reasons in Japanese, in the order of CRecoveryReason::Id (their English is the
// engine's); %1 and %2 are its arguments.
constexpr std::array<std::string_view, static_cast<std::size_t>(CRecoveryReason::Id::kCount)>
    kJapaneseReasons{{
        "",
        "ﾌﾞﾛｯｸのｻｲｽﾞ (%1 ﾊﾞｲﾄ) が、ﾌｧｲﾙに要る大きさを超えています",
        "ﾌｧｲﾙがｻﾌﾞﾌｫﾙﾀﾞにあります。これには対応していません",
        "復元用ﾃﾞｰﾀの完全な PAR2 ｲﾝﾃﾞｯｸｽがありません (このﾌｧｲﾙにも横のﾎﾞﾘｭｰﾑにも)",
        "復元用ﾃﾞｰﾀは %1 個のﾌｧｲﾙを記していますが、ﾛｸﾞﾌｧｲﾙは %2 個です",
        "復元用ﾃﾞｰﾀが記す %1 は、ﾛｸﾞﾌｧｲﾙにありません",
        "ほとんどのﾌｧｲﾙが、復元用ﾃﾞｰﾀの記すｻｲｽﾞと違います",
        "復元用ﾃﾞｰﾀはこれらのﾌｧｲﾙのｾｯﾄのものではありません",
        "%1 を読み込めません",
        "復元用ﾌﾞﾛｯｸが足りません",
        "%1 を %2 として残せません",
        "復元した %1 を置けません",
        "%1 の横に書き込めません",
        "%1 に書き込めません",
        "復元した %1 がﾀﾞｲｼﾞｪｽﾄと一致しません",
        "復元用ﾌﾞﾛｯｸからなくなった部分を求められません",
        "中止しました",
        "ﾒﾓﾘが足りません",
    }};

// The engine's messages in English, with %1 for the file; the Japanese are the string table's.
struct EnglishMessage {
    // The key EngineMessage compares. Each id stands in the table once, and the order of the
    // entries carries no meaning, unlike that of the tables indexed by an enum.
    platform::StringId id;
    // Holds %1 where the quoted file goes, and no closing full stop, because EngineMessage may add
    // ": " with the system's reason after it. An empty text would count as no entry at all.
    std::string_view text;
};

// An id left out here still gets a message: EngineMessage then falls back to the string table's
// own words, even when English is asked for. Each text carries its %1, since on this path the file
// is named by the mark alone and nothing puts it in front; a text without the mark would lose the
// file's name.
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
    {IDP_CANNOT_WRITE_JOIN_SCRIPT, "cannot write the join script %1"},
    {IDP_NOT_A_FILE, "cannot create %1: it is not a regular file"},
    {IDP_PIECE_IS_SOURCE, "cannot create %1: it is the file being cut"},
    {IDP_SOURCE_NOT_A_FILE, "cannot cut %1: it is not a regular file"},
    {IDP_PIECE_TOO_LARGE,
     "cannot cut into %1: its file system holds no file of the cut size (FAT: 4 GiB - 1 "
     "bytes at most)"},
    {IDP_PIECE_CHANGED_WHILE_CUT,
     "the piece %1 changed while its recovery data was computed: none was written"},
};

// Fills the marks %1 to %9 of text with args, %1 taking the first. It makes one pass over text and
// does not look again at what it has inserted, so a file named "a%1b" comes out as it is. For the
// same reason a help block that has a mark of its own, such as the "(now %1)" of --sync, must be
// filled before it is passed as an argument to the help text around it. A mark may occur more than
// once, as %8 does in the help of cut, and is filled each time.
std::string Replace(std::string_view text, std::initializer_list<std::string_view> args) {
    // The result owns its characters, so the views in args need to live only as long as the call;
    // callers pass temporaries such as the string Printable returns.
    std::string result;
    // Going byte by byte does not cut into the Japanese: in UTF-8 the byte of '%' does not occur
    // inside a longer character.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The argument's index, or a number too large to be one. '1' gives 0 and '9' gives 8,
        // while a character below '1' gives a negative difference that wraps to a huge value: the
        // ',' in "100%, not %1" gives -5. The last character has no successor to read, so it gets
        // 9, which is out of range as long as callers pass at most nine arguments. The help of cut
        // uses all nine.
        const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : 9;
        // A '%' that names no given argument is ordinary text, so percent signs need no escape:
        // "(now %5%)" with "10" as the fifth argument becomes "(now 10%)". It also means that a
        // mark beyond the arguments given stays visible: "%3" with two arguments is printed as
        // "%3". There is no way to escape a mark either, as "%%1" gives a percent sign followed by
        // the first argument.
        if (text[i] == '%' && n < args.size()) {
            // Inserted as given, without quotes or a line break. A mark that stands alone in a
            // help text, such as the %7 of cut, has no line feed after it, so its argument has to
            // bring its own at the end, or be empty to leave the line out altogether.
            result += *(args.begin() + n);
            // Steps over the digit, and the loop's own increment over the '%'. Only one digit
            // belongs to a mark, so "%12" is the first argument followed by "2".
            ++i;
        } else {
            // Reached for every character that does not begin a usable mark, a single '%'
            // included; the character after it is then looked at on its own in the next round.
            result += text[i];
        }
    }
    return result;
}

// The words for an errno, as EngineMessage adds them to its line. Two values are reworded, and
// only together with IDP_MAPPING_FAILED: with another id ENODATA or ENODEV may have another cause,
// so the system's own text is kept there. The caller has to leave out error 0, for which strerror
// would still return some text, such as "Success".
std::string Reason(platform::StringId id, int error, Language language) {
    // An empty file cannot be mapped, which says nothing to a user.
    if (id == IDP_MAPPING_FAILED && error == ENODATA)
        return std::string(GetText(Text::kEmptyFile, language));
    // Nor does a device's or a pipe's refusal to be mapped.
    if (id == IDP_MAPPING_FAILED && error == ENODEV)
        return std::string(GetText(Text::kNotRegularFile, language));
    // strerror's text follows the C library's locale and not language, so a Japanese line can end
    // with an English reason. The return type copies it at once, as strerror may use the same
    // buffer again on its next call.
    return std::strerror(error);
}

}  // namespace

// The text as it stands in the table, with its marks unfilled; one that has marks goes through
// FormatText instead. The view points at a string literal, so it stays valid for the whole run and
// the caller needs no copy. A caller that joins it to a std::string with + wraps it in a
// std::string first, as the functions below do.
std::string_view GetText(Text text, Language language) {
    // The enumerator is the index, without a range check. kCount is the number of texts and not a
    // text: passing it would read one entry past the end of the table.
    const Texts& texts = kTexts[static_cast<std::size_t>(text)];
    // English is the answer for anything but kJapanese, so a language added to the enum would show
    // English here until it got a column of its own.
    return language == Language::kJapanese ? texts.japanese : texts.english;
}

// args are taken in the order of their numbers, whatever order the chosen language puts them in.
// Quoting and escaping are left to the caller: the option parser passes the user's words through
// Printable first, because control bytes in them would otherwise reach the terminal as they are.
std::string FormatText(Text text, std::initializer_list<std::string_view> args, Language language) {
    // Too few arguments are not an error: the marks left over are printed as they stand. Arguments
    // beyond the highest mark are dropped without a word.
    return Replace(GetText(text, language), args);
}

// One line for a failure or a question of the engine, without a line feed at its end. path may be
// empty when no file is concerned, and error is an errno or 0 when the system gave no reason. For
// "a.bin" the two languages differ in shape: English puts the file inside the sentence and the
// reason after a colon, as in "cannot open 'a.bin': No such file or directory"; Japanese puts the
// file in front unless the message has a place for it, and the reason in parentheses.
std::string EngineMessage(platform::StringId id, std::string_view path, int error,
                          Language language) {
    // Printable comes before the quotes, so control bytes in a file's name do not get into the
    // line. With an empty path this is just a pair of quotes, which is why the branches that build
    // a line test path and not file.
    const std::string file = "'" + Printable(path) + "'";
    std::string line;
    // Loaded before the language is looked at, because both need it: Japanese as its regular
    // wording, English as the fallback for an id without an entry in kEnglishMessages.
    const std::string_view program = res::LoadString(id);
    // This branch returns on both of its ways out, so everything after it deals with English, or
    // with any other language value, which is treated as English.
    if (language == Language::kJapanese) {
        // Said plainly, not in the words of the mapping that failed.
        if (id == IDP_MAPPING_FAILED && error == ENODATA) {
            // Returns the whole message: the file, a colon and the plain statement that it is
            // empty. Going on would put the same statement in parentheses behind a sentence about
            // the mapping. English needs no such exit, as its entry already reads "cannot read
            // %1", and the line becomes "cannot read 'a.bin': the file is empty".
            return file + ": " + std::string(GetText(Text::kEmptyFile, language));
        }
        // The string table holds both kinds of message, with and without a mark for the file.
        // Without this test a message that has the mark would show it unfilled and have the file
        // put in front of it as well. With an empty path the mark is filled with nothing, so that
        // no "%1" is left in the line.
        if (program.find("%1") != std::string_view::npos) {
            // A message that names its file itself.
            line = Replace(program, {path.empty() ? std::string_view() : file});
        } else {
            // A message without a mark gets the file in front, in the form 'a.bin': message. With
            // no path it stands alone, without an empty pair of quotes and a colon before it.
            line = path.empty() ? std::string(program) : file + ": " + std::string(program);
        }
        // 0 means that there is no system reason to tell, and the parentheses are left out with
        // it. ENODATA from a failed mapping has returned above, so of the two reworded reasons
        // only the one for ENODEV can appear here.
        if (error != 0) line += " (" + Reason(id, error, language) + ")";
        // The hint is a second pair of parentheses after the reason, if there is one. It is tied
        // to the id and not to error, so it is shown with error 0 too.
        if (id == IDP_SOURCE_NOT_A_FILE)
            line += " (" + std::string(GetText(Text::kUseStream, language)) + ")";
        return line;
    }
    // Stays empty when no entry has the id, and that is how the code after the loop tells an
    // unknown message from a known one.
    std::string_view english;
    // A linear search is enough here: the table is short, and one call makes one line for a person
    // to read.
    for (const EnglishMessage& message : kEnglishMessages) {
        // The loop runs on after a match. That changes nothing while each id has one entry; were
        // an id entered twice, the later text would be used.
        if (message.id == id) english = message.text;
    }
    // A message this table does not know yet is shown as the program has it.
    if (english.empty()) {
        // The same shape as a Japanese message without a mark: the file, a colon and the program's
        // words, or these alone when there is no path. A %1 in those words is not filled here, so
        // an id whose message has one needs an entry in kEnglishMessages.
        line = path.empty() ? std::string(program) : file + ": " + std::string(program);
    } else {
        // Without a path the sentence still needs an object, so "a file" takes the place of the
        // quoted name: "cannot open a file". The view of file is used only during the call, and
        // file lives until the function returns.
        line = Replace(english, {path.empty() ? std::string_view("a file") : file});
    }
    // Added to the fallback line as well as to a table text. IDP_MAPPING_FAILED with ENODEV thus
    // becomes "cannot read 'a.bin': it is not a regular file", where strerror would have spoken of
    // a device. A question such as "Replace it?" keeps its question mark at the end only when it
    // comes with error 0.
    if (error != 0) line += ": " + Reason(id, error, language);
    // Where a cut takes a stream: by its own name, not as a file.
    if (id == IDP_SOURCE_NOT_A_FILE)
        line += "; " + std::string(GetText(Text::kUseStream, language));
    return line;
}

// Why recovery data could not be used or a repair failed, in the language asked for. The Japanese
// table is indexed by the reason's id, so it has to keep the order of CRecoveryReason::Id, as
// kTexts keeps that of Text; a new id without an entry in the right place would shift the reasons
// after it.
std::string RecoveryReasonText(const CRecoveryReason& reason, Language language) {
    // The engine words its reasons in English itself, so there is no English table here to keep in
    // step. A change to a reason's English, or to the order of its arguments, has to be carried
    // over to kJapaneseReasons by hand.
    if (language != Language::kJapanese) return reason.English();
    // A reason has as many arguments as its wording needs, none at all included, so the size is
    // checked before each of the first two is read. Arguments beyond the second are ignored, and
    // the Japanese texts use no mark above %2.
    const auto& args = reason.Args();
    // Two arguments are passed in every case, with an empty view for one that is not there. A mark
    // without its argument therefore disappears, where Replace would have left "%2" standing in a
    // shorter list. For example, the text that compares two numbers of files, given "5" and "3",
    // says that the recovery data lists 5 files and the log file 3. The entry for id 0 is an empty
    // string, so that reason yields no words of its own.
    std::string text = Replace(kJapaneseReasons[static_cast<std::size_t>(reason.GetId())],
                               {args.size() > 0 ? std::string_view(args[0]) : std::string_view(),
                                args.size() > 1 ? std::string_view(args[1]) : std::string_view()});
    // Adds the system's reason in the same parentheses EngineMessage uses for Japanese, but
    // straight from strerror: the rewording in Reason depends on a string id, which a recovery
    // reason does not have. An error of 0 adds nothing.
    if (reason.Error() != 0) text += " (" + std::string(std::strerror(reason.Error())) + ")";
    return text;
}
