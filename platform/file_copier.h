#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/error.h"
#include "platform/file.h"

namespace platform {

// Appends whole files to another file. Where both are on a file system that shares blocks
// (platform/file_clone.h) and the target's end is at a block's start, by a clone, which copies
// nothing: the first by FICLONERANGE, which tells whether the file system can, the rest by
// copy_file_range, one call each. Else through a pipe with splice, which moves each byte once
// inside the kernel (measured here on cached pieces: 0.6-0.7 x cat, where a read/write loop with
// a 1 MiB buffer is no faster than cat); where a file system or device cannot splice, through
// one reused 1 MiB buffer. Reading, unlike mapping, keeps the kernel's read-ahead.
class FileCopier {
public:
    enum class Failure { kNone, kRead, kWrite };

    FileCopier() = default;
    ~FileCopier();
    FileCopier(const FileCopier&) = delete;
    FileCopier& operator=(const FileCopier&) = delete;

    // Copies the first length bytes of from onto to's position (from's own position is neither
    // used nor moved: a call fewer a piece); a from that ends sooner is a read failure (kOther,
    // ENODATA). A copier serves one target at a time. On a
    // failure error says why (kTerminated once a termination has been requested: the copy stops
    // between chunks); to keeps what reached it. Knowing the length spares the read that would find
    // the end.
    Failure Append(File& from, File& to, std::uint64_t length, Error& error);

    // Has the kernel start reading the first megabytes of a file that will be copied next, so
    // that its reads overlap the copy under way (measured on uncached pieces: 0.8 x cat, where
    // reading each piece only when its turn comes is 1.1 x). A hint: nothing happens for
    // anything but a regular file, nor while every piece so far was shared rather than copied
    // (the next is likely shared too, and its bytes are then never read).
    void ReadAhead(const File& file) const;
    // Whether the pieces it appends may still be shared with the target: false once the target's
    // file system has said it cannot share blocks.
    bool MayClone() const { return m_bClone; }

private:
    enum class Sharing {
        kNo,       // copied
        kCloned,   // shared already, to's position past it
        kByRange,  // to be shared by copy_file_range, which copies what it cannot share
    };
    // Whether and how from's first length bytes are shared at to's position.
    Sharing Share(File& from, File& to, std::uint64_t length);
    // Each copies from's length bytes from offset on.
    Failure CopyRange(File& from, std::uint64_t offset, File& to, std::uint64_t length,
                      Error& error);
    Failure Splice(File& from, std::uint64_t offset, File& to, std::uint64_t length, Error& error);
    Failure Buffered(File& from, std::uint64_t offset, File& to, std::uint64_t length,
                     Error& error);
    // Writes the size bytes the pipe holds through the buffer, when to turned out not to take
    // splice.
    Failure DrainPipe(std::size_t size, File& to, Error& error);
    std::byte* Buffer();
    void ClosePipe();

    int m_pipe[2] = {-1, -1};
    bool m_bSplice = true;
    bool m_bCopyRange = true;
    bool m_bClone = true;
    bool m_bCloned = false;
    bool m_bCopied = false;
    // The target's file system has shared a piece into it.
    bool m_bShares = false;
    // m_nAt is where the copier left the target's position.
    bool m_bAtKnown = false;
    std::uint64_t m_nAt = 0;
    File::Id m_target;
    std::uint64_t m_nCloneBlock = 0;
    std::unique_ptr<std::byte[]> m_buffer;
};

}  // namespace platform
