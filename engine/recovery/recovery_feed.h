#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/recovery/recovery_creator.h"
#include "engine/recovery/recovery_memory.h"

class CRunProgress;

// The recovery data of a cut, computed while its pieces are written: each piece, once it is
// whole on the disk, is read back and hashed by one of a few threads of the feed's own (from
// the bytes written) and its slices go to the creator's threads. The pieces are planned before the
// first is written; should one not be as planned when it is read, the data is computed again from
// the pieces as they are.
class CRecoveryFeed {
public:
    struct Settings {
        unsigned percent = 0;         // of the input slices
        std::size_t blocks = 0;       // when not 0, in place of percent
        std::uint64_t volumeLimit;    // the size each volume should fit in: a piece's
        std::uint64_t blockSize = 0;  // when not 0, the recovery block size asked for
        unsigned threads = 1;         // the readers and the combiner's stripes together
        // The bytes the recovery blocks may take at once; more are computed in groups, each
        // after the first reading the pieces again.
        std::uint64_t memory = kRecoveryMemory;
        // Each file's data on the disk before its name.
        bool syncBeforeName = false;
    };
    enum class Outcome {
        kDone,
        kStopped,  // the progress said to stop
        kFailed,   // Problem() says why
    };

    // plans[i] and paths[i]: piece i.
    CRecoveryFeed(std::vector<CRecoveryCreator::Planned> plans, std::vector<std::string> paths,
                  const Settings& settings);
    // Stops at once: what is not done is dropped.
    ~CRecoveryFeed();
    CRecoveryFeed(const CRecoveryFeed&) = delete;
    CRecoveryFeed& operator=(const CRecoveryFeed&) = delete;

    // The next piece is whole on the disk at path (pieces come in order).
    void Written(const std::string& path);
    // After every piece: the blocks completed (again from the pieces as they are, should one
    // not be as planned). Begins the phase kFinishing on progress, tells it of the slices
    // combined and of the volumes' blocks that Write writes, and asks it whether to stop,
    // seen within some tens of milliseconds.
    Outcome Finish(CRunProgress& progress);
    // After Finish: the files Write writes for base, base.par2 first.
    std::vector<std::string> Names(const std::string& base) const;
    // After Finish: base.par2 and its volumes, all whole or none.
    Outcome Write(const std::string& base, CRunProgress& progress,
                  std::vector<std::string>& written);
    // After kFailed: the file and the reason.
    const CRecoveryCreator::Problem& Problem() const { return m_problem; }

    std::size_t RecoveryBlocks() const { return m_creator->RecoveryBlocks(); }
    std::size_t SliceCount() const { return m_creator->SliceCount(); }

    // The files beside base named as a cut's recovery data for base may be: base.par2 and
    // every base.volNNN+MM.par2.
    static std::vector<std::string> Beside(const std::string& base);

private:
    void Loop();
    void MakeCreator(const std::vector<CRecoveryCreator::Planned>& plans);
    // Starts the readers of the pieces queued; without any, Finish reads them itself.
    void StartReaders(unsigned readers);
    // Until the readers have read every piece queued, telling progress of the slices combined;
    // false when progress said to stop.
    bool WaitForReaders(CRunProgress& progress);
    // Every piece read again into a creator planned from the pieces as they are.
    Outcome Recompute(CRunProgress& progress);
    Outcome Failed();

    std::vector<std::string> m_paths;
    Settings m_settings;
    std::unique_ptr<CRecoveryCreator> m_creator;
    CRecoveryCreator::Volumes m_volumes;  // as planned for m_creator
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;  // a reader ended
    std::deque<std::size_t> m_queue;
    std::size_t m_nNext = 0;  // the index of the next piece written
    bool m_closed = false;
    bool m_failed = false;  // a piece was not as planned, or could not be read
    unsigned m_nRunning = 0;
    std::vector<std::thread> m_threads;
    CRecoveryCreator::Problem m_problem;
};
