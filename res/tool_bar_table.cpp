/*
 * Holds the button rows of the two tool bars and the picture paths of their commands, both found
 * by a linear search through a few entries. FindToolBar gives the order of the buttons, and each
 * command in it other than ID_SEPARATOR has a path that ButtonImage returns.
 */
#include "res/tool_bar_table.h"

#include <array>

#include "res/resource.h"

namespace res {
namespace {

struct ButtonPicture {
    CommandId command;
    std::string_view path;
};

constexpr std::array kButtonPictures = std::to_array<ButtonPicture>({
    {ID_CUT_ADD, ":/res/icons/cut_add.svg"},
    {ID_CUT_DELETE, ":/res/icons/cut_delete.svg"},
    {ID_CUT, ":/res/icons/cut.svg"},
    {ID_APP_ABOUT, ":/res/icons/app_about.svg"},
    {ID_CONTEXT_HELP, ":/res/icons/context_help.svg"},
    {ID_APPEND_NEW, ":/res/icons/append_new.svg"},
    {ID_APPEND_OPENLOG, ":/res/icons/append_openlog.svg"},
    {ID_APPEND_DELETE, ":/res/icons/append_delete.svg"},
    {ID_APPEND, ":/res/icons/append.svg"},
});

}  // namespace

const ToolBar* FindToolBar(unsigned id) {
    // Static, so the pointer handed out stays valid after the return; the rows are built on the
    // first call.
    static const std::array<ToolBar, 2> toolBars = {{
        {IDR_TOOLBAR_CUT,
         {ID_CUT_ADD, ID_CUT_DELETE, ID_SEPARATOR, ID_CUT, ID_SEPARATOR, ID_APP_ABOUT,
          ID_CONTEXT_HELP}},
        {IDR_TOOLBAR_APPEND,
         {ID_APPEND_NEW, ID_APPEND_OPENLOG, ID_APPEND_DELETE, ID_SEPARATOR, ID_APPEND, ID_SEPARATOR,
          ID_APP_ABOUT, ID_CONTEXT_HELP}},
    }};
    for (const ToolBar& toolBar : toolBars) {
        if (toolBar.id == id) return &toolBar;
    }
    return nullptr;
}

std::string_view ButtonImage(CommandId command) {
    for (const ButtonPicture& picture : kButtonPictures) {
        if (picture.command == command) return picture.path;
    }
    // ID_SEPARATOR ends up here, having no row.
    return {};
}

}  // namespace res
