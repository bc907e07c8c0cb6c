#pragma once

#include <QList>
#include <functional>
#include <map>

#include "res/command_id.h"

class QAction;
class QKeySequence;
class QWidget;

namespace res {
struct Accelerator;
}

// One QAction per command of the resource tables, shared by the menus, tool bars, context
// menus and accelerators of one window. Texts come from the tables: the menu label (with its
// accelerator label after a tab), the prompt as status tip and What's This text, the part after
// the newline as tool tip.
class CCommandActions {
public:
    // The actions become children of window and are added to it, so that an accelerator stays
    // live whichever menu or tool bar is shown. onCommand receives the id of a triggered
    // action; onUpdate brings every action's state up to date.
    CCommandActions(QWidget* window, std::function<void(res::CommandId)> onCommand,
                    std::function<void()> onUpdate);
    CCommandActions(const CCommandActions&) = delete;
    CCommandActions& operator=(const CCommandActions&) = delete;

    // nullptr for an id that no table names.
    QAction* Find(res::CommandId id) const;
    const std::map<res::CommandId, QAction*>& All() const { return m_actions; }

    // Runs the update handlers of every command.
    void Update() const;

    static QKeySequence KeySequenceOf(const res::Accelerator& accelerator);

private:
    QAction* Add(QWidget* window, res::CommandId id);

    std::map<res::CommandId, QAction*> m_actions;
    std::function<void(res::CommandId)> m_onCommand;
    std::function<void()> m_onUpdate;
};
