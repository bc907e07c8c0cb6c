#pragma once

namespace platform {

// A control of a dialog (res/resource.h names them IDC_; IDC_STATIC, -1, is every control the
// program never addresses), as the dialog templates, data exchange and the modal window port
// name it. Its own type, so that a string or command id cannot address a control.
enum class ControlId : int {};

}  // namespace platform
