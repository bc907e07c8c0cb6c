#pragma once

#include <QPointer>
#include <vector>

#include "res/command_id.h"

class CCommandActions;
class QMenu;
class QPoint;
class QWidget;

// A menu of the resource tables: the drop-downs of a main menu, or a context menu's "root".
// Its items are the window's shared actions; an item whose table label differs from its
// action's text is a stand-in that carries the label and mirrors and triggers the action.
class CMenu {
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // False when no table has id. Each drop-down runs the update handlers before it opens.
    bool LoadMenu(unsigned id, CCommandActions& actions, QWidget* parent);

    const std::vector<QPointer<QMenu>>& DropDowns() const { return m_dropDowns; }
    QMenu* GetSubMenu(int nPos) const;

    // Shows the first drop-down at globalPos and waits for the choice, which is carried out
    // like any command. Returns the chosen id, 0 when the menu was dismissed.
    res::CommandId TrackPopupMenu(const QPoint& globalPos) const;

private:
    std::vector<QPointer<QMenu>> m_dropDowns;
};
