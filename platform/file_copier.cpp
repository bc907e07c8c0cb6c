#include "platform/file_copier.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file.h"
#include "platform/file_clone.h"
#include "platform/termination.h"

namespace platform {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
// Up to this, one copy_file_range a piece: half the calls of a splice through the pipe. Above
// it the pipe moves more at a time than copy_file_range's own (64 KiB here), which is faster.
constexpr std::uint64_t kSmall = std::uint64_t{64} << 10;
// Enough to cover a floppy-sized piece; the kernel's own read-ahead takes over beyond it.
constexpr off_t kReadAhead = off_t{4} << 20;
constexpr std::uint64_t kSmallReadAhead = std::uint64_t{128} << 10;

// The errors of a file or device that does not take part in splice.
bool CannotSplice(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

}  // namespace

FileCopier::~FileCopier() {
    ClosePipe();
}

FileCopier::Failure FileCopier::Append(File& from, File& to, std::uint64_t length, Error& error) {
    error = Error::kNone;
    if (m_bSplice && m_pipe[0] < 0) {
        if (::pipe2(m_pipe, O_CLOEXEC) != 0) {
            m_bSplice = false;
        } else {
            // A pipe as large as one chunk moves it in one go; refused above the system's
            // limit, which only means smaller moves.
            ::fcntl(m_pipe[1], F_SETPIPE_SZ, static_cast<int>(kChunk));
        }
    }
    Failure failure = Failure::kNone;
    const Sharing sharing = Share(from, to, length);
    if (sharing == Sharing::kCloned) {
        // Shared: nothing to copy.
    } else if (sharing == Sharing::kByRange || (length <= kSmall && m_bCopyRange)) {
        failure = CopyRange(from, 0, to, length, error);
    } else {
        failure =
            m_bSplice ? Splice(from, 0, to, length, error) : Buffered(from, 0, to, length, error);
    }
    (sharing != Sharing::kNo ? m_bCloned : m_bCopied) = true;
    // Where the copy left the target, unless it failed (the caller then cuts it back).
    m_nAt += length;
    m_bAtKnown = m_bAtKnown && failure == Failure::kNone;
    // A termination asked for during the last chunk still stops this copy, as one asked for
    // between chunks does: the copy under way is not reported whole.
    if (failure == Failure::kNone && TerminationRequested()) {
        error = Error::kTerminated;
        return Failure::kWrite;
    }
    return failure;
}

FileCopier::Sharing FileCopier::Share(File& from, File& to, std::uint64_t length) {
    File::Id target;
    File::Id piece;
    if (to.GetId(target) != Error::kNone || from.GetId(piece) != Error::kNone) {
        return Sharing::kNo;
    }
    if (!(target == m_target) || m_nCloneBlock == 0) {
        m_target = target;
        m_nCloneBlock = CloneBlockSize(to);
        m_bClone = m_nCloneBlock != 0;
        m_bShares = false;
        m_bAtKnown = false;
    }
    // Blocks are shared within one file system only: whole ones, or the file's last one, which
    // shares only where it ends the target too.
    if (!m_bClone || piece.device != target.device ||
        (length % m_nCloneBlock != 0 && length != from.OpenedSize())) {
        return Sharing::kNo;
    }
    // The target's file system has shared a piece: copy_file_range shares the next at the
    // target's own position, one call a piece. Should the target have been moved behind the
    // copier's back, the guess only picks the way, and the kernel copies what it cannot share.
    // Not a piece that ends in part of a block: btrfs took 2.6 ms for each such call, against
    // 0.3 ms for FICLONERANGE.
    if (m_bShares && m_bAtKnown && m_bCopyRange && length % m_nCloneBlock == 0) {
        return m_nAt % m_nCloneBlock == 0 ? Sharing::kByRange : Sharing::kNo;
    }
    const off_t at = ::lseek(to.Descriptor(), 0, SEEK_CUR);
    if (at < 0) return Sharing::kNo;
    const auto start = static_cast<std::uint64_t>(at);
    m_nAt = start;
    m_bAtKnown = true;
    if (start % m_nCloneBlock != 0) return Sharing::kNo;
    switch (CloneRange(from, 0, length, to, start)) {
        case CloneResult::kCannot:
            // Said once for the target's file system: its later pieces go straight to a copy.
            m_bClone = false;
            return Sharing::kNo;
        case CloneResult::kRefused:
            return Sharing::kNo;
        case CloneResult::kCloned:
            break;
    }
    ::lseek(to.Descriptor(), static_cast<off_t>(start + length), SEEK_SET);
    m_bShares = true;
    return Sharing::kCloned;
}

FileCopier::Failure FileCopier::Splice(File& from, std::uint64_t offset, File& to,
                                       std::uint64_t length, Error& error) {
    auto at = static_cast<loff_t>(offset);
    while (length > 0) {
        // Between chunks, as File::WriteAll does.
        if (TerminationRequested()) {
            error = Error::kTerminated;
            return Failure::kWrite;
        }
        const ssize_t in = ::splice(
            from.Descriptor(), &at, m_pipe[1], nullptr,
            static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk)), SPLICE_F_MOVE);
        if (in == 0) {
            // Shorter than the length it was to have.
            error = ErrorFromErrno(ENODATA);
            return Failure::kRead;
        }
        if (in < 0) {
            if (errno == EINTR) continue;
            if (CannotSplice(errno)) {
                m_bSplice = false;
                return Buffered(from, static_cast<std::uint64_t>(at), to, length, error);
            }
            error = ErrorFromErrno(errno);
            return Failure::kRead;
        }
        auto left = static_cast<std::size_t>(in);
        length -= left;
        while (left > 0) {
            const ssize_t out =
                ::splice(m_pipe[0], nullptr, to.Descriptor(), nullptr, left, SPLICE_F_MOVE);
            if (out < 0 && errno == EINTR) continue;
            if (out < 0 && CannotSplice(errno)) {
                m_bSplice = false;
                const Failure failure = DrainPipe(left, to, error);
                return failure != Failure::kNone
                           ? failure
                           : Buffered(from, static_cast<std::uint64_t>(at), to, length, error);
            }
            if (out <= 0) {
                error = out < 0 ? ErrorFromErrno(errno) : Error::kOther;
                // What is left in the pipe belongs to this copy only.
                ClosePipe();
                return Failure::kWrite;
            }
            left -= static_cast<std::size_t>(out);
        }
    }
    return Failure::kNone;
}

FileCopier::Failure FileCopier::CopyRange(File& from, std::uint64_t offset, File& to,
                                          std::uint64_t length, Error& error) {
    auto at = static_cast<loff_t>(offset);
    while (length > 0) {
        const ssize_t n = ::copy_file_range(from.Descriptor(), &at, to.Descriptor(), nullptr,
                                            static_cast<std::size_t>(length), 0);
        if (n == 0) {
            error = ErrorFromErrno(ENODATA);
            return Failure::kRead;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            // Nothing was copied: the other ways take it from where it stands.
            if (CannotSplice(errno) || errno == EXDEV || errno == EBADF) {
                m_bCopyRange = false;
                const auto left = static_cast<std::uint64_t>(at);
                return m_bSplice ? Splice(from, left, to, length, error)
                                 : Buffered(from, left, to, length, error);
            }
            // Which of the two failed the call does not say: as a splice into to would.
            error = ErrorFromErrno(errno);
            return errno == EIO ? Failure::kRead : Failure::kWrite;
        }
        length -= static_cast<std::uint64_t>(n);
    }
    return Failure::kNone;
}

FileCopier::Failure FileCopier::DrainPipe(std::size_t size, File& to, Error& error) {
    while (size > 0) {
        const ssize_t n = ::read(m_pipe[0], Buffer(), size < kChunk ? size : kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = Error::kOther;
            break;
        }
        size -= static_cast<std::size_t>(n);
        error = to.WriteAll(Buffer(), static_cast<std::size_t>(n));
        if (error != Error::kNone) break;
    }
    ClosePipe();
    return error == Error::kNone ? Failure::kNone : Failure::kWrite;
}

FileCopier::Failure FileCopier::Buffered(File& from, std::uint64_t offset, File& to,
                                         std::uint64_t length, Error& error) {
    while (length > 0) {
        std::size_t read = 0;
        error =
            from.ReadAt(Buffer(), static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk)),
                        offset, read);
        if (error != Error::kNone) return Failure::kRead;
        if (read == 0) {
            // Shorter than the length it was to have.
            error = ErrorFromErrno(ENODATA);
            return Failure::kRead;
        }
        length -= read;
        offset += read;
        error = to.WriteAll(Buffer(), read);
        if (error != Error::kNone) return Failure::kWrite;
    }
    return Failure::kNone;
}

void FileCopier::ReadAhead(const File& file) const {
    // What the kernel's first read-ahead takes in one go (128 KiB) gains little from the hint,
    // and a join of thousands of small pieces paid a call for each.
    if ((m_bCloned && !m_bCopied) || !file.IsRegularFile() || file.OpenedSize() <= kSmallReadAhead)
        return;
    ::posix_fadvise(file.Descriptor(), 0, kReadAhead, POSIX_FADV_WILLNEED);
}

std::byte* FileCopier::Buffer() {
    if (!m_buffer) m_buffer = std::make_unique<std::byte[]>(kChunk);
    return m_buffer.get();
}

void FileCopier::ClosePipe() {
    for (int& fd : m_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace platform
