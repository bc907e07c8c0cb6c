#include "engine/jobs/join_check.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>
#include <system_error>
#include <utility>

#include "engine/checksums/md5.h"
#include "engine/checksums/sha256.h"

namespace {

// As the checksum pool reads: small enough to stay in the core's cache from the read to the
// hashes.
constexpr std::size_t kChunk = std::size_t{32} << 10;

// The zeros the last slice of a file is padded with, a chunk at a time.
constexpr std::array<unsigned char, kChunk> kZeros{};

}  // namespace

class CJoinCheck::Hashers {
public:
    CMd5 md5;
    CSha256 sha;
    std::array<unsigned char, kChunk> buffer{};
};

CJoinCheck::CJoinCheck(std::function<Sums()> read, unsigned threads) : m_read(std::move(read)) {
    Start(threads);
}

CJoinCheck::~CJoinCheck() {
    {
        std::lock_guard lock(m_mutex);
        m_bClosing = true;
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void CJoinCheck::Start(unsigned threads) {
    // Enough waiting that the copy goes on while the sums are read and no thread runs dry
    // between two copies; few enough open descriptors.
    m_nWaitingLimit = 4 * std::size_t{std::max(2U, threads)};
    try {
        for (unsigned i = 0; i < threads; ++i) {
            {
                std::lock_guard lock(m_mutex);
                ++m_nLive;
            }
            m_threads.emplace_back([this, i] {
                if (i == 0) Read();
                Work(false);
            });
        }
    } catch (const std::system_error&) {
        // Fewer threads; with none, the caller reads the sums and checks each piece as it
        // adds it.
        std::lock_guard lock(m_mutex);
        --m_nLive;
    }
}

void CJoinCheck::Read() {
    try {
        m_sums = m_read();
        if (m_sums.index) {
            // A slice size of 0 says nothing of any byte: such an index checks nothing.
            const CPar2Index& index = *m_sums.index;
            for (std::size_t i = 0; index.m_nSliceSize != 0 && i < index.m_files.size(); ++i) {
                m_byName.emplace(index.m_files[i].name, i);
            }
        } else {
            // The first line of a name counts, as CChecksumFile::Find takes it.
            for (std::size_t i = 0; i < m_sums.lines.size(); ++i) {
                m_byName.emplace(m_sums.lines[i].name, i);
            }
        }
    } catch (const std::bad_alloc&) {
        m_byName.clear();
        m_outOfMemory = true;
    }
    {
        std::lock_guard lock(m_mutex);
        m_bRead = true;
    }
    m_wake.notify_all();
    m_room.notify_all();
}

void CJoinCheck::Add(const Piece& piece, std::string_view name, platform::File file,
                     std::uint64_t offset) {
    m_nPending += piece.length;
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] {
            return m_tasks.size() < m_nWaitingLimit || m_nLive == 0 || m_stop.load();
        });
        if (m_stop.load()) return;
        m_tasks.push_back({piece, std::string(name), std::move(file), offset});
    }
    m_wake.notify_one();
    Work(true);
}

bool CJoinCheck::Wait(CRunProgress& progress) {
    const std::uint64_t left = m_nPending.load();
    if (left != 0) {
        progress.BeginPhase(CRunProgress::Phase::kChecking, left);
        m_progress = &progress;
    }
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] {
            return (m_bRead && m_tasks.empty() && m_nBusy == 0) || m_nLive == 0 || m_stop.load();
        });
    }
    // Threads that found no memory to hash with leave their part to this one.
    Work(true);
    m_progress = nullptr;
    if (m_outOfMemory.load()) throw std::bad_alloc();
    return !m_stop.load();
}

std::vector<CJoinCheck::Piece> CJoinCheck::TakeDamaged() {
    std::lock_guard lock(m_mutex);
    std::vector<Piece> damaged = std::move(m_damaged);
    m_damaged.clear();
    std::sort(damaged.begin(), damaged.end(),
              [](const Piece& a, const Piece& b) { return a.index < b.index; });
    return damaged;
}

void CJoinCheck::Work(bool caller) {
    // The caller checks only what no thread is left to check.
    if (caller) {
        std::unique_lock lock(m_mutex);
        if (m_nLive != 0) return;
        if (!m_bRead) {
            lock.unlock();
            Read();
        }
    }
    try {
        Hashers hashers;
        Task task;
        while (Take(task, caller)) {
            const bool good = Matches(task, hashers);
            task.file.Close();
            Done(task.piece, good);
        }
    } catch (const std::bad_alloc&) {
        if (caller) throw;
        // This thread's part goes to the others, or to the caller.
    }
    if (caller) return;
    {
        std::lock_guard lock(m_mutex);
        --m_nLive;
    }
    m_room.notify_all();
}

bool CJoinCheck::Take(Task& task, bool caller) {
    std::unique_lock lock(m_mutex);
    if (!caller) {
        m_wake.wait(lock, [this] { return m_bClosing || (m_bRead && !m_tasks.empty()); });
    }
    if (m_stop.load() || m_tasks.empty()) return false;
    task = std::move(m_tasks.front());
    m_tasks.pop_front();
    ++m_nBusy;
    return true;
}

void CJoinCheck::Done(const Piece& piece, bool good) {
    {
        std::lock_guard lock(m_mutex);
        --m_nBusy;
        if (!good && !m_stop.load()) {
            try {
                m_damaged.push_back(piece);
            } catch (const std::bad_alloc&) {
                // A piece found wrong and not kept: the check cannot say the others are right.
                m_outOfMemory = true;
            }
        }
    }
    m_room.notify_all();
}

bool CJoinCheck::Matches(const Task& task, Hashers& hashers) {
    const std::uint64_t length = task.piece.length;
    const auto expected = m_byName.find(task.name);
    if (expected == m_byName.end()) {
        Checked(length);
        return true;
    }
    bool good = true;
    std::uint64_t done = 0;
    if (m_sums.index) {
        const CPar2Index::File& file = m_sums.index->m_files[expected->second];
        const std::uint64_t sliceSize = m_sums.index->m_nSliceSize;
        // Every byte in a slice of its own, and no slice more: a shorter or longer piece is
        // not the one the index names.
        good = length == file.length && file.slices.size() == (length + sliceSize - 1) / sliceSize;
        for (std::size_t s = 0; good && s < file.slices.size(); ++s) {
            const std::uint64_t size = std::min(sliceSize, length - done);
            good = SliceMatches(task, done, size, file.slices[s], hashers);
            done += size;
            Checked(size);
        }
    } else {
        good = Read(task, 0, length, hashers, [&](const unsigned char* data, std::size_t size) {
            hashers.sha.Update(data, size);
        });
        // Final also starts the next piece afresh after one that broke off.
        good = hashers.sha.Final() == m_sums.lines[expected->second].digest && good;
        done = length;
        Checked(length);
    }
    // What a piece found wrong early leaves unread is done with too.
    Checked(length - done);
    return good;
}

bool CJoinCheck::SliceMatches(const Task& task, std::uint64_t at, std::uint64_t size,
                              const CPar2Index::Slice& slice, Hashers& hashers) {
    uLong crc = crc32_z(0, nullptr, 0);
    auto feed = [&](const unsigned char* data, std::size_t part) {
        hashers.md5.Update(data, part);
        crc = crc32_z(crc, data, part);
    };
    const bool read = Read(task, at, size, hashers, feed);
    // The last slice of a file is hashed padded with zeros to the slice size.
    for (std::uint64_t pad = m_sums.index->m_nSliceSize - size; read && pad > 0;) {
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(pad, kChunk));
        feed(kZeros.data(), part);
        pad -= part;
    }
    const CPar2Index::Slice found{hashers.md5.Final(), static_cast<std::uint32_t>(crc)};
    return read && found == slice;
}

template <typename Feed>
bool CJoinCheck::Read(const Task& task, std::uint64_t at, std::uint64_t size, Hashers& hashers,
                      Feed feed) {
    for (std::uint64_t done = 0; done < size;) {
        if (m_stop.load()) return false;
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - done));
        std::size_t got = 0;
        if (task.file.ReadAt(hashers.buffer.data(), want, task.offset + at + done, got) !=
                platform::Error::kNone ||
            got == 0) {
            return false;
        }
        feed(hashers.buffer.data(), got);
        done += got;
    }
    return true;
}

void CJoinCheck::Checked(std::uint64_t bytes) {
    if (bytes == 0) return;
    m_nPending -= bytes;
    CRunProgress* progress = m_progress.load();
    if (progress == nullptr) return;
    progress->AddBytes(bytes);
    if (progress->Stopped()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_room.notify_all();
    }
}
