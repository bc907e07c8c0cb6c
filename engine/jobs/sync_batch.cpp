#include "engine/jobs/sync_batch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/system_info.h"

bool CSyncBatch::Add(std::uint64_t length) {
    if (m_nFiles == 0) m_begun = std::chrono::steady_clock::now();
    m_nBytes += length;
    ++m_nFiles;
    return Due();
}

namespace {
// A batch grows while the one before it is still being synced: small pieces do not keep more
// than some hundreds of descriptors open, nor, under a low limit of open files, more than half
// of what the run leaves of it beside its source, log, lock and the pieces being written.
std::size_t MostFiles() {
    constexpr std::size_t kBatchFiles = 256;
    constexpr std::size_t kBeside = 64;
    const std::size_t limit = platform::GetOpenFileLimit();
    return limit > kBeside + 2 * kBatchFiles
               ? kBatchFiles
               : std::max<std::size_t>((limit - std::min(limit, kBeside)) / 2, 1);
}
}  // namespace

CSyncBatch::CSyncBatch() : m_nMostFiles(MostFiles()) {}

bool CSyncBatch::Due() const {
    // A batch's journal commit waits for the write-back of every file given blocks before it,
    // other programs' too: on a loaded machine batches of 32 MiB of 1.44 MB pieces cost 1.27 x
    // the cut with one syncfs at the end, of 128 MiB 0.97 x. A second bounds how long a slow
    // medium goes without new names, and the progress shown with them.
    constexpr std::uint64_t kBatchBytes = std::uint64_t{256} << 20;
    constexpr auto kBatchTime = std::chrono::seconds(1);
    return m_nFiles >= m_nMostFiles || m_nBytes >= kBatchBytes ||
           (m_nFiles > 0 && std::chrono::steady_clock::now() - m_begun >= kBatchTime);
}

bool CSyncBatch::Full() const {
    // The writers outpace the disk, and a batch's commit waits for all that was written before
    // it: held to one batch, they stood still until the disk had drained, and it then idled
    // until they wrote again (1.25 x the cut with one syncfs at the end against 1.0-1.08 x
    // with 32 MiB batches).
    constexpr std::uint64_t kHoldBytes = std::uint64_t{512} << 20;
    return m_nFiles >= m_nMostFiles || m_nBytes >= kHoldBytes;
}

void CSyncBatch::Start(std::vector<const platform::File*> files, const std::string& folder,
                       bool bNamesFirst) {
    m_nBytes = 0;
    m_nFiles = 0;
    m_syncing = std::move(files);
    m_bFolder = bNamesFirst;
    m_strFolder = folder;
    m_nFailed = m_syncing.size();
    // Mostly waiting for the disk: 8 at once share its commits and flushes (one at a time,
    // a --sync cut of 1.44 MB pieces took 1.3 x as long).
    constexpr unsigned kThreads = 8;
    if (!m_pHelpers) {
        m_pHelpers = std::make_unique<platform::TaskPool>(kThreads);
        m_bWhole = platform::SyncsWhole(folder);
    }
    // Each file's sync waits for a commit and sends a flush of its own: 4 KiB pieces cost
    // 0.6 x as much synced with their file system at once. That also waits for what other
    // programs left unwritten there (on ext4 each file's commit did as well), so only where a
    // batch holds many.
    constexpr std::size_t kWholeFiles = 64;
    m_bAtOnce = m_bWhole && m_syncing.size() >= kWholeFiles;
    if (m_bAtOnce) {
        const platform::File* first = m_syncing.front();
        Submit([first] { return first->SyncFileSystem(); });
        return;
    }
    if (bNamesFirst) Submit([folder] { return platform::SyncFolder(folder); });
    for (const platform::File* file : m_syncing) Submit([file] { return file->SyncData(); });
}

void CSyncBatch::Submit(platform::TaskPool::Task task) {
    if (m_pHelpers->Size() > 0) {
        m_pHelpers->Submit(std::move(task));
        return;
    }
    // No thread to be had: synced here, at once.
    const platform::Error error = task();
    m_inline.emplace_back(error, platform::GetLastError());
}

bool CSyncBatch::Syncing() const {
    return !m_syncing.empty() || m_bFolder;
}

bool CSyncBatch::Done() {
    while (m_nCollected < Tasks() && (!m_inline.empty() || m_pHelpers->OldestFinished())) {
        CollectOne();
    }
    return m_nCollected == Tasks();
}

platform::Error CSyncBatch::Wait(std::size_t& nFailed, int& nReason) {
    while (m_nCollected < Tasks()) CollectOne();
    if (m_bAtOnce && m_firstError != platform::Error::kNone) {
        // The file system's error names no file, and may be another program's: each file, in
        // turn, tells whether it is one of ours.
        m_bAtOnce = false;
        m_firstError = platform::Error::kNone;
        std::size_t task = 0;
        if (m_bFolder) Record(platform::SyncFolder(m_strFolder), task++);
        for (const platform::File* file : m_syncing) Record(file->SyncData(), task++);
    }
    const platform::Error error = m_firstError;
    nFailed = m_nFailed;
    nReason = m_nReason;
    m_syncing.clear();
    m_bFolder = false;
    m_bAtOnce = false;
    m_nCollected = 0;
    m_firstError = platform::Error::kNone;
    return error;
}

std::size_t CSyncBatch::Tasks() const {
    if (m_bAtOnce) return 1;
    return m_syncing.size() + (m_bFolder ? 1 : 0);
}

void CSyncBatch::CollectOne() {
    platform::Error error = platform::Error::kNone;
    if (m_inline.empty()) {
        error = m_pHelpers->CollectOldest();
    } else {
        error = m_inline.front().first;
        platform::SetLastError(m_inline.front().second);
        m_inline.pop_front();
    }
    Record(error, m_nCollected++);
}

void CSyncBatch::Record(platform::Error error, std::size_t task) {
    if (error == platform::Error::kNone || m_firstError != platform::Error::kNone) return;
    m_firstError = error;
    m_nReason = platform::GetLastError();
    // The folder's task comes first.
    m_nFailed = !m_bFolder ? task : task == 0 ? m_syncing.size() : task - 1;
}

void CSyncBatch::Stop() {
    if (Syncing()) {
        std::size_t failed = 0;
        int reason = 0;
        Wait(failed, reason);
    }
    m_pHelpers.reset();
    m_bWhole = false;
    m_nBytes = 0;
    m_nFiles = 0;
}
