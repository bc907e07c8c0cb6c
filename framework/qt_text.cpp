/*
 * Turns UTF-8 strings and resource-table entries into QStrings; the LoadText overloads differ in
 * how they look the text up and all convert through Utf8.
 */
#include "framework/qt_text.h"

#include "res/string_table.h"

namespace framework {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString LoadText(platform::StringId id) {
    return Utf8(res::LoadString(id));
}

QString LoadText(res::CommandId id) {
    return Utf8(res::ResourceString(static_cast<unsigned>(id)));
}

QString LoadText(unsigned resourceId) {
    return Utf8(res::ResourceString(resourceId));
}

}  // namespace framework
