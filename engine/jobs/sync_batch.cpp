#include "engine/jobs/sync_batch.h"

#include <utility>

#include "platform/file.h"
#include "platform/file_system.h"

bool CSyncBatch::Add(std::uint64_t length) {
    m_nBytes += length;
    ++m_nFiles;
    return Due();
}

bool CSyncBatch::Due() const {
    // As the names are synced otherwise: a batch of 1.44 MB pieces holds some 23, and small
    // pieces do not keep hundreds of descriptors open (a batch grows while the one before it
    // is still being synced).
    constexpr std::uint64_t kBatchBytes = std::uint64_t{32} << 20;
    constexpr std::size_t kBatchFiles = 256;
    return m_nFiles >= kBatchFiles || m_nBytes >= kBatchBytes;
}

void CSyncBatch::Start(std::vector<const platform::File*> files, const std::string& folder,
                       bool bNamesFirst) {
    m_nBytes = 0;
    m_nFiles = 0;
    m_syncing = std::move(files);
    m_nFailed = m_syncing.size();
    auto task = [this, folder, bNamesFirst] {
        if (bNamesFirst) {
            if (const platform::Error error = platform::SyncFolder(folder);
                error != platform::Error::kNone) {
                return error;
            }
        }
        for (std::size_t i = 0; i < m_syncing.size(); ++i) {
            if (const platform::Error error = m_syncing[i]->SyncData();
                error != platform::Error::kNone) {
                m_nFailed = i;
                return error;
            }
        }
        return platform::Error::kNone;
    };
    if (!m_pHelper) m_pHelper = std::make_unique<platform::TaskPool>(1);
    if (m_pHelper->Size() > 0) {
        m_pHelper->Submit(std::move(task));
        return;
    }
    // No thread to be had: synced here, at once.
    const platform::Error error = task();
    m_inline = std::make_pair(error, platform::GetLastError());
}

bool CSyncBatch::Syncing() const {
    return m_inline.has_value() || (m_pHelper && m_pHelper->Pending() > 0);
}

bool CSyncBatch::Done() {
    return m_inline.has_value() || m_pHelper->OldestFinished();
}

platform::Error CSyncBatch::Wait(std::size_t& nFailed, int& nReason) {
    platform::Error error = platform::Error::kNone;
    if (m_inline) {
        error = m_inline->first;
        platform::SetLastError(m_inline->second);
        m_inline.reset();
    } else {
        error = m_pHelper->CollectOldest();
    }
    nReason = platform::GetLastError();
    nFailed = m_nFailed;
    m_syncing.clear();
    return error;
}

void CSyncBatch::Stop() {
    while (m_pHelper && m_pHelper->Pending() > 0) m_pHelper->CollectOldest();
    m_pHelper.reset();
    m_inline.reset();
    m_syncing.clear();
    m_nBytes = 0;
    m_nFiles = 0;
}
