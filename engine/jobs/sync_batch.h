#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/task_pool.h"

namespace platform {
class File;
}

// Brings whole pieces to the disk in batches on a thread of its own, before they take their
// names. Each fdatasync of a new file commits the file system's journal unless a commit holds it
// already: one piece at a time as each was written, 1.44 MB pieces cost a commit each, and the
// worker that waited for them named no piece meanwhile. Synced once the write-back of a whole
// batch has started, the first fdatasync commits the blocks of all of them and the rest only
// wait for their data, while the worker goes on with the next batch.
class CSyncBatch {
public:
    CSyncBatch() = default;
    CSyncBatch(const CSyncBatch&) = delete;
    CSyncBatch& operator=(const CSyncBatch&) = delete;

    // A whole file of length bytes joins the batch gathered: true once that batch is due.
    bool Add(std::uint64_t length);
    bool Due() const;
    // Hands the gathered batch to the helper thread: folder's names first where bNamesFirst
    // (the names given since it was last synced), then each file's data, in order. The files
    // stay open and in place until Wait returns.
    void Start(std::vector<const platform::File*> files, const std::string& folder,
               bool bNamesFirst);
    bool Syncing() const;
    // Whether the batch handed over is done. Only while Syncing().
    bool Done();
    // Waits for the batch handed over: kNone, or the error of the first file whose data did not
    // reach the disk (its index in nFailed) or of the folder (nFailed the batch's size), with
    // the system's reason. Only while Syncing().
    platform::Error Wait(std::size_t& nFailed, int& nReason);
    // Waits for the helper, if any, and ends it: the run is over.
    void Stop();

private:
    std::uint64_t m_nBytes = 0;
    std::size_t m_nFiles = 0;
    // Made once a run first needs it.
    std::unique_ptr<platform::TaskPool> m_pHelper;
    // The result of a batch synced on the caller's thread, where no helper could be had.
    std::optional<std::pair<platform::Error, int>> m_inline;
    std::vector<const platform::File*> m_syncing;
    // Written by the helper's task, read once it is collected.
    std::size_t m_nFailed = 0;
};
