/*
 * Compares the dialog templates and the version record with literal values. The tests go from the
 * outside in: first each template's frame and control count, then chosen controls with their
 * geometry, then the order of the controls, which decides both the radio groups and the tab
 * sequence. Templates are looked up by number and controls by name, so the uniqueness of names
 * checked in the first test is what makes the later lookups unambiguous.
 */
#include "res/dialog_template.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/version_info.h"

namespace {

// Returns the first control with this name, or nullptr if there is none. The pointer leads into
// the dialog's own list and is valid only as long as that list is.
const res::DialogControl* FindControl(const res::DialogTemplate& dialog, std::string_view name) {
    for (const res::DialogControl& control : dialog.controls) {
        if (control.name == name) return &control;
    }
    return nullptr;
}

TEST(DialogTemplate, FrameOfEachTemplate) {
    struct Case {
        unsigned id;
        std::string_view caption;
        std::uint32_t style;
        int cx, cy;
        std::size_t controls;
    };
    const Case cases[] = {
        {100, "ﾊﾞｰｼﾞｮﾝ情報", res::kModalFrame | res::kCaption | res::kSysMenu, 221, 69, 5},
        {130, "分割", res::kPropertyPage, 221, 132, 1},
        {131, "結合", res::kPropertyPage, 221, 132, 1},
        {138, "分割", res::kPropertyPage, 206, 132, 16},
        {141, "", res::kVisible | res::kModalFrame | res::kCaption, 185, 84, 4},
        {142, "結合", res::kPropertyPage, 206, 132, 4},
        {146, "詳細", res::kPropertyPage, 206, 132, 15},
    };
    // The trace adds the template's id to each failure below, since the checks are the same for
    // all the rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const res::DialogTemplate* dialog = res::FindDialogTemplate(c.id);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->id, c.id);
        EXPECT_EQ(dialog->caption, c.caption);
        EXPECT_EQ(dialog->style, c.style);
        EXPECT_EQ(dialog->cx, c.cx);
        EXPECT_EQ(dialog->cy, c.cy);
        EXPECT_EQ(dialog->controls.size(), c.controls);
        // The font is not a column of the table because all seven templates must share it.
        EXPECT_EQ(dialog->fontName, "ＭＳ Ｐゴシック");
        EXPECT_EQ(dialog->pointSize, 9);
        // Named controls carry their id's name, once per dialog; unnamed ones have id -1.
        std::set<std::string_view> names;
        for (const res::DialogControl& control : dialog->controls) {
            // The two conditions must agree: a control with the static id has no name, and a
            // control with any other id has one. A named static or a nameless button both fail.
            EXPECT_EQ(control.id == IDC_STATIC, control.name.empty()) << control.text;
            if (!control.name.empty()) {
                // insert gives false in second when the name is already in the set, which would
                // mean that FindControl could reach only the first of two controls.
                EXPECT_TRUE(names.insert(control.name).second) << control.name;
            }
        }
    }
    // 128 is a menu and a string elsewhere in the resources, but not a dialog, so the lookup must
    // not find it.
    EXPECT_EQ(res::FindDialogTemplate(128), nullptr);
}

TEST(DialogTemplate, ControlsWithTheirTextsStylesAndPositions) {
    using enum res::ControlClass;
    // One expected control: the template and name used to find it, followed by the values it must
    // have. Position and size are in the template's own units, as stored.
    struct Case {
        unsigned dialog;
        std::string_view name;
        int id;
        res::ControlClass cls;
        std::string_view text;
        std::uint32_t style;
        int x, y, cx, cy;
    };
    const Case cases[] = {
        {100, "IDOK", 1, Button, "OK", res::kDefPushButton | res::kTabStop, 92, 50, 40, 14},
        {130, "IDC_FILELIST", 1000, ListView, "", res::kReport | res::kBorder | res::kTabStop, 5, 5,
         210, 120},
        {131, "IDC_FILETREE", 1015, TreeView, "",
         res::kHasButtons | res::kHasLines | res::kLinesAtRoot | res::kEditLabels | res::kBorder |
             res::kTabStop,
         5, 5, 210, 120},
        {138, "IDC_WRITEDIR", 1007, Edit, "", res::kBorder | res::kTabStop | res::kAutoHScroll, 63,
         5, 97, 14},
        {138, "IDC_SIZE_144M", 1004, Radio, "1.44MB(&4)", res::kAutoRadio, 55, 55, 45, 10},
        {138, "IDC_FREESIZE", 1006, Edit, "",
         res::kBorder | res::kGroup | res::kTabStop | res::kAutoHScroll, 50, 67, 40, 14},
        {138, "IDC_CUTSELECTONLY", 1012, CheckBox, "選択されているﾌｧｲﾙのみ分割する(&O)",
         res::kAutoCheckBox | res::kTabStop, 5, 115, 125, 10},
        {138, "IDC_BROWSE", 1016, Button, "参照(&B)", res::kPushButton | res::kTabStop, 165, 5, 35,
         14},
        {141, "IDCANCEL", 2, Button, "ｷｬﾝｾﾙ", res::kPushButton | res::kTabStop, 67, 62, 50, 14},
        {141, "IDC_PROGRESS", 1013, Progress, "", res::kBorder | res::kClientEdge, 12, 25, 160, 15},
        {141, "IDC_PROGRESS_TEXT", 1014, Static, "", res::kLeft | res::kGroup, 10, 10, 165, 8},
        {142, "IDC_LOGFILESAVE", 1018, CheckBox, "ﾛｸﾞﾌｧｲﾙに変更を保存する(&S)",
         res::kAutoCheckBox | res::kTabStop, 5, 30, 115, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialog) + " " + std::string(c.name));
        const res::DialogControl* control = FindControl(*res::FindDialogTemplate(c.dialog), c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(static_cast<int>(control->id), c.id);
        EXPECT_EQ(control->cls, c.cls);
        EXPECT_EQ(control->text, c.text);
        EXPECT_EQ(control->style, c.style);
        // Comparing the four numbers as one vector makes a failure print the whole rectangle at
        // once.
        EXPECT_EQ(std::vector<int>({control->x, control->y, control->cx, control->cy}),
                  std::vector<int>({c.x, c.y, c.cx, c.cy}));
    }
}

// The radio indexes of the options page follow template order within each group.
TEST(DialogTemplate, CutOptionsRadioGroupsFollowTheGroupStarts) {
    // Rebuilds the groups in a single pass over the template. A new group opens at the first radio
    // after a break, and later radios join the last one. For the sizes this gives 1001, 1003,
    // 1002, 1004, 1005, so IDC_SIZE_144M (1004) has index 3, which its numeric id would not tell.
    std::vector<std::vector<platform::ControlId>> groups;
    bool inRadioGroup = false;
    for (const res::DialogControl& control : res::FindDialogTemplate(IDD_CUTPROPPAGE)->controls) {
        // The group style ends the running group even when the control is itself a radio; that
        // radio then opens the next group below. This has to come before the radio check, or two
        // adjacent groups would merge.
        if (control.style & res::kGroup) inRadioGroup = false;
        // Any other control ends the run too, so radios on either side of a label or an edit field
        // are never counted together.
        if (control.cls != res::ControlClass::Radio) {
            inRadioGroup = false;
            continue;
        }
        if (!inRadioGroup) groups.emplace_back();
        inRadioGroup = true;
        groups.back().push_back(control.id);
    }
    EXPECT_EQ(groups,
              (std::vector<std::vector<platform::ControlId>>{
                  {IDC_SIZE_640K, IDC_SIZE_720K, IDC_SIZE_12M, IDC_SIZE_144M, IDC_SIZE_FREE},
                  {IDC_EXT_000, IDC_EXT_001}}));
}

TEST(DialogTemplate, CutOptionsTabOrder) {
    std::vector<int> ids;
    for (const res::DialogControl& control : res::FindDialogTemplate(IDD_CUTPROPPAGE)->controls) {
        ids.push_back(static_cast<int>(control.id));
    }
    // The order of the template is what counts here, not the position on the page: 1016, the
    // browse button, comes last although it sits in the top row beside edit field 1007. The -1
    // entries are the unnamed labels. Moving a control in the template changes this list and can
    // also change the radio indexes above.
    EXPECT_EQ(ids, (std::vector<int>{-1, 1007, -1, 1001, 1003, 1002, 1004, 1005, 1006, -1, 1010,
                                     1011, 1008, 1009, 1012, 1016}));
}

TEST(DialogTemplate, AboutBoxTexts) {
    const res::DialogTemplate& about = *res::FindDialogTemplate(IDD_ABOUTBOX);
    // This must be an ASSERT, because the lines below index up to controls[4] and would read past
    // the end of a shorter list.
    ASSERT_EQ(about.controls.size(), 5u);
    EXPECT_EQ(about.controls[0].style, res::kIcon);
    // The icon control's text is the number of a resource, kept as a string, and not words to be
    // shown.
    EXPECT_EQ(about.controls[0].text, "128");
    EXPECT_EQ(about.controls[1].text, "Kestrup Version 2.10");
    EXPECT_EQ(about.controls[1].style, res::kCenter | res::kNoPrefix);
    EXPECT_EQ(about.controls[2].text, res::GetVersionInfo().legalCopyright);
    EXPECT_FALSE(about.controls[2].text.empty());
    // The template keeps the placeholder unfilled; a value for %1 has to be put in before the text
    // is shown.
    EXPECT_EQ(about.controls[4].text, "with Qt %1");
    EXPECT_EQ(std::vector<int>({about.controls[4].x, about.controls[4].y, about.controls[4].cx,
                                about.controls[4].cy}),
              std::vector<int>({38, 20, 145, 8}));
}

TEST(VersionInfo, Record) {
    const res::VersionInfo& v = res::GetVersionInfo();
    // The record stores versions as text, with commas and spaces, while the names use "2.10". A
    // new version therefore means changing both forms here and the line in the about box.
    EXPECT_EQ(v.fileVersion, "2, 1, 0, 0");
    EXPECT_EQ(v.productVersion, "2, 1, 0, 0");
    EXPECT_EQ(v.companyName, "Orlenby");
    EXPECT_EQ(v.fileDescription, "Kestrup");
    EXPECT_EQ(v.internalName, "Kestrup 2.10");
    EXPECT_EQ(v.originalFilename, "Kestrup.exe");
    EXPECT_EQ(v.productName, "Kestrup 2.10");
}

}  // namespace
