#include "res/icons/icon_resources.h"

#include <QtCore/QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE declares the registration function in the enclosing namespace, so it has to
// run at global scope.
static void RegisterIcons() {
    Q_INIT_RESOURCE(icons);
}

namespace res {

void InitIcons() {
    static std::once_flag once;
    std::call_once(once, RegisterIcons);
}

}  // namespace res
