/*
 * Builds one action per command id in three steps. The ids are gathered from the menus, the tool
 * bars and the accelerators, in that order, and the first label met for an id is kept. Then each
 * id gets its action, with its texts and picture, and last the accelerators add their keys to the
 * actions. From then on a triggered action passes its id to onCommand.
 */
#include "framework/command_actions.h"

#include <QAccessible>
#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QRegularExpression>
#include <QString>
#include <QWidget>
#include <string_view>

#include "framework/menu_item_accessible.h"
#include "framework/qt_text.h"
#include "res/accelerator_table.h"
#include "res/menu_table.h"
#include "res/resource.h"
#include "res/string_table.h"
#include "res/tool_bar_table.h"

namespace {

// Main menus first: their label is the one a command shows wherever the tables agree.
constexpr unsigned kMenus[] = {IDR_MENU_CUT,       IDR_MENU_APPEND,      IDR_POPUP_CUTSEL,
                               IDR_POPUP_CUTNOSEL, IDR_POPUP_APPENDITEM, IDR_POPUP_APPENDNOITEM};
constexpr unsigned kToolBars[] = {IDR_TOOLBAR_CUT, IDR_TOOLBAR_APPEND};

// Goes into submenus depth first. The emplace succeeds only for an id not met before, so a command
// in several menus keeps its first label and enters order once.
void CollectCommands(const std::vector<res::MenuItem>& items,
                     std::map<res::CommandId, std::string_view>& labels,
                     std::vector<res::CommandId>& order) {
    for (const res::MenuItem& item : items) {
        if (!item.items.empty()) {
            CollectCommands(item.items, labels, order);
        } else if (item.id != ID_SEPARATOR && labels.emplace(item.id, item.label).second) {
            order.push_back(item.id);
        }
    }
}

// A tool button's name: the label without its accelerator label, its mnemonic "(&A)" and the
// "..." that a menu item's dialog earns.
QString ButtonName(const QString& label) {
    QString name = CMenuItemAccessible::Name(label);
    // The pattern takes exactly one character between the parentheses, so it finds "(A)" but not
    // "(&A)": the ampersand must be gone by now. "Open(A)..." becomes "Open..." here and "Open"
    // after the next line.
    name.remove(QRegularExpression("\\(.\\)"));
    if (name.endsWith("...")) name.chop(3);
    return name;
}

}  // namespace

CCommandActions::CCommandActions(QWidget* window, std::function<void(res::CommandId)> onCommand,
                                 std::function<void()> onUpdate)
    : m_onCommand(std::move(onCommand)), m_onUpdate(std::move(onUpdate)) {
    std::map<res::CommandId, std::string_view> labels;
    std::vector<res::CommandId> order;
    for (unsigned menuId : kMenus) {
        if (const res::Menu* menu = res::FindMenu(menuId)) {
            CollectCommands(menu->items, labels, order);
        }
    }
    for (unsigned toolBarId : kToolBars) {
        if (const res::ToolBar* toolBar = res::FindToolBar(toolBarId)) {
            for (res::CommandId id : toolBar->buttons) {
                // An id that no menu names enters with an empty label, which makes its text fall
                // back to its tool tip when the action is made.
                if (id != ID_SEPARATOR && labels.emplace(id, std::string_view{}).second) {
                    order.push_back(id);
                }
            }
        }
    }
    // A command reached by a key alone needs an action too, and the at() further down would throw
    // for an accelerator whose command had none.
    for (const res::Accelerator& accelerator : res::FindAccelerators(IDR_MAINFRAME)) {
        if (labels.emplace(accelerator.command, std::string_view{}).second) {
            order.push_back(accelerator.command);
        }
    }

    // Menu items named without their accelerator labels, once for the process.
    [[maybe_unused]] static const bool bFactory =
        (QAccessible::installFactory(&CMenuItemAccessible::Create), true);
    for (res::CommandId id : order) {
        QAction* action = Add(window, id);
        const std::string_view label = labels[id];
        action->setText(framework::Utf8(label.empty() ? res::ToolTipOf(id) : label));
        // What a tool button is named by.
        action->setIconText(ButtonName(action->text()));
    }
    for (const res::Accelerator& accelerator : res::FindAccelerators(IDR_MAINFRAME)) {
        QAction* action = m_actions.at(accelerator.command);
        QList<QKeySequence> keys = action->shortcuts();
        keys.append(KeySequenceOf(accelerator));
        // setShortcuts replaces the whole list, so the new key is appended to a copy of the old
        // one; a command with two accelerators keeps both.
        action->setShortcuts(keys);
    }
}

// The window owns the action as its parent. m_actions holds plain pointers, which are valid only
// as long as the window keeps its actions.
QAction* CCommandActions::Add(QWidget* window, res::CommandId id) {
    auto* action = new QAction(window);
    action->setData(static_cast<unsigned>(id));
    action->setStatusTip(framework::Utf8(res::PromptOf(id)));
    action->setToolTip(framework::Utf8(res::ToolTipOf(id)));
    action->setWhatsThis(framework::Utf8(res::PromptOf(id)));
    const std::string_view image = res::ButtonImage(id);
    if (!image.empty()) action->setIcon(QIcon(framework::Utf8(image)));
    // Menus of this program show no pictures; the pictures are for the tool bars.
    action->setIconVisibleInMenu(false);
    // The lambda holds this object's address, so no action may be triggered once the object is
    // gone.
    QObject::connect(action, &QAction::triggered, action, [this, id] { m_onCommand(id); });
    window->addAction(action);
    m_actions.emplace(id, action);
    return action;
}

QAction* CCommandActions::Find(res::CommandId id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CCommandActions::Update() const {
    m_onUpdate();
}

QKeySequence CCommandActions::KeySequenceOf(const res::Accelerator& accelerator) {
    int key = 0;
    if (accelerator.key >= res::VK_F1 && accelerator.key < res::VK_F1 + 24) {
        // Both sets number the function keys without gaps, so the distance from F1 carries over:
        // F5 is VK_F1 + 4 and becomes Qt::Key_F1 + 4.
        key = Qt::Key_F1 + static_cast<int>(accelerator.key - res::VK_F1);
    } else {
        // Letters and digits are their ASCII codes in both worlds.
        key = static_cast<int>(accelerator.key);
    }
    Qt::KeyboardModifiers modifiers;
    if (accelerator.modifiers & res::FCONTROL) modifiers |= Qt::ControlModifier;
    if (accelerator.modifiers & res::FSHIFT) modifiers |= Qt::ShiftModifier;
    if (accelerator.modifiers & res::FALT) modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}
