#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/prompt.h"
#include "res/command_id.h"

// The string table: UTF-8 texts by id, exactly as the program shows them.
namespace res {

// The text of id, or an empty view when the table has no such entry.
std::string_view LoadString(platform::StringId id);

// The text of id with every "%1" replaced by arg.
std::string FormatString(platform::StringId id, std::string_view arg);

// The text of id with "%1" replaced by arg1 and "%2" by arg2.
std::string FormatString2(platform::StringId id, std::string_view arg1, std::string_view arg2);

// A command's string (by its command id) holds "prompt\ntool tip"; these give either part (the
// whole text when there is no newline). The frame's (IDR_MAINFRAME) holds the document
// template's parts.
std::string_view ResourceString(unsigned id);
std::string_view PromptOf(CommandId id);
std::string_view ToolTipOf(CommandId id);

// For the translation (res/translation.h): every entry in id order, and every text replaced by
// the translated one, once, before any other thread reads the table.
void ForEachString(const std::function<void(unsigned id, std::string_view text)>& visit);
void TranslateStrings(
    const std::function<std::string(unsigned id, std::string_view text)>& translate);

}  // namespace res
