/*
 * Looks a command up from the map the virtual GetMessageMap gives through the base maps; the first
 * row with its id decides, so a derived class's row hides its base's.
 */
#include "framework/cmd_target.h"

#include "framework/cmd_ui.h"

const MessageMap CCmdTarget::messageMap{};

const MessageMap* CCmdTarget::GetMessageMap() const {
    return &messageMap;
}

bool CCmdTarget::OnCmdMsg(res::CommandId id, CCmdUI* pCmdUI) {
    for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const MessageMapEntry& entry : map->entries) {
            if (entry.id != id) continue;
            if (pCmdUI) {
                if (entry.update) {
                    entry.update(*this, *pCmdUI);
                } else {
                    pCmdUI->Enable(entry.command != nullptr);
                }
            } else if (entry.command) {
                entry.command(*this);
            }
            // The row ends the search even when it has no handler to run.
            return true;
        }
    }
    return false;
}
