#pragma once

#include <QString>
#include <string_view>

#include "platform/prompt.h"
#include "res/command_id.h"

namespace framework {

// The program's texts are UTF-8 byte strings; Qt's are QStrings.
QString Utf8(std::string_view text);
// String-table entry id as Qt text; by a command's or an indicator's id, its string.
QString LoadText(platform::StringId id);
QString LoadText(res::CommandId id);
QString LoadText(unsigned resourceId);

}  // namespace framework
