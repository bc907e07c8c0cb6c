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

#include "engine/recovery_creator.h"

// The recovery data of a cut, computed while its pieces are written: each piece, once it is
// whole on the disk, is read back and hashed by one of a few threads of the feed's own (from
// the bytes written) and its slices go to the creator's threads. The pieces are planned before the
// first is written; should one not be as planned when it is read, the data is computed again from
// the pieces as they are.
class CRecoveryFeed {
public:
    struct Settings {
        unsigned percent = 0;       // of the input slices
        std::size_t blocks = 0;     // when not 0, in place of percent
        std::uint64_t volumeLimit;  // the size each volume should fit in: a piece's
        unsigned threads = 1;
    };

    // plans[i] and paths[i]: piece i.
    CRecoveryFeed(std::vector<CRecoveryCreator::Planned> plans, std::vector<std::string> paths,
                  const Settings& settings);
    ~CRecoveryFeed();
    CRecoveryFeed(const CRecoveryFeed&) = delete;
    CRecoveryFeed& operator=(const CRecoveryFeed&) = delete;

    // The next piece is whole on the disk at path (pieces come in order).
    void Written(const std::string& path);
    // After every piece: base.par2 and its volumes. False when they cannot be made.
    bool Write(const std::string& base, std::vector<std::string>& written);

    std::size_t RecoveryBlocks() const { return m_creator->RecoveryBlocks(); }
    std::size_t SliceCount() const { return m_creator->SliceCount(); }

private:
    void Loop();
    void MakeCreator(const std::vector<CRecoveryCreator::Planned>& plans);
    static void RemoveOtherVolumes(const std::string& base,
                                   const std::vector<std::string>& written);

    std::vector<std::string> m_paths;
    Settings m_settings;
    std::unique_ptr<CRecoveryCreator> m_creator;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::size_t> m_queue;
    std::size_t m_nNext = 0;  // the index of the next piece written
    bool m_closed = false;
    bool m_failed = false;  // a piece was not as planned
    std::vector<std::thread> m_threads;
};
