#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/checksums/sha256.h"

namespace platform {
class File;
}

// SHA-256 digests computed on threads of its own while a run goes on: each item is a range of
// a file (a piece, or the range of the source it was cut from), hashed by a small pool in any
// order; the whole is a stream of ranges hashed in the order given, by one thread, since its
// digest cannot be split. Ranges are read with pread, so a file that is still being written
// is read as far as it has been handed over. A file that is shorter than its range, or cannot
// be opened, gives no digest.
class CChecksumPool {
public:
    using Digest = CSha256::Digest;

    struct Result {
        std::vector<std::optional<Digest>> items;  // in the order added
        std::optional<Digest> whole;               // nullopt also when nothing was added to it
        // A thread had no memory to hash with: what it would have hashed has no digest.
        bool outOfMemory = false;
    };

    // itemThreads: threads for the items besides the whole's one. Threads that cannot be
    // started leave their work to Finish.
    explicit CChecksumPool(unsigned itemThreads);
    // Stops at once, dropping what is not done.
    ~CChecksumPool();
    CChecksumPool(const CChecksumPool&) = delete;
    CChecksumPool& operator=(const CChecksumPool&) = delete;

    // The index of the new item in Result::items.
    std::size_t AddItem(std::string path, std::uint64_t offset, std::uint64_t length);
    void AddToWhole(std::string path, std::uint64_t offset, std::uint64_t length);
    // The same, read from an open file rather than whatever its name stands for by then: a
    // source renamed over during a cut does not change what is hashed. file must stay open
    // until Finish has returned or the pool is gone.
    std::size_t AddItem(const platform::File& file, std::uint64_t offset, std::uint64_t length);
    void AddToWhole(const platform::File& file, std::uint64_t offset, std::uint64_t length);
    // Waits until everything added is hashed (helping with what is left) and returns it.
    Result Finish();

private:
    struct Range {
        std::string path;
        const platform::File* file = nullptr;  // read in place of path when set
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        std::size_t index = 0;
    };

    std::size_t QueueItem(Range range);
    void QueueWhole(Range range);
    void ItemLoop();
    void WholeLoop();
    // Takes the next range of queue; false once it is empty and closed, or on stop.
    bool Take(std::deque<Range>& queue, Range& range);
    bool HashRange(const Range& range, CSha256& sha, std::vector<char>& buffer) const;
    void Stop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Range> m_items;
    std::deque<Range> m_whole;
    bool m_closed = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_outOfMemory{false};
    Result m_result;  // guarded by m_mutex
    bool m_wholeAdded = false;
    bool m_wholeFailed = false;  // touched by whoever hashes the whole
    CSha256 m_wholeSha;          // likewise
    std::vector<std::thread> m_itemThreads;
    std::thread m_wholeThread;
};
