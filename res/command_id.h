#pragma once

namespace res {

// A command of the window (res/resource.h names them ID_): a menu item, a tool bar button, an
// accelerator or a status bar pane, routed through the message maps. Its own type, so that a
// string or control id can be neither routed nor enabled.
enum class CommandId : unsigned {};

}  // namespace res
