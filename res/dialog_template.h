#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control_id.h"

namespace res {

// Control and dialog style flags of the templates, our own bits.
enum DialogStyle : std::uint32_t {
    kGroup = 1u << 0,  // starts a group (radio groups, tab groups)
    kTabStop = 1u << 1,
    kBorder = 1u << 2,
    kAutoHScroll = 1u << 3,
    kDefPushButton = 1u << 4,
    kLeft = 1u << 5,
    kCenter = 1u << 6,
    kNoPrefix = 1u << 7,     // a static whose "&" is shown, not a mnemonic
    kIcon = 1u << 8,         // a static that shows an icon; text is the icon id as digits
    kClientEdge = 1u << 9,   // sunken client edge
    kReport = 1u << 10,      // list view: report view
    kHasButtons = 1u << 11,  // tree view
    kHasLines = 1u << 12,
    kLinesAtRoot = 1u << 13,
    kEditLabels = 1u << 14,
    kAutoRadio = 1u << 15,
    kAutoCheckBox = 1u << 16,
    kPushButton = 1u << 17,
    // dialog styles
    kCaption = 1u << 20,
    kSysMenu = 1u << 21,
    kModalFrame = 1u << 22,
    kPropertyPage = 1u << 23,
    kVisible = 1u << 24,
};

enum class ControlClass {
    Static,
    GroupBox,
    Edit,
    Button,
    Radio,
    CheckBox,
    ListView,
    TreeView,
    Progress
};

struct DialogControl {
    platform::ControlId id{-1};  // IDC_STATIC (-1) for controls the program never addresses
    std::string_view name;       // the id's name ("IDC_FREESIZE"); empty for -1
    ControlClass cls = ControlClass::Static;
    std::string_view text;
    std::uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
    unsigned id = 0;
    std::string_view caption;
    std::uint32_t style = 0;
    int cx = 0, cy = 0;         // dialog units
    std::string_view fontName;  // "ＭＳ Ｐゴシック"
    int pointSize = 9;
    std::vector<DialogControl> controls;  // template order = tab order
};

// Templates IDD_ABOUTBOX, IDD_CUTPAGE, IDD_APPENDPAGE, IDD_CUTPROPPAGE, IDD_PROGRESS,
// IDD_APPENDPROPPAGE and IDD_ADVANCEDPROPPAGE; nullptr for any other id.
const DialogTemplate* FindDialogTemplate(unsigned id);

// For the translation (res/translation.h): every caption and control text with its template's
// id, and every one replaced by the translated one, once, before any other thread reads them.
void ForEachDialogText(const std::function<void(unsigned dialogId, std::string_view text)>& visit);
void TranslateDialogTemplates(const std::function<std::string(std::string_view text)>& translate);

}  // namespace res
