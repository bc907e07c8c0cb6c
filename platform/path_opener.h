#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/file.h"

namespace platform {

// Opens files by path for reading, and tells their sizes, holding the last folder met: a file
// in the same folder as the one before is looked up by its name alone, not its whole path
// again. A join of thousands of small pieces spent a third of its time walking their paths.
class PathOpener {
public:
    Error OpenForRead(const std::string& path, File& file);
    Error GetFileSize(const std::string& path, std::uint64_t& bytes);
    // Lets the folder go: before a question that invites changing the disk, whose folder must
    // not be held, nor stand for the folder of the disk put in.
    void Forget();

private:
    // The folder of path held, and the name within it; false when it cannot be held.
    bool Hold(const std::string& path, std::string& name);

    std::string m_folderPath;
    File m_folder;
};

}  // namespace platform
