#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/checksums/checksum_file.h"
#include "engine/recovery/par2_index.h"
#include "engine/recovery/run_progress.h"
#include "platform/file.h"

// Checks the pieces of a join against what their set says of them, on threads of its own while
// the next pieces are copied: each slice's CRC-32 and MD5 by the index of the recovery data,
// or else each piece's SHA-256 by the checksum file. A piece is read through the descriptor it
// was copied from, right after its copy, so from the page cache rather than from the disk a
// second time. A piece that neither names is not checked.
class CJoinCheck {
public:
    struct Piece {
        std::size_t index = 0;  // in the job's list
        std::uint64_t at = 0;   // where it starts in the target
        std::uint64_t length = 0;
    };

    // What the pieces are checked by: an index, or else the lines of a checksum file.
    struct Sums {
        std::optional<CPar2Index> index;
        std::vector<CChecksumFile::Line> lines;
        std::string source;  // the file they were read from; empty when none could be
    };

    // read gives the sums; it runs on a thread of the check's while the first pieces are
    // copied (on the caller's when no thread can be started).
    CJoinCheck(std::function<Sums()> read, unsigned threads);
    // Stops at once, dropping what is not checked.
    ~CJoinCheck();
    CJoinCheck(const CJoinCheck&) = delete;
    CJoinCheck& operator=(const CJoinCheck&) = delete;

    // After Wait: whether the sums are the recovery data's, and the file they were read from.
    bool ByRecoveryData() const { return m_sums.index.has_value(); }
    const std::string& Source() const { return m_sums.source; }

    // piece, of that file name, was copied from file, whose bytes from offset are the piece's.
    // Waits while the threads have as many pieces waiting as they are allowed.
    void Add(const Piece& piece, std::string_view name, platform::File file, std::uint64_t offset);
    // Waits until every piece added is checked, counting the bytes still to check on progress
    // as a phase of its own when there are any; false when progress was stopped first. Throws
    // std::bad_alloc when a piece could not be checked for want of memory.
    bool Wait(CRunProgress& progress);
    // The pieces found wrong since the last call, by their index in the list; a piece that
    // cannot be read is one.
    std::vector<Piece> TakeDamaged();

private:
    struct Task {
        Piece piece;
        std::string name;
        platform::File file;
        std::uint64_t offset = 0;
    };
    class Hashers;

    void Start(unsigned threads);
    // Reads the sums, once, and lets the threads at the pieces.
    void Read();
    // Checks what is waiting; on a thread of its own until the check ends, on the caller's
    // until nothing waits.
    void Work(bool caller);
    bool Take(Task& task, bool caller);
    void Done(const Piece& piece, bool good);
    bool Matches(const Task& task, Hashers& hashers);
    bool SliceMatches(const Task& task, std::uint64_t at, std::uint64_t size,
                      const CPar2Index::Slice& slice, Hashers& hashers);
    // Feeds size bytes of the piece from at to feed, a chunk at a time.
    template <typename Feed>
    bool Read(const Task& task, std::uint64_t at, std::uint64_t size, Hashers& hashers, Feed feed);
    void Checked(std::uint64_t bytes);

    // Written once by Read, before m_bRead is set.
    std::function<Sums()> m_read;
    Sums m_sums;
    // The file name of each file the set names -> its file in the index or its line.
    std::unordered_map<std::string_view, std::size_t> m_byName;
    std::size_t m_nWaitingLimit = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a task or the end for the threads
    std::condition_variable m_room;  // room in the queue, or nothing left, for the caller
    std::deque<Task> m_tasks;
    std::size_t m_nBusy = 0;
    std::size_t m_nLive = 0;  // threads still taking tasks
    bool m_bRead = false;
    bool m_bClosing = false;
    std::vector<Piece> m_damaged;
    std::atomic<bool> m_stop{false};
    // The sums could not be read, or a piece found wrong could not be kept.
    std::atomic<bool> m_outOfMemory{false};
    // The bytes added and not yet checked, and where they are counted once the pieces are all
    // copied.
    std::atomic<std::uint64_t> m_nPending{0};
    std::atomic<CRunProgress*> m_progress{nullptr};
    std::vector<std::thread> m_threads;
};
