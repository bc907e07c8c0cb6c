#include "controls/file_type_icon.h"

#include <QMimeType>

namespace controls {

QIcon FileTypeIcon(const QMimeType& mime, const QIcon& iconDefault) {
    // The catch-all type's theme icon is only the theme's own generic file.
    if (!mime.isValid() || mime.isDefault()) return iconDefault;
    const QIcon icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    return icon.isNull() ? iconDefault : icon;
}

}  // namespace controls
