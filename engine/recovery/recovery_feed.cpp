/*
 * Computes recovery blocks while the files they protect are still being written. Each finished
 * path is queued by Written, and reader threads pass it to the creator, which combines its slices.
 * Finish closes the queue, helps to drain it, and plans and reads everything again when the pieces
 * did not arrive as planned; Write then puts out the volumes already laid out. The queue, the
 * flags and the running count are shared under m_mutex, and the calls go in the order Written for
 * each path, Finish, Write.
 */
#include "engine/recovery/recovery_feed.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "engine/archive/path_rules.h"
#include "engine/recovery/par2_names.h"
#include "engine/recovery/run_progress.h"
#include "platform/error.h"
#include "platform/file_system.h"

namespace {

// How often a wait for the readers tells of the slices combined and looks whether to stop.
constexpr std::chrono::milliseconds kPoll{20};

// The feed's threads, shared: MD5 takes a core at some 600 MB/s here, so a few readers keep up
// with the writers, and the combiner's stripes have the rest (none: the readers combine).
unsigned Readers(unsigned threads) {
    // Half the threads, held between 1 and 3: 1 thread gives 1 reader, 4 give 2, 16 give 3.
    return std::clamp(threads / 2, 1U, 3U);
}

}  // namespace

CRecoveryFeed::CRecoveryFeed(std::vector<CRecoveryCreator::Planned> plans,
                             std::vector<std::string> paths, const Settings& settings)
    : m_paths(std::move(paths)), m_settings(settings) {
    // The creator has to exist before the readers start, because Loop uses it without a lock.
    MakeCreator(plans);
    StartReaders(Readers(m_settings.threads));
}

CRecoveryFeed::~CRecoveryFeed() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        // Loop leaves only when the queue is empty, so pieces left in it would still be taken up.
        m_queue.clear();
    }
    m_wake.notify_all();
    // A reader in the middle of a long piece stops at its next slice.
    m_creator->Stop();
    for (std::thread& thread : m_threads) thread.join();
}

void CRecoveryFeed::StartReaders(unsigned readers) {
    m_threads.reserve(readers);
    for (unsigned i = 0; i < readers; ++i) {
        try {
            {
                std::lock_guard lock(m_mutex);
                // Counted before the thread exists: otherwise it could end and decrement first, or
                // WaitForReaders could see zero while a reader is starting.
                ++m_nRunning;
            }
            m_threads.emplace_back([this] { Loop(); });
        } catch (const std::exception&) {
            // No thread (std::system_error, or std::bad_alloc for its state): those there
            // read every piece, and with none Finish does.
            std::lock_guard lock(m_mutex);
            --m_nRunning;
            break;
        }
    }
}

// Replaces the creator, so no reader may be running: the constructor calls it before starting
// them, Recompute after they are joined.
void CRecoveryFeed::MakeCreator(const std::vector<CRecoveryCreator::Planned>& plans) {
    std::vector<std::uint64_t> lengths;
    for (const CRecoveryCreator::Planned& plan : plans) lengths.push_back(plan.length);
    const std::uint64_t sliceSize =
        CRecoveryCreator::ChooseSliceSize(lengths, m_settings.volumeLimit, m_settings.blockSize);
    std::uint64_t bytes = 0;
    for (const std::uint64_t length : lengths) bytes += length;
    std::size_t slices = 0;
    for (const std::uint64_t length : lengths) {
        // Rounded up per file, as slices don't span files: with slices of 4096, a length of 10000
        // gives 3 and an empty file 0.
        slices += static_cast<std::size_t>((length + sliceSize - 1) / sliceSize);
    }
    // More blocks than slices would rebuild nothing more, and each costs its memory and work.
    const std::size_t blocks = std::min(
        slices, m_settings.blocks != 0 ? m_settings.blocks
                                       : CRecoveryCreator::BlocksFor(slices, m_settings.percent));
    // The old creator goes first, so that the blocks of two are not in memory together.
    m_creator.reset();
    // The combiner gets the threads the readers leave: 8 make 3 readers and 5 for combining. The
    // inner min keeps the unsigned subtraction from wrapping at 0 threads, where Readers still
    // returns 1.
    m_creator = std::make_unique<CRecoveryCreator>(
        plans, sliceSize, blocks,
        m_settings.threads - std::min(Readers(m_settings.threads), m_settings.threads),
        m_settings.memory, Readers(m_settings.threads));
    m_creator->SyncBeforeName(m_settings.syncBeforeName);
    m_volumes = m_creator->PlanVolumes(m_settings.blocks != 0 ? 0 : m_settings.percent, bytes,
                                       m_settings.volumeLimit);
}

void CRecoveryFeed::Written(const std::string& path) {
    {
        std::lock_guard lock(m_mutex);
        // Counts surplus calls too, so Finish can tell both missing and extra pieces by comparing
        // it with the number of paths. The nth call must name the nth path.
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
            // Empty after the wait means closed; a closed queue that still holds pieces is drained
            // first.
            if (m_queue.empty()) break;
            index = m_queue.front();
            m_queue.pop_front();
            // After a failure the remaining pieces are dropped unread, since this creator's result
            // won't be used.
            if (m_failed) continue;
        }
        if (!m_creator->AddFile(index, m_paths[index])) {
            std::lock_guard lock(m_mutex);
            m_failed = true;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        --m_nRunning;
    }
    m_idle.notify_all();
}

// False means stopped only; a failed piece returns true with m_failed set, which callers must
// check. The readers are joined by then, so callers may look at the shared state without the lock.
bool CRecoveryFeed::WaitForReaders(CRunProgress& progress) {
    std::unique_lock lock(m_mutex);
    m_closed = true;
    m_wake.notify_all();
    bool stopped = false;
    while (m_nRunning > 0) {
        // The writing is over: this thread reads too, and combines when the readers wait.
        if (!stopped && !m_failed && !m_queue.empty()) {
            const std::size_t index = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            const bool added = m_creator->AddFile(index, m_paths[index]);
            lock.lock();
            if (!added) m_failed = true;
        } else {
            // The timeout brings the loop round to progress and the stop check even when no reader
            // ends.
            m_idle.wait_for(lock, kPoll);
        }
        // Progress is told without the lock, so that readers can go on taking pieces meanwhile.
        lock.unlock();
        m_creator->Tell(progress);
        if (!stopped && progress.Stopped()) {
            stopped = true;
            m_creator->Stop();
        }
        lock.lock();
        if (stopped) m_queue.clear();
    }
    lock.unlock();
    // A reader counts itself out just before it returns, so it must still be joined; destroying a
    // joinable thread would terminate the program.
    for (std::thread& thread : m_threads) thread.join();
    m_threads.clear();
    if (stopped) return false;
    // Without a reader: each piece here, the stop looked at between them.
    while (!m_queue.empty() && !m_failed) {
        if (progress.Stopped()) {
            m_creator->Stop();
            return false;
        }
        const std::size_t index = m_queue.front();
        m_queue.pop_front();
        m_failed = !m_creator->AddFile(index, m_paths[index]);
    }
    m_queue.clear();
    return true;
}

CRecoveryFeed::Outcome CRecoveryFeed::Finish(CRunProgress& progress) {
    const std::uint64_t sliceSize = m_creator->Index().m_nSliceSize;
    const std::uint64_t block = sliceSize + CRecoveryCreator::kPacketOverhead;
    // The slices combined while the pieces were written are not this phase's work.
    CRunProgress before;
    m_creator->Tell(before);
    // Each group after the first reads every slice again.
    progress.BeginPhase(CRunProgress::Phase::kFinishing,
                        (SliceCount() * m_creator->Groups() - m_creator->SlicesTold()) * sliceSize +
                            RecoveryBlocks() * block);
    if (!WaitForReaders(progress)) return Outcome::kStopped;
    if (m_failed || m_nNext != m_paths.size()) {
        // Reading again helps only where the pieces differed from the plan or came in another
        // order or number; other problems end the work.
        if (m_creator->FirstProblem().kind != CRecoveryCreator::Problem::Kind::kNone &&
            m_creator->FirstProblem().kind != CRecoveryCreator::Problem::Kind::kNotAsPlanned) {
            return Failed();
        }
        return Recompute(progress);
    }
    return m_creator->Finish(progress) ? Outcome::kDone : Failed();
}

CRecoveryFeed::Outcome CRecoveryFeed::Recompute(CRunProgress& progress) {
    // The pieces are what counts: planned again from them, and read once more.
    std::vector<CRecoveryCreator::Planned> plans(m_paths.size());
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        const std::string name(engine::FileNamePart(engine::kNativeStyle, m_paths[i]));
        if (!CRecoveryCreator::Plan(m_paths[i], name, plans[i])) {
            // Fetched at once, before another system call can replace it.
            const int error = platform::GetLastError();
            m_problem = {CRecoveryCreator::Problem::Kind::kUnreadable, m_paths[i], error};
            return Outcome::kFailed;
        }
    }
    MakeCreator(plans);
    // Taken anew, as changed lengths may have led to another slice size.
    const std::uint64_t sliceSize = m_creator->Index().m_nSliceSize;
    progress.BeginPhase(CRunProgress::Phase::kFinishing,
                        SliceCount() * m_creator->Groups() * sliceSize +
                            RecoveryBlocks() * (sliceSize + CRecoveryCreator::kPacketOverhead));
    {
        std::lock_guard lock(m_mutex);
        m_failed = false;
        // Closed from the start: the readers end once these pieces are drained.
        m_closed = true;
        m_queue.clear();
        for (std::size_t i = 0; i < m_paths.size(); ++i) m_queue.push_back(i);
    }
    StartReaders(Readers(m_settings.threads));
    if (!WaitForReaders(progress)) return Outcome::kStopped;
    // A second failure is final, and the creator's Finish is then not called.
    return !m_failed && m_creator->Finish(progress) ? Outcome::kDone : Failed();
}

CRecoveryFeed::Outcome CRecoveryFeed::Failed() {
    m_problem = m_creator->FirstProblem();
    return m_problem.kind == CRecoveryCreator::Problem::Kind::kStopped ? Outcome::kStopped
                                                                       : Outcome::kFailed;
}

std::vector<std::string> CRecoveryFeed::Names(const std::string& base) const {
    std::vector<std::string> names = {base + ".par2"};
    const std::size_t total = RecoveryBlocks();
    // first is the exponent a volume starts at: volumes of 1, 2 and 4 blocks start at 0, 1 and 3.
    for (std::size_t v = 0, first = 0; v < m_volumes.blocks.size();
         first += m_volumes.blocks[v++]) {
        names.push_back(CPar2Names::Volume(base, first, m_volumes.blocks[v], total));
    }
    return names;
}

CRecoveryFeed::Outcome CRecoveryFeed::Write(const std::string& base, CRunProgress& progress,
                                            std::vector<std::string>& written) {
    if (m_creator->Write(base, m_volumes, written, progress)) return Outcome::kDone;
    return Failed();
}

std::vector<std::string> CRecoveryFeed::Beside(const std::string& base) {
    const std::string folder(engine::FolderPart(engine::kNativeStyle, base));
    const std::string stem(engine::FileNamePart(engine::kNativeStyle, base));
    std::vector<std::string> names;
    std::vector<std::string> found;
    if (platform::ListDirectory(folder.empty() ? "." : folder, names) != platform::Error::kNone) {
        return found;
    }
    // Sorted because a directory listing has no dependable order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name == stem + ".par2" || CPar2Names::IsVolumeOf(name, stem))
            found.push_back(folder + name);
    }
    return found;
}
