#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"

struct stat;

namespace platform {

// An open file descriptor, closed with the object.
class File {
public:
    // Device and inode: tells whether two paths (links included) name the same file.
    struct Id {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Id&) const = default;
    };
    // What tells a file from itself changed: its identity, size and modification time.
    struct Stamp {
        Id id;
        std::uint64_t size = 0;
        std::int64_t modified = 0;  // nanoseconds since the epoch
        bool operator==(const Stamp&) const = default;
    };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file for reading. Others may still read it. A folder is refused.
    Error OpenForRead(const std::string& path);
    // As OpenForRead, for name in the folder that folder holds (OpenFolder): the folder's path
    // is not walked again.
    Error OpenForReadIn(const File& folder, const std::string& name);
    // Holds the folder at path, only to open files in it by name.
    Error OpenFolder(const std::string& path);
    // Opens path for writing, creating it when missing, without touching its content; existed
    // tells whether it was already there. Links are followed.
    Error OpenAlways(const std::string& path, bool& existed);
    // As OpenAlways, but a symbolic link in path's place is not followed: it counts as
    // existing, and the file stays closed (IsOpen false) so that nothing is written through it.
    Error OpenAlwaysNoFollow(const std::string& path, bool& existed);
    // A descriptor of its own for what the process's descriptor fd has open (standard input or
    // output), which stays open.
    Error Duplicate(int fd);
    // Opens for reading the very file another descriptor has open (not what its name stands
    // for now).
    Error ReopenForRead(const File& file);
    // Creates a new file of its own in the folder of path, named after it, never through a
    // link; temporaryPath is its name, to be renamed into place or deleted.
    Error CreateTemporaryBeside(const std::string& path, std::string& temporaryPath);
    // Creates a file without a name in the folder of path (O_TMPFILE), which vanishes with its
    // last descriptor unless LinkAs names it: whole or absent with one folder operation.
    // EOPNOTSUPP, EISDIR or EINVAL: the file system (or kernel) has no such files.
    Error CreateUnnamedBeside(const std::string& path);
    // Gives the open file the name path, which must be free: kAlreadyExists when taken (never
    // replaced).
    Error LinkAs(const std::string& path) const;
    // As LinkAs, under a new hidden name beside path, as CreateTemporaryBeside names its files.
    Error LinkTemporaryBeside(const std::string& path, std::string& temporaryPath) const;
    // Whether files made by CreateUnnamedBeside in the folder of path can be named there (a
    // name is given and removed to find out).
    static bool CanLinkUnnamedBeside(const std::string& path);
    // For a folder entry named as CreateTemporaryBeside names its files, the name it stands in
    // for (only its start when the entry is as long as a name can be, and cut it short); else
    // nullopt.
    static std::optional<std::string_view> TemporaryFor(std::string_view entry, bool& shortened);

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    Error GetSize(std::uint64_t& size) const;
    // The size it had when it was opened, 0 when that could not be told.
    std::uint64_t OpenedSize() const { return m_nOpenedSize; }
    // Identity and kind are read once, when the file is opened: they cannot change after.
    Error GetId(Id& id) const;
    Error GetStamp(Stamp& stamp) const;
    // False for folders, devices, pipes and sockets, and when it cannot be told.
    bool IsRegularFile() const;
    // A pipe, a FIFO or a socket: read once, as its bytes come.
    bool IsStream() const;
    // Cuts the content to size bytes. Devices and pipes have none to cut, as with O_TRUNC.
    Error Truncate(std::uint64_t size = 0);
    // Moves the position the next write or read starts at; a pipe has none (ESPIPE).
    Error Seek(std::uint64_t offset);
    // Writes every byte, looping over short writes. Stops with kTerminated once a termination
    // has been requested (platform/termination.h).
    Error WriteAll(const void* data, std::size_t size);
    // Reads up to size bytes; read is 0 at the end of the file.
    Error Read(void* buffer, std::size_t size, std::size_t& read);
    // Reads up to size bytes from offset, leaving the file position alone.
    Error ReadAt(void* buffer, std::size_t size, std::uint64_t offset, std::size_t& read) const;
    // As ReadAt, until size bytes are read or the file ends: read is less only at its end.
    Error ReadUpTo(void* buffer, std::size_t size, std::uint64_t offset, std::size_t& read) const;
    // Whether all size bytes were read: at an error the thread's last error is its errno, at
    // the end of the file 0.
    bool ReadExactly(void* buffer, std::size_t size, std::uint64_t offset) const;
    // Where the data of a sparse file go on at or after offset: NextData the start of the
    // next data (UINT64_MAX when only holes follow), NextHole the start of the next hole (the
    // end of the file counts as one). Where the file system cannot tell, the whole file is
    // data. Both move the file position.
    std::uint64_t NextData(std::uint64_t offset);
    std::uint64_t NextHole(std::uint64_t offset);
    // Has the kernel start writing length bytes from offset to the device (0: to the end),
    // without waiting for them. A hint: nothing happens for a device or a pipe.
    void StartWriteBack(std::uint64_t offset, std::uint64_t length) const;
    // Brings the file's data to its device (fdatasync).
    Error SyncData() const;
    // Brings everything written to the file system that holds the file to its device (syncfs).
    Error SyncFileSystem() const;
    void Close();

private:
    // Takes fd as this file's, with what st tells of it (st_mode 0: nothing known).
    void Adopt(int fd, const struct stat& st);

    int m_fd = -1;
    unsigned m_nMode = 0;
    Id m_id;
    std::uint64_t m_nOpenedSize = 0;
};

}  // namespace platform
