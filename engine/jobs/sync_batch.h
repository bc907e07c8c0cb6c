#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/task_pool.h"

namespace platform {
class File;
}

// Brings whole pieces to the disk in batches on threads of its own, before they take their
// names. Each fdatasync of a new file commits the file system's journal unless a commit holds
// it already, and one made after that commit flushes the disk's cache on its own: synced one
// by one as each was written, 1.44 MB pieces cost a commit each. Synced once the write-back of
// a whole batch has started, and all at once, the first commit holds the blocks of the whole
// batch and its flush serves the rest, while the worker goes on with the next batch.
class CSyncBatch {
public:
    CSyncBatch();
    CSyncBatch(const CSyncBatch&) = delete;
    CSyncBatch& operator=(const CSyncBatch&) = delete;

    // A whole file of length bytes joins the batch gathered: true once that batch is due.
    bool Add(std::uint64_t length);
    bool Due() const;
    // Whether the batch gathered while another is synced has grown as large as it may: the
    // caller then waits for the one synced.
    bool Full() const;
    // Hands the gathered batch to the helpers: the folder (for the names given since it was
    // last synced) where bNamesFirst, and each file's data; or, for a batch of many files on a
    // file system that syncs whole (platform::SyncsWhole), all of that file system at once.
    // The files stay open and in place until Wait returns.
    void Start(std::vector<const platform::File*> files, const std::string& folder,
               bool bNamesFirst);
    bool Syncing() const;
    // Whether the batch handed over is done. Only while Syncing().
    bool Done();
    // Waits for the batch handed over: kNone, or the error of the first file whose data did not
    // reach the disk (its index in nFailed) or of the folder or its whole file system (nFailed
    // the batch's size), with the system's reason. Only while Syncing().
    platform::Error Wait(std::size_t& nFailed, int& nReason);
    // Waits for the helpers, if any, and ends them: the run is over.
    void Stop();

private:
    void Submit(platform::TaskPool::Task task);
    std::size_t Tasks() const;
    // Takes the next task's result, keeping the first failure.
    void CollectOne();
    // The result of the batch's task-th task (the folder's first, where it has one).
    void Record(platform::Error error, std::size_t task);

    // The most files a batch holds, by the limit of open files.
    std::size_t m_nMostFiles;
    // The batch gathered, and when its first file came.
    std::uint64_t m_nBytes = 0;
    std::size_t m_nFiles = 0;
    std::chrono::steady_clock::time_point m_begun;
    // Made once a run first needs them.
    std::unique_ptr<platform::TaskPool> m_pHelpers;
    // The results of the tasks run on the caller's thread, where no helper could be had.
    std::deque<std::pair<platform::Error, int>> m_inline;
    // Whether the run's file system syncs whole; found when the helpers are made.
    bool m_bWhole = false;
    // The batch handed over, and whether the folder's task comes before its files' or one sync
    // of the file system stands for them all.
    std::vector<const platform::File*> m_syncing;
    std::string m_strFolder;
    bool m_bFolder = false;
    bool m_bAtOnce = false;
    std::size_t m_nCollected = 0;
    platform::Error m_firstError = platform::Error::kNone;
    std::size_t m_nFailed = 0;
    int m_nReason = 0;
};
