#pragma once

#include <QIcon>

class QMimeType;

namespace controls {

// The icon theme's picture of a file type, or iconDefault for the catch-all type and for a
// type the theme has no picture of.
QIcon FileTypeIcon(const QMimeType& mime, const QIcon& iconDefault);

}  // namespace controls
