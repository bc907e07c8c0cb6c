#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"

// Folder and path services of the operating system. A path holding a NUL byte names no file
// (kOther).
namespace platform {

Error DeleteFile(const std::string& path);

// Creates one folder level; a missing parent fails (kOther). kAlreadyExists when the name is
// taken, as by an existing folder.
Error CreateDirectory(const std::string& path);

// The names in a folder, "." and ".." left out, in no particular order.
Error ListDirectory(const std::string& path, std::vector<std::string>& names);

// Puts from in to's place at once, replacing what stood there (a link itself, not what it
// points to).
Error RenameFile(const std::string& from, const std::string& to);

// As RenameFile, but never in the place of anything that stands at to (kAlreadyExists).
Error RenameNoReplace(const std::string& from, const std::string& to);

// Brings the folder at path's entries to its device (fsync of the folder): names created,
// renamed or removed in it stay so after a crash. A file system that cannot sync a folder
// (EINVAL) counts as done.
Error SyncFolder(const std::string& path);

// Whether a sync of path's whole file system (syncfs) brings every file's data and every name
// in it to the device, its cache flushed, as fsync of each would: ext4, XFS and Btrfs. Not FAT
// (no flush of the device's cache) nor FUSE (the call does not reach the server).
bool SyncsWhole(const std::string& path);

// Whether anything stands at path: a file, a folder, a link (even a dangling one), a device.
bool NameTaken(const std::string& path);

// Whether path names a regular file or a symbolic link (of any kind).
bool IsFileOrLink(const std::string& path);

// Whether path names a folder itself (not a link to one).
bool IsFolder(const std::string& path);

// The identity of what stands at path: the link itself when it is a symbolic link.
Error GetLinkId(const std::string& path, File::Id& id);
// The identity of the file path names, links followed.
Error GetFileId(const std::string& path, File::Id& id);

// The size of the file at path (links followed), without opening it.
Error GetFileSize(const std::string& path, std::uint64_t& bytes);

// The bytes an unprivileged user may still write on the file system that holds path.
Error GetFreeSpace(const std::string& path, std::uint64_t& bytes);

// The most bytes one file may hold on the file system that holds the folder path: 4 GiB - 1
// on FAT (also through FUSE, which the mount table tells), else UINT64_MAX (no limit known).
// By the file system's type: a limit of another file system shows as its write's EFBIG.
std::uint64_t GetLargestFileSize(const std::string& path);

// The process's current folder, without a trailing '/' (except for the root); empty if it
// cannot be read.
std::string GetCurrentDirectory();

// An absolute path without "." or ".." parts or doubled separators that names what path names
// (below the current folder when relative): cleaned by its text where that names the same
// file; where a symbolic link stands before a "..", with its folder as the system resolves
// it. A path that names nothing is cleaned by its text; one whose folder cannot be resolved,
// or when the current folder cannot be read, stays as it is.
std::string TidyPath(const std::string& path);

}  // namespace platform
