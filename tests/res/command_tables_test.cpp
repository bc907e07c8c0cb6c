/*
 * Holds the accelerator and tool bar tables to literal command numbers, so an entry that is
 * renumbered, moved or dropped fails here. The last test follows the tool bar's commands on to
 * their pictures and checks that no two commands share one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "res/accelerator_table.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"

namespace {

using Key = std::tuple<unsigned, unsigned, unsigned>;  // key, modifiers, command

TEST(AcceleratorTable, MainFrameTable) {
    const std::vector<Key> expected = {
        {'A', res::FCONTROL, 32772},
        {'A', res::FCONTROL | res::FSHIFT, 32776},
        {'C', res::FCONTROL, 32778},
        {'D', res::FCONTROL, 32773},
        {'D', res::FCONTROL | res::FSHIFT, 32777},
        {'N', res::FCONTROL, 32783},
        {'O', res::FCONTROL, 32775},
        {'P', res::FCONTROL, 32779},
        {0x70, 0, 57670},
        {0x70, res::FSHIFT, 57669},
        {0x71, 0, 32786},
    };
    // Vectors compare element by element, so the order of the table counts as well as its
    // contents. Ctrl+A and Ctrl+Shift+A share a key and differ only in modifiers and command.
    std::vector<Key> actual;
    for (const res::Accelerator& a : res::FindAccelerators(IDR_MAINFRAME)) {
        actual.emplace_back(a.key, a.modifiers, static_cast<unsigned>(a.command));
    }
    EXPECT_EQ(actual, expected);
    // IDR_MENU_CUT is a valid id, but of a menu. An id without accelerators gives an empty range
    // and no error.
    EXPECT_TRUE(res::FindAccelerators(IDR_MENU_CUT).empty());
    EXPECT_TRUE(res::FindAccelerators(0).empty());
}

// Turns the command type into plain numbers, so that the lists can be compared with literals and
// are readable when a check fails.
std::vector<unsigned> Numbers(const std::vector<res::CommandId>& commands) {
    std::vector<unsigned> numbers;
    for (res::CommandId command : commands) numbers.push_back(static_cast<unsigned>(command));
    return numbers;
}

TEST(ToolBarTable, ButtonOrder) {
    const res::ToolBar* cut = res::FindToolBar(IDR_TOOLBAR_CUT);
    ASSERT_NE(cut, nullptr);
    // The zeros are separators and hold their place in the sequence, so moving a gap fails the
    // test just as moving a button does.
    EXPECT_EQ(Numbers(cut->buttons),
              (std::vector<unsigned>{32772, 32773, 0, 32778, 0, 57664, 57669}));
    const res::ToolBar* join = res::FindToolBar(IDR_TOOLBAR_APPEND);
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(Numbers(join->buttons),
              (std::vector<unsigned>{32783, 32775, 32777, 0, 32779, 0, 57664, 57669}));
    EXPECT_EQ(res::FindToolBar(135), nullptr);
}

TEST(ToolBarTable, EveryButtonHasItsOwnPicture) {
    std::set<std::string> paths;
    for (unsigned toolBar : {IDR_TOOLBAR_CUT, IDR_TOOLBAR_APPEND}) {
        for (res::CommandId command : res::FindToolBar(toolBar)->buttons) {
            if (command == ID_SEPARATOR) continue;
            const std::string path(res::ButtonImage(command));
            EXPECT_TRUE(path.starts_with(":/res/icons/"))
                << static_cast<unsigned>(command) << " " << path;
            // The set drops repeats: 5 buttons on one bar and 6 on the other, less the 2 shared,
            // give 9. If two commands used the same picture, the size would fall to 8.
            paths.insert(path);
        }
    }
    // Nine distinct commands across both bars, the about and help buttons shared.
    EXPECT_EQ(paths.size(), 9u);
    EXPECT_TRUE(res::ButtonImage(ID_SEPARATOR).empty());
    EXPECT_TRUE(res::ButtonImage(ID_OPTIONS).empty());
}

}  // namespace
