#pragma once

#include <QString>
#include <string_view>

namespace framework {

// The program's texts are UTF-8 byte strings; Qt's are QStrings.
QString Utf8(std::string_view text);
// String-table entry id as Qt text.
QString LoadText(unsigned id);

}  // namespace framework
