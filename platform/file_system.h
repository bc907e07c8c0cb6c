#pragma once

#include <string>
#include <vector>

#include "platform/error.h"

// Folder and path services of the operating system.
namespace platform {

Error DeleteFile(const std::string& path);

// Creates one folder level; a missing parent fails (kOther). kAlreadyExists when the name is
// taken, as by an existing folder.
Error CreateDirectory(const std::string& path);

// The names in a folder, "." and ".." left out, in no particular order.
Error ListDirectory(const std::string& path, std::vector<std::string>& names);

// The process's current folder, without a trailing '/' (except for the root); empty if it
// cannot be read.
std::string GetCurrentDirectory();

}  // namespace platform
