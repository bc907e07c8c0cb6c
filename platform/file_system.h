#pragma once

#include <string>

#include "platform/error.h"

// Folder and path services of the operating system.
namespace platform {

Error DeleteFile(const std::string& path);

// Creates one folder level; a missing parent fails (kOther). kAlreadyExists when the name is
// taken, as by an existing folder.
Error CreateDirectory(const std::string& path);

// The process's current folder, without a trailing '/' (except for the root); empty if it
// cannot be read.
std::string GetCurrentDirectory();

}  // namespace platform
