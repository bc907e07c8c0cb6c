/*
 * Computes recovery data for pieces while they are still being produced, so that they need not all
 * be read again at the end. Written queues a finished piece, the reader threads running Loop pass
 * it to the creator, and Write waits for them, writes the set and clears away older volumes. If a
 * piece failed or came out of turn, Write drops that work and plans and reads the pieces afresh.
 * m_mutex guards the queue, the flags and the count of pieces while the readers run.
 */
#include "engine/recovery_feed.h"

#include <algorithm>
#include <system_error>

#include "engine/path_rules.h"
#include "platform/file_system.h"

CRecoveryFeed::CRecoveryFeed(std::vector<CRecoveryCreator::Planned> plans,
                             std::vector<std::string> paths, const Settings& settings)
    : m_paths(std::move(paths)), m_settings(settings) {
    // The creator must exist before the first reader starts, as Loop uses it without a check.
    MakeCreator(plans);
    // MD5 takes a core at some 600 MB/s here: a few readers keep up with the writers.
    const unsigned readers = std::clamp(m_settings.threads / 2, 1U, 3U);
    // If starting a later thread fails, those already running stay and do the work.
    try {
        for (unsigned i = 0; i < readers; ++i) m_threads.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {
        // With none, Write reads every piece itself.
    }
}

CRecoveryFeed::~CRecoveryFeed() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        // Pieces still waiting are dropped, but one being read is finished before join returns.
        // After Write there are no threads left to join.
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void CRecoveryFeed::MakeCreator(const std::vector<CRecoveryCreator::Planned>& plans) {
    std::vector<std::uint64_t> lengths;
    for (const CRecoveryCreator::Planned& plan : plans) lengths.push_back(plan.length);
    const std::uint64_t sliceSize =
        CRecoveryCreator::ChooseSliceSize(lengths, m_settings.volumeLimit);
    std::size_t slices = 0;
    for (const std::uint64_t length : lengths) {
        slices += static_cast<std::size_t>((length + sliceSize - 1) / sliceSize);
    }
    // More blocks than slices would rebuild nothing more, and each costs its memory and work.
    const std::size_t blocks = std::min(
        slices, m_settings.blocks != 0 ? m_settings.blocks
                                       : CRecoveryCreator::BlocksFor(slices, m_settings.percent));
    // The old creator is released first, so that the blocks of two are never held at once.
    m_creator.reset();
    m_creator = std::make_unique<CRecoveryCreator>(plans, sliceSize, blocks, m_settings.threads);
}

// Pieces must be reported in the order of m_paths, each under the same spelling. A wrong or
// surplus one only marks the feed as failed, which makes Write start over.
void CRecoveryFeed::Written(const std::string& path) {
    {
        std::lock_guard lock(m_mutex);
        const std::size_t index = m_nNext++;
        if (index < m_paths.size() && m_paths[index] == path) {
            m_queue.push_back(index);
        } else {
            m_failed = true;
        }
    }
    m_wake.notify_all();
}

void CRecoveryFeed::Loop() {
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closed || !m_queue.empty(); });
            // Reached with an empty queue only once the feed is closed, so closing lets the
            // readers empty the queue before they leave.
            if (m_queue.empty()) return;
            index = m_queue.front();
            m_queue.pop_front();
            // After a failure the remaining pieces are taken off unread, since Write will replace
            // this creator anyway.
            if (m_failed) continue;
        }
        // Called without the lock, so that several pieces are read at once and Written is not held
        // up.
        if (!m_creator->AddFile(index, m_paths[index])) {
            std::lock_guard lock(m_mutex);
            m_failed = true;
        }
    }
}

bool CRecoveryFeed::Write(const std::string& base, std::vector<std::string>& written) {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_wake.notify_all();
    // Once the readers are joined, nothing else uses the creator, so it can be replaced below.
    // Clearing the list keeps the destructor from joining them a second time.
    if (!m_threads.empty()) {
        for (std::thread& thread : m_threads) thread.join();
        m_threads.clear();
    } else {
        for (std::size_t i = 0; i < m_paths.size() && !m_failed; ++i) {
            m_failed = !m_creator->AddFile(i, m_paths[i]);
        }
    }
    // The count also catches pieces never reported: with 3 paths and 2 reports, the third was not
    // read and the set would lack it.
    if (m_failed || m_nNext != m_paths.size()) {
        // The pieces are what counts: planned again from them, and read once more.
        std::vector<CRecoveryCreator::Planned> plans(m_paths.size());
        for (std::size_t i = 0; i < m_paths.size(); ++i) {
            const std::string name(engine::FileNamePart(engine::kNativeStyle, m_paths[i]));
            if (!CRecoveryCreator::Plan(m_paths[i], name, plans[i])) return false;
        }
        MakeCreator(plans);
        for (std::size_t i = 0; i < m_paths.size(); ++i) {
            if (!m_creator->AddFile(i, m_paths[i])) return false;
        }
    }
    // One block a volume; the index copied into each when it fits beside the block.
    const std::uint64_t block = m_creator->Index().m_nSliceSize + CRecoveryCreator::kPacketOverhead;
    const std::uint64_t index = m_creator->Index().Packets(CRecoveryCreator::kCreator).size();
    // With a limit of 2000 and slices of 1000, the block takes 1068 bytes, so an index of up to
    // 932 bytes is copied in.
    const bool withIndex = block + index <= m_settings.volumeLimit;
    if (!m_creator->Write(base, 1, withIndex, written)) return false;
    // Done only after the new set is written in full, as the names in written decide what is kept.
    RemoveOtherVolumes(base, written);
    return true;
}

void CRecoveryFeed::RemoveOtherVolumes(const std::string& base,
                                       const std::vector<std::string>& written) {
    // An earlier cut's volumes beside these belong to a set that is gone.
    const std::string folder(engine::FolderPart(engine::kNativeStyle, base));
    const std::string stem(engine::FileNamePart(engine::kNativeStyle, base));
    std::vector<std::string> names;
    if (platform::ListDirectory(folder.empty() ? "." : folder, names) != platform::Error::kNone) {
        return;
    }
    const std::string start = stem + ".vol";
    for (const std::string& name : names) {
        // The 5 is the length of ".par2". Requiring at least one character between start and
        // ending also keeps the length passed to substr below from wrapping around.
        if (name.size() <= start.size() + 5 || name.compare(0, start.size(), start) != 0 ||
            name.compare(name.size() - 5, 5, ".par2") != 0) {
            continue;
        }
        const std::string numbers = name.substr(start.size(), name.size() - start.size() - 5);
        const std::size_t plus = numbers.find('+');
        // Only digits, one plus, digits will do: movie.vol003+01.par2 qualifies, while
        // movie.volume.par2 and movie.vol1+2+3.par2 are left alone.
        const bool volumeName = plus != std::string::npos && plus > 0 &&
                                plus + 1 < numbers.size() &&
                                numbers.find_first_not_of("0123456789+") == std::string::npos &&
                                numbers.find('+', plus + 1) == std::string::npos;
        // Has to be spelled just as Write spelled it from base; otherwise a volume just written
        // would not be found in the list and would be deleted.
        const std::string path = folder + name;
        if (volumeName && std::find(written.begin(), written.end(), path) == written.end()) {
            platform::DeleteFile(path);
        }
    }
}
