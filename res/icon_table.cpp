/*
 * Maps three icon ids to Qt resource paths; the views point at string literals, so callers may
 * keep them.
 */
#include "res/icon_table.h"

#include "res/resource.h"

namespace res {

std::string_view IconImage(unsigned id) {
    switch (id) {
        case IDR_MAINFRAME:
            return ":/res/icons/app.svg";
        case IDI_LOGFILE:
            return ":/res/icons/logfile.svg";
        case IDI_FILE:
            return ":/res/icons/file.svg";
        default:
            return {};
    }
}

}  // namespace res
