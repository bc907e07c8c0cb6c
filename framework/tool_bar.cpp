/*
 * Fills a tool bar from a resource table with actions shared with the window; a command that has
 * no action is skipped.
 */
#include "framework/tool_bar.h"

#include "framework/command_actions.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"

CToolBar::CToolBar(QWidget* parent) : QToolBar(parent) {
    // The button pictures are 16 x 15.
    setIconSize(QSize(16, 15));
}

bool CToolBar::LoadToolBar(unsigned id, const CCommandActions& actions) {
    const res::ToolBar* toolBar = res::FindToolBar(id);
    if (!toolBar) return false;
    // Cleared only after the table is found, so an unknown id leaves the present buttons alone.
    clear();
    for (res::CommandId command : toolBar->buttons) {
        if (command == ID_SEPARATOR) {
            addSeparator();
        } else if (QAction* action = actions.Find(command)) {
            addAction(action);
        }
    }
    return true;
}
