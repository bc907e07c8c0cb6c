/*
 * Looks up the keyboard shortcuts of the main frame, matching a key and its modifier bits to a
 * command.
 */
#include "res/accelerator_table.h"

#include "res/resource.h"

namespace res {

// Both tables are static, so the returned reference stays valid. Ctrl+Shift+A has modifiers 0x08 |
// 0x04 = 0x0C, apart from Ctrl+A with 0x08.
const std::vector<Accelerator>& FindAccelerators(unsigned id) {
    static const std::vector<Accelerator> table128 = {
        {'A', FCONTROL, ID_CUT_ADD},
        {'A', FCONTROL | FSHIFT, ID_APPEND_ADD},
        {'C', FCONTROL, ID_CUT},
        {'D', FCONTROL, ID_CUT_DELETE},
        {'D', FCONTROL | FSHIFT, ID_APPEND_DELETE},
        {'N', FCONTROL, ID_APPEND_NEW},
        {'O', FCONTROL, ID_APPEND_OPENLOG},
        {'P', FCONTROL, ID_APPEND},
        {VK_F1, 0, ID_HELP},
        {VK_F1, FSHIFT, ID_CONTEXT_HELP},
        {VK_F2, 0, ID_APPEND_RENAME},
    };
    static const std::vector<Accelerator> none;
    return id == IDR_MAINFRAME ? table128 : none;
}

}  // namespace res
