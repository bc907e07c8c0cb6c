/*
 * Holds the layouts of seven dialogs as data and hands them out with either their source texts or
 * translated ones. The source set is built on first use and stays as it is. Translation copies it,
 * points the copy's captions and control texts at strings kept until the program ends, and stores
 * the copy. From then on a lookup by id answers from the copy, while the walk over the texts still
 * gives the source ones. A pointer obtained before the translation keeps leading to source text,
 * so the translation has to come before the first lookup.
 */
#include "res/dialog_template.h"

#include <array>
#include <deque>
#include <optional>

#include "res/resource.h"
#include "res/version_info.h"

namespace res {
namespace {

// The full-width letters belong to the font's name. Translation leaves the name alone, since it
// replaces only captions and control texts.
constexpr std::string_view kFont = "ＭＳ Ｐゴシック";
constexpr int kPointSize = 9;

// What all edit controls here have in common. One that must not fall into the group before it adds
// kGroup: IDC_FREESIZE does, right after the five size radios, while IDC_WRITEDIR uses this style
// as it is.
constexpr std::uint32_t kEditStyle = kBorder | kTabStop | kAutoHScroll;

// For controls the program does not address: all of them share the id -1 and an empty name, so
// neither can tell one from another. The text is kept as a view, so pass a literal or something
// that lives as long as the templates.
DialogControl Unnamed(ControlClass cls, std::string_view text, std::uint32_t style, int x, int y,
                      int cx, int cy) {
    return DialogControl{IDC_STATIC, {}, cls, text, style, x, y, cx, cy};
}

// Each control is filled by position: id, name, class, text, style, then x, y, cx, cy. The last
// four are plain ints, so a swapped pair still compiles. A control id is unique only within its
// template: IDC_WRITEDIR and IDC_BROWSE stand on both the cut and the append option pages. The
// array's size is written out wherever the type is named; a size larger than the number of entries
// would leave empty templates with id 0, which a lookup of 0 would then find.
std::array<DialogTemplate, 7> BuildTemplates() {
    using enum ControlClass;
    // The order of the controls carries meaning, as it is the tab order, and a radio group runs
    // from one kGroup to the next. The size radios start at IDC_SIZE_640K and end before
    // IDC_FREESIZE, so a control put between them joins their group. Their ids do not follow that
    // order (1001, 1003, 1002, 1004, 1005), so a radio's place cannot be worked out from its id.
    return {{
        {IDD_ABOUTBOX,
         "ﾊﾞｰｼﾞｮﾝ情報",
         kModalFrame | kCaption | kSysMenu,
         221,
         69,
         kFont,
         kPointSize,
         {
             Unnamed(Static, "128", kIcon, 11, 17, 18, 20),
             Unnamed(Static, "Kestrup Version 2.10", kCenter | kNoPrefix, 43, 10, 119, 8),
             Unnamed(Static, GetVersionInfo().legalCopyright, kCenter, 43, 35, 119, 8),
             {platform::ControlId{IDOK}, "IDOK", Button, "OK", kDefPushButton | kTabStop, 92, 50,
              40, 14},
             // The framework the program is built with; the about box fills in its version.
             Unnamed(Static, "with Qt %1", kCenter, 38, 20, 145, 8),
         }},
        {IDD_CUTPAGE,
         "分割",
         kPropertyPage,
         221,
         132,
         kFont,
         kPointSize,
         {
             {IDC_FILELIST,
              "IDC_FILELIST",
              ListView,
              {},
              kReport | kBorder | kTabStop,
              5,
              5,
              210,
              120},
         }},
        {IDD_APPENDPAGE,
         "結合",
         kPropertyPage,
         221,
         132,
         kFont,
         kPointSize,
         {
             {IDC_FILETREE,
              "IDC_FILETREE",
              TreeView,
              {},
              kHasButtons | kHasLines | kLinesAtRoot | kEditLabels | kBorder | kTabStop,
              5,
              5,
              210,
              120},
         }},
        {IDD_CUTPROPPAGE,
         "分割",
         kPropertyPage,
         206,
         132,
         kFont,
         kPointSize,
         {
             Unnamed(Static, "出力するﾌｫﾙﾀﾞ(&D)", kLeft | kGroup, 5, 9, 54, 8),
             {IDC_WRITEDIR, "IDC_WRITEDIR", Edit, {}, kEditStyle, 63, 5, 97, 14},
             Unnamed(GroupBox, "切断するｻｲｽﾞ(&S)", kGroup, 5, 25, 100, 65),
             {IDC_SIZE_640K, "IDC_SIZE_640K", Radio, "640KB(&6)", kAutoRadio | kGroup | kTabStop,
              10, 40, 43, 10},
             {IDC_SIZE_720K, "IDC_SIZE_720K", Radio, "720KB(&7)", kAutoRadio, 55, 40, 43, 10},
             {IDC_SIZE_12M, "IDC_SIZE_12M", Radio, "1.2MB(&2)", kAutoRadio, 10, 55, 42, 10},
             {IDC_SIZE_144M, "IDC_SIZE_144M", Radio, "1.44MB(&4)", kAutoRadio, 55, 55, 45, 10},
             {IDC_SIZE_FREE, "IDC_SIZE_FREE", Radio, "Free(&F)", kAutoRadio, 10, 70, 38, 10},
             {IDC_FREESIZE, "IDC_FREESIZE", Edit, {}, kEditStyle | kGroup, 50, 67, 40, 14},
             Unnamed(GroupBox, "分割したﾌｧｲﾙの拡張子(&E)", kGroup, 115, 25, 85, 45),
             {IDC_EXT_000, "IDC_EXT_000", Radio, "000から始める(&0)",
              kAutoRadio | kGroup | kTabStop, 120, 40, 66, 10},
             {IDC_EXT_001, "IDC_EXT_001", Radio, "001から始める(&1)", kAutoRadio, 120, 55, 66, 10},
             {IDC_TEXTCUTMODE, "IDC_TEXTCUTMODE", CheckBox, "ﾃｷｽﾄｶｯﾄﾓｰﾄﾞ(&T)",
              kAutoCheckBox | kGroup | kTabStop, 5, 95, 66, 10},
             {IDC_LOGGING, "IDC_LOGGING", CheckBox, "ﾛｸﾞﾌｧｲﾙを出力する(&L)",
              kAutoCheckBox | kTabStop, 5, 105, 81, 10},
             {IDC_CUTSELECTONLY, "IDC_CUTSELECTONLY", CheckBox,
              "選択されているﾌｧｲﾙのみ分割する(&O)", kAutoCheckBox | kTabStop, 5, 115, 125, 10},
             {IDC_BROWSE, "IDC_BROWSE", Button, "参照(&B)", kPushButton | kTabStop, 165, 5, 35, 14},
         }},
        // The original's text, bar and Cancel, with a line of figures added under the bar.
        {IDD_PROGRESS,
         "",
         kVisible | kModalFrame | kCaption,
         185,
         84,
         kFont,
         kPointSize,
         {
             {platform::ControlId{IDCANCEL}, "IDCANCEL", Button, "ｷｬﾝｾﾙ", kPushButton | kTabStop,
              67, 62, 50, 14},
             {IDC_PROGRESS, "IDC_PROGRESS", Progress, {}, kBorder | kClientEdge, 12, 25, 160, 15},
             {IDC_PROGRESS_TEXT, "IDC_PROGRESS_TEXT", Static, {}, kLeft | kGroup, 10, 10, 165, 8},
             {IDC_PROGRESS_FIGURES,
              "IDC_PROGRESS_FIGURES",
              Static,
              {},
              kLeft | kGroup,
              10,
              45,
              165,
              8},
         }},
        {IDD_APPENDPROPPAGE,
         "結合",
         kPropertyPage,
         206,
         132,
         kFont,
         kPointSize,
         {
             Unnamed(Static, "出力するﾌｫﾙﾀﾞ(&D)", kLeft | kGroup, 5, 9, 54, 8),
             {IDC_WRITEDIR, "IDC_WRITEDIR", Edit, {}, kEditStyle, 63, 5, 97, 14},
             {IDC_BROWSE, "IDC_BROWSE", Button, "参照(&B)", kPushButton | kTabStop, 165, 5, 35, 14},
             {IDC_LOGFILESAVE, "IDC_LOGFILESAVE", CheckBox, "ﾛｸﾞﾌｧｲﾙに変更を保存する(&S)",
              kAutoCheckBox | kTabStop, 5, 30, 115, 10},
         }},
        // The page beyond the two original ones. Its rows stand one under another, 5 units
        // apart; a new row goes below the last, and the page keeps the others' size.
        {IDD_ADVANCEDPROPPAGE,
         "詳細",
         kPropertyPage,
         206,
         132,
         kFont,
         kPointSize,
         {
             {IDC_CHECKSUM, "IDC_CHECKSUM", CheckBox, "ﾁｪｯｸｻﾑﾌｧｲﾙを出力する(&C)",
              kAutoCheckBox | kGroup | kTabStop, 5, 7, 115, 10},
             // Beside the checksum row: the page has no room below its last row.
             Unnamed(Static, "復元用ﾃﾞｰﾀ(&P)", kLeft | kGroup, 124, 8, 46, 8),
             {IDC_RECOVERY, "IDC_RECOVERY", Edit, {}, kEditStyle | kGroup, 170, 5, 22, 14},
             Unnamed(Static, "%", kLeft, 194, 8, 7, 8),
             Unnamed(GroupBox, "ﾛｸﾞﾌｧｲﾙの文字ｺｰﾄﾞ(&E)", kGroup, 5, 22, 196, 28),
             {IDC_LOGENC_UTF8, "IDC_LOGENC_UTF8", Radio, "UTF-8(&U)",
              kAutoRadio | kGroup | kTabStop, 12, 35, 50, 10},
             {IDC_LOGENC_CP932, "IDC_LOGENC_CP932", Radio, "CP932 - Windows用(&W)", kAutoRadio, 70,
              35, 100, 10},
             Unnamed(Static, "同時に書き出すﾌｧｲﾙ数(&N)", kLeft | kGroup, 5, 58, 90, 8),
             {IDC_JOBS, "IDC_JOBS", Edit, {}, kEditStyle | kGroup, 98, 55, 30, 14},
             Unnamed(Static, "0 で自動", kLeft, 133, 58, 60, 8),
             Unnamed(GroupBox, "ﾃﾞｨｽｸへの書き込みを待つ(&D)", kGroup, 5, 76, 196, 40),
             {IDC_FLUSH_AUTO, "IDC_FLUSH_AUTO", Radio, "取り外せるﾃﾞｨｽｸのみ(&R)",
              kAutoRadio | kGroup | kTabStop, 12, 89, 120, 10},
             {IDC_FLUSH_ALWAYS, "IDC_FLUSH_ALWAYS", Radio, "常に(&A)", kAutoRadio, 12, 101, 45, 10},
             {IDC_FLUSH_NEVER, "IDC_FLUSH_NEVER", Radio, "しない(&V)", kAutoRadio, 70, 101, 50, 10},
             {IDC_JOIN_SCRIPT, "IDC_JOIN_SCRIPT", CheckBox, "結合用ｽｸﾘﾌﾟﾄを出力する(&J)",
              kAutoCheckBox | kGroup | kTabStop, 5, 120, 115, 10},
         }},
    }};
}

const std::array<DialogTemplate, 7>& SourceTemplates() {
    static const std::array<DialogTemplate, 7> templates = BuildTemplates();
    return templates;
}

// Empty until TranslateDialogTemplates has run, which is how a lookup tells whether to use the
// source set. No lock guards the contents, hence the rule that translation is over before other
// threads read.
std::optional<std::array<DialogTemplate, 7>>& TranslatedTemplates() {
    static std::optional<std::array<DialogTemplate, 7>> templates;
    return templates;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(unsigned id) {
    const std::optional<std::array<DialogTemplate, 7>>& translated = TranslatedTemplates();
    // Both choices refer to stored arrays, so the loop walks the original objects and not a
    // temporary copy. That is what lets the address of an element be returned.
    for (const DialogTemplate& dialog : translated ? *translated : SourceTemplates()) {
        if (dialog.id == id) return &dialog;
    }
    return nullptr;
}

// Goes through the source set even after a translation, so the texts can serve as lookup keys at
// any time. Each caption comes before its controls' texts. Empty texts are passed too, such as the
// progress dialog's caption, and equal texts come once for each place: "分割" is the caption of two
// dialogs, told apart by the id.
void ForEachDialogText(const std::function<void(unsigned dialogId, std::string_view text)>& visit) {
    for (const DialogTemplate& dialog : SourceTemplates()) {
        visit(dialog.id, dialog.caption);
        for (const DialogControl& control : dialog.controls) visit(dialog.id, control.text);
    }
}

// The callback sees every caption and text without its dialog's id, so equal texts cannot be told
// apart here. It also gets texts that are not words and has to return them usable: "128" is the
// icon's id in digits, "%1" is where the version goes, and an empty text is meant to stay empty.
void TranslateDialogTemplates(const std::function<std::string(std::string_view text)>& translate) {
    // Never moves what it holds, so the templates' views stay good.
    static std::deque<std::string> texts;
    // A deep copy of the source set, control lists included. Starting from the source means a
    // repeated call translates the source texts again and not the earlier translations.
    std::array<DialogTemplate, 7> templates = SourceTemplates();
    for (DialogTemplate& dialog : templates) {
        // The deque owns the translated string and the caption only views it. Assigning the
        // callback's result directly would leave the view on a temporary that is gone after this
        // statement.
        dialog.caption = texts.emplace_back(translate(dialog.caption));
        for (DialogControl& control : dialog.controls) {
            control.text = texts.emplace_back(translate(control.text));
        }
    }
    // Stored last, so a callback that throws leaves the lookups with the set they had. A second
    // call would overwrite the stored templates in place and replace their control lists, so
    // references to controls from the first translation would no longer hold.
    TranslatedTemplates() = std::move(templates);
}

}  // namespace res
