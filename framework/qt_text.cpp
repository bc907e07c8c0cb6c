/*
 * Turns UTF-8 bytes and string-table entries into QStrings, passing the length so that the view
 * needs no terminating NUL.
 */
#include "framework/qt_text.h"

#include "res/string_table.h"

namespace framework {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString LoadText(unsigned id) {
    return Utf8(res::LoadString(id));
}

}  // namespace framework
