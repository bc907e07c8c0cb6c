#pragma once

#include <functional>
#include <string>

class CArchive;

namespace platform {
class File;
}

namespace engine {

// Writes a log file whole or not at all: fill writes the contents into a store archive on a
// new file of its own in the log's folder, which is brought to the disk and then renamed into
// strPath. Whatever stood at strPath, a symbolic link included, is replaced, and what a link
// pointed to is never written. False, with strPath as it was, when any step fails.
bool StoreLogFile(const std::string& strPath, const std::function<void(CArchive&)>& fill);

// The same for any file: write puts the contents into the new file and tells whether it did.
bool StoreFileWhole(const std::string& strPath, const std::function<bool(platform::File&)>& write);

}  // namespace engine
