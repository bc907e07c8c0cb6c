#include "engine/jobs/cut_file.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_file.h"
#include "engine/checksums/checksum_pool.h"
#include "engine/jobs/join_script.h"
#include "engine/recovery/recovery_feed.h"
#include "platform/file_system.h"
#include "platform/prompt.h"
#include "platform/system_info.h"
#include "platform/termination.h"
#include "res/resource.h"
#include "res/string_table.h"

using platform::Error;

CCutFile::CCutFile(std::string strPathName, CutSettings settings)
    : m_settings(std::move(settings)), m_strPathName(std::move(strPathName)) {
    if (!MapFile()) throw CCutFileException();
}

CCutFile::CCutFile(std::string strPathName, platform::File source, CutSettings settings)
    : m_settings(std::move(settings)),
      m_strPathName(std::move(strPathName)),
      m_bStream(true),
      m_stream(std::move(source)) {
    // Its identity only: no name of a piece or side file can be the stream.
    m_stream.GetStamp(m_sourceStamp);
}

bool CCutFile::MapFile() {
    platform::File file;
    const Error error = file.OpenForRead(m_strPathName);
    if (error != Error::kNone) {
        platform::MessageBox(error == Error::kTooManyFiles ? IDP_TOO_MANY_FILES : IDP_CANNOT_OPEN,
                             MB_OK, platform::FailureOf(m_strPathName));
        return false;
    }
    // A pipe or a device has no size to cut by and cannot be mapped: said as such, not as the
    // mapping's ENODEV.
    if (!file.IsRegularFile()) {
        platform::MessageBox(IDP_SOURCE_NOT_A_FILE, MB_OK, m_strPathName,
                             platform::PromptSubject{m_strPathName});
        return false;
    }
    // The mapping outlives the descriptor, which a run opens again.
    const Error mapped =
        file.GetStamp(m_sourceStamp) != Error::kNone ? Error::kOther : m_hFileMap.Map(file);
    if (mapped != Error::kNone) {
        platform::MessageBox(mapped == Error::kOutOfMemory ? IDP_OUT_OF_MEMORY : IDP_MAPPING_FAILED,
                             MB_OK, platform::FailureOf(m_strPathName));
        return false;
    }
    m_nFileSize = m_hFileMap.Size();
    return true;
}

platform::StringId CCutFile::OpenSource(platform::File& file) const {
    const Error error = file.OpenForRead(m_strPathName);
    if (error != Error::kNone) {
        return error == Error::kTooManyFiles ? IDP_TOO_MANY_FILES : IDP_CANNOT_OPEN;
    }
    // Replaced, or changed in place, since it was added: the mapping is of what was there.
    platform::File::Stamp stamp;
    if (file.GetStamp(stamp) != Error::kNone || !(stamp == m_sourceStamp)) {
        file.Close();
        return IDP_SOURCE_CHANGED;
    }
    return platform::kNoString;
}

platform::StringId CCutFile::SourceChange() const {
    // A stream is read once: nothing of it can change under the cut.
    if (m_bStream) return platform::kNoString;
    platform::File::Stamp stamp;
    if (m_source.GetStamp(stamp) != Error::kNone) return IDP_SOURCE_CHANGED_WHILE_CUT;
    if (stamp.size < m_nFileSize) return IDP_SOURCE_SHORTENED;
    return stamp == m_sourceStamp ? platform::kNoString : IDP_SOURCE_CHANGED_WHILE_CUT;
}

bool CCutFile::SourceChanged() const {
    const platform::StringId changed = SourceChange();
    if (changed != platform::kNoString) {
        platform::MessageBox(changed, MB_OK, platform::PromptSubject{m_strPathName});
    }
    return changed != platform::kNoString;
}

bool CCutFile::Cut() {
    // Stays so when no worker can be started: no dialog, nothing written.
    m_runEnd = RunEnd::kFailed;
    m_dlgProgress.SetTotalBytes(m_nFileSize);
    m_dlgProgress.m_bCancelRemovesPiece = m_bStream;
    m_dlgProgress.RunWorker(static_cast<std::int64_t>(m_nFileSize),
                            static_cast<std::int64_t>(CutSize()),
                            res::FormatString(IDS_CUTTING_TEXT, m_strPathName), IDS_CUTTING_CAPTION,
                            [this] { return CutThreadProc(this); });
    return true;
}

std::string CCutFile::GetPieceName(int nNumber) const {
    const engine::OutputPath out =
        engine::CutOutputPath(engine::kNativeStyle,
                              engine::ReplaceExtension(engine::kNativeStyle, m_strPathName,
                                                       engine::PieceExtension(nNumber)),
                              WriteDir());
    // Ignored here: a folder that cannot be made shows when the piece cannot be created.
    if (!out.folder.empty() && out.folder != m_strMadeFolder) {
        platform::CreateDirectory(out.folder);
        m_strMadeFolder = out.folder;
    }
    return out.path;
}

unsigned CCutFile::CutThreadProc(void* pParam) {
    auto* job = static_cast<CCutFile*>(pParam);
    // Out of memory or of threads outside the pieces (which take it as a failed piece) ends
    // the run as any failure does: said, nothing half done left.
    try {
        return job->Run();
    } catch (const std::bad_alloc&) {
        platform::MessageBox(IDP_OUT_OF_MEMORY, MB_OK, platform::PromptSubject{job->m_strPathName});
    } catch (const std::system_error&) {
        platform::MessageBox(IDP_CANNOT_START_THREAD, MB_OK,
                             platform::PromptSubject{job->m_strPathName});
    }
    job->m_flight.clear();
    job->m_carried.clear();
    job->m_syncBatch.Stop();
    job->m_whole.clear();
    job->m_pChecksums = nullptr;
    return job->EndRun(RunEnd::kFailed);
}

unsigned CCutFile::Run() {
    m_earlierSet.Reset();
    m_nNamedPieces = 0;
    m_nNamedBytes = 0;
    // Made afresh by this run, should it have gone since the last one.
    m_strMadeFolder.clear();
    if (const platform::StringId problem = m_bStream ? platform::kNoString : OpenSource(m_source);
        problem != platform::kNoString) {
        // A source changed since it was added failed no call.
        platform::MessageBox(
            problem, MB_OK,
            platform::PromptSubject{m_strPathName,
                                    problem == IDP_SOURCE_CHANGED ? 0 : platform::GetLastError()});
        return EndRun(RunEnd::kFailed);
    }
    if (m_settings.logging && !CanLogNames()) {
        // Found out before any piece exists, not when the log file is due.
        platform::MessageBox(IDP_CANNOT_WRITE_LOG, MB_OK, platform::PromptSubject{m_strPathName});
        return EndRun(RunEnd::kFailed);
    }
    // Known without logging too: an earlier log there names the pieces this run changes.
    const engine::OutputPath log = engine::CutOutputPath(
        engine::kNativeStyle, engine::LogPathOf(engine::kNativeStyle, m_strPathName), WriteDir());
    m_strLogFile = log.path;
    // Decided by where the pieces go, before the first is written.
    m_flush.Decide(
        m_settings.flush,
        std::string(engine::FolderPart(engine::kNativeStyle, GetPieceName(m_settings.extStart))),
        m_settings.media);
    if (!log.folder.empty()) {
        // Without logging made here too, for the lock; a folder that cannot be made then shows
        // when the first piece cannot be created.
        const Error error = platform::CreateDirectory(log.folder);
        if (m_settings.logging && error != Error::kNone && error != Error::kAlreadyExists) {
            platform::MessageBox(IDP_CANNOT_MAKE_FOLDER, MB_OK, platform::FailureOf(log.folder));
            return EndRun(RunEnd::kFailed);
        }
    }
    m_pieceClone.Decide(
        m_source,
        std::string(engine::FolderPart(engine::kNativeStyle, GetPieceName(m_settings.extStart))),
        m_settings.textCutMode ? 0 : CutSize());
    if (!LockSet() || !FitsOutput()) return EndRun(RunEnd::kFailed);

    m_earlierSet.RemoveStaleTemporaries();
    m_bUnnamed = platform::File::CanLinkUnnamedBeside(GetPieceName(m_settings.extStart));

    // Hashed on other cores while the pieces are written: each piece from the range of the
    // source it was cut from, and the whole source from its start, through the descriptor the
    // pieces are cut from, whatever the source's name stands for meanwhile.
    // The worker is one of the run's threads; the writers take theirs first, as the user or
    // Writers() set them (none beside the worker for recovery data), the hashers and the
    // recovery data what is left.
    platform::ThreadBudget budget;
    budget.Take(1, 1);
    const unsigned jobs = Writers();
    budget.Take(jobs > 1 ? jobs : 0, jobs > 1 ? jobs : 0);
    std::optional<CChecksumPool> checksums;
    m_streamSums = {};
    m_streamWhole.reset();
    if (m_settings.checksum && m_bStream) {
        budget.Take(1, 1);
        m_streamWhole.emplace();
    } else if (m_settings.checksum) {
        budget.Take(1, 1);
        checksums.emplace(budget.Take(2));
        checksums->AddToWhole(m_source, 0, m_nFileSize);
    }
    const RunEnd end = CutAndSeal(checksums ? &*checksums : nullptr, jobs, budget);
    // Its threads read through the source's descriptor, which the end of the run closes.
    checksums.reset();
    return EndRun(end);
}

bool CCutFile::LockSet() {
    // Two runs over one set of pieces (two cuts of a source, or of two sources of one name, or
    // a join reading them) would spoil each other's files: the second is told and writes
    // nothing. The set goes by its log's name, which every run over it knows.
    const platform::FileLock::Result locked = m_runLock.Lock(m_strLogFile, false);
    if (locked == platform::FileLock::Result::kBusy) {
        const std::string first = GetPieceName(m_settings.extStart);
        platform::MessageBox(IDP_IN_USE, MB_OK | MB_ICONEXCLAMATION, first,
                             platform::PromptSubject{first});
        return false;
    }
    if (locked == platform::FileLock::Result::kBlocked) {
        // Going on without the lock would let any other run in beside this one.
        const std::string lock = platform::FileLock::PathFor(m_strLogFile);
        platform::MessageBox(IDP_LOCK_BLOCKED, MB_OK | MB_ICONEXCLAMATION, lock,
                             platform::PromptSubject{lock});
        return false;
    }
    return true;
}

bool CCutFile::FitsOutput() const {
    // Pieces larger than the output's file system holds in one file would each fail at its
    // limit, after a disk's worth of bytes: refused before the first.
    if (OutputFileLimit() != 0) {
        const std::string first = GetPieceName(m_settings.extStart);
        const std::string_view part = engine::FolderPart(engine::kNativeStyle, first);
        const std::string folder = part.empty() ? std::string(".") : std::string(part);
        platform::MessageBox(IDP_PIECE_TOO_LARGE, MB_OK | MB_ICONEXCLAMATION, folder,
                             platform::PromptSubject{folder});
        return false;
    }
    return true;
}

RunEnd CCutFile::CutAndSeal(CChecksumPool* checksums, unsigned jobs,
                            platform::ThreadBudget& budget) {
    m_pChecksums = checksums;
    m_seal.Reset();
    m_joinScript.Reset(std::string(engine::FileNamePart(engine::kNativeStyle, m_strPathName)),
                       std::string(engine::FileNamePart(engine::kNativeStyle,
                                                        CChecksumFile::PathFor(m_strLogFile))));
    std::unique_ptr<CRecoveryFeed> recovery;
    if (m_settings.recoveryPercent != 0 || m_settings.recoveryBlocks != 0) {
        // Refused by the front ends: the recovery data is planned from the whole source.
        recovery = m_bStream ? nullptr : PlanRecovery(budget);
        if (!recovery) {
            platform::MessageBox(IDP_WRITE_FAILED, MB_OK);
            m_pChecksums = nullptr;
            return RunEnd::kFailed;
        }
    }
    if (const RunEnd refused = m_seal.SortEarlierRecovery(recovery.get());
        refused != RunEnd::kNone) {
        m_pChecksums = nullptr;
        return refused;
    }
    m_pRecovery = recovery.get();

    RunEnd end = RunEnd::kNone;
    {
        // With one job no thread but this one: it writes each piece itself, as it always has.
        platform::TaskPool writers(jobs > 1 ? jobs : 0);
        try {
            end = m_bStream ? CutStream() : CutPieces(writers);
        } catch (const std::bad_alloc&) {
            // As any failed piece: the writers finish theirs, and the run ends as below.
            platform::MessageBox(IDP_OUT_OF_MEMORY, MB_OK, platform::PromptSubject{m_strPathName});
            end = RunEnd::kFailed;
        }
    }
    // Nothing is in flight by now. What is left never had its turn: the run ended before it.
    for (Piece& piece : m_flight) Discard(piece);
    for (Piece& piece : m_carried) Discard(piece);
    m_syncBatch.Stop();
    for (Piece& piece : m_whole) Discard(piece);
    m_flight.clear();
    m_carried.clear();
    m_whole.clear();
    m_pChecksums = nullptr;
    m_pRecovery = nullptr;
    if (end != RunEnd::kNone) return end;
    return m_seal.Seal(checksums, recovery.get());
}

std::unique_ptr<CRecoveryFeed> CCutFile::PlanRecovery(platform::ThreadBudget& budget) {
    std::vector<CRecoveryCreator::Planned> plans;
    std::vector<std::string> paths;
    std::vector<unsigned char> head(CPar2Index::kHeadSize);
    std::uint64_t offset = 0;
    for (int number = m_settings.extStart; offset < m_nFileSize; ++number) {
        CRecoveryCreator::Planned plan;
        if (!PieceLength(offset, m_nFileSize - offset,
                         static_cast<std::uint64_t>(number - m_settings.extStart), plan.length)) {
            return nullptr;
        }
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(plan.length, head.size()));
        std::size_t got = 0;
        if (m_source.ReadAt(head.data(), size, offset, got) != Error::kNone || got != size) {
            return nullptr;
        }
        plan.md5Head = CMd5::Of(head.data(), size);
        paths.push_back(GetPieceName(number));
        plan.name = std::string(engine::FileNamePart(engine::kNativeStyle, paths.back()));
        plans.push_back(std::move(plan));
        offset += plans.back().length;
    }
    CRecoveryFeed::Settings settings;
    settings.percent = m_settings.recoveryPercent;
    settings.blocks = m_settings.recoveryBlocks;
    settings.blockSize = m_settings.recoveryBlockSize;
    settings.memory = m_settings.recoveryMemory;
    settings.volumeLimit = CutSize();
    settings.syncBeforeName = m_flush.Flushes();
    settings.threads = budget.Take(budget.Left(), 1);
    return std::make_unique<CRecoveryFeed>(std::move(plans), std::move(paths), settings);
}

unsigned CCutFile::Writers() const {
    // A stream's bytes come one after another, to one piece at a time.
    if (m_bStream) return 1;
    if (m_settings.jobs != 0) return m_settings.jobs;
    // The recovery data's hashing and field arithmetic cost many times the copy of the bytes
    // it reads: the worker writes alone and leaves it the other CPUs. 512 MiB at 10 % on 5 CPUs
    // took 1.8 s so, 4.9 s with 4 writers; uncached 2.2 s against 5.1 s; synced alike.
    if (m_settings.recoveryPercent != 0 || m_settings.recoveryBlocks != 0) return 1;
    // Small pieces cost their creation, which one folder serialises, and the hand-over to a
    // writer and back costs more than the write: 16384 pieces of 4 KiB cut in 1.9-2.7 s on
    // the worker alone against 2.3-6.2 s with the pool (loaded machine, alternating runs).
    constexpr std::uint64_t kPoolPieceAtLeast = std::uint64_t{256} << 10;
    const bool small = CutSize() < kPoolPieceAtLeast;
    // Where each piece is synced before its name, the pool hands whole pieces to the sync
    // helpers in batches (alone, the worker syncs each itself). Starting the write-back of a
    // large piece waits for the disk's queue: twice as many writers keep it busy. With 4 KiB
    // pieces on 3 CPUs, 2 writers took 0.88 x the time of 4.
    if (m_flush.Flushes()) return small ? std::max(2U, DefaultJobs()) : 2 * DefaultJobs();
    return small ? 1U : DefaultJobs();
}

unsigned CCutFile::DefaultJobs() {
    // The CPUs the process may use, not those online: under taskset or a container's limit more
    // writers than CPUs only take turns.
    const unsigned cores = platform::GetUsableCpuCount();
    return std::clamp(cores > 1 ? cores - 1 : 1U, 1U, 8U);
}

CCutFile::RunEnd CCutFile::CutPieces(platform::TaskPool& writers) {
    m_flight.clear();
    m_carried.clear();
    m_nBytesInFlight = 0;
    m_nFreeSeen = 0;
    m_nFlightAtFree = 0;
    m_nDispatchedSinceFree = 0;
    m_nReleased = 0;
    // A second piece queued per writer keeps it busy while this thread creates the next.
    const std::size_t queued = 2 * std::size_t{writers.Size()};
    std::uint64_t offset = 0;
    std::uint64_t remaining = m_nFileSize;
    int number = m_settings.extStart;
    for (;;) {
        RunEnd end = Collect(writers, queued > 0 ? queued - 1 : 0);
        if (end == RunEnd::kNone && platform::TerminationRequested()) end = RunEnd::kTerminated;
        // Looked at once per piece: the pieces under way when Cancel is pressed are finished.
        if (end == RunEnd::kNone && m_dlgProgress.IsAborted()) end = RunEnd::kCancelled;
        if (end == RunEnd::kNone && m_carried.empty() && remaining == 0) {
            end = Collect(writers, 0);
            if (end == RunEnd::kNone && m_carried.empty()) return RunEnd::kNone;
            if (end == RunEnd::kNone) continue;
        }
        Piece piece;
        if (end == RunEnd::kNone && !m_carried.empty()) {
            piece = std::move(m_carried.front());
            m_carried.pop_front();
            if (piece.state == Piece::State::kWritten) {
                m_flight.push_back(std::move(piece));
                continue;
            }
        } else if (end == RunEnd::kNone) {
            piece.path = GetPieceName(number);
            piece.offset = offset;
            // Looked at before each piece: a source changing under the cut ends it at once.
            if (const platform::StringId changed = SourceChange(); changed != platform::kNoString) {
                end = Collect(writers, 0);
                if (end == RunEnd::kNone) {
                    platform::MessageBox(changed, MB_OK, platform::PromptSubject{m_strPathName});
                    end = RunEnd::kFailed;
                }
            } else if (!PieceLength(offset, remaining,
                                    static_cast<std::uint64_t>(number - m_settings.extStart),
                                    piece.length)) {
                end = Collect(writers, 0);
                if (end == RunEnd::kNone) {
                    platform::MessageBox(IDP_WRITE_FAILED, MB_OK);
                    end = RunEnd::kFailed;
                }
            }
            offset += piece.length;
            remaining -= piece.length;
            ++number;
        }
        if (end == RunEnd::kNone) end = Dispatch(std::move(piece), writers);
        if (end != RunEnd::kNone) {
            // However the run ends, the pieces in flight are finished first (or removed, when
            // their writers stop for a termination).
            const RunEnd drained = Collect(writers, 0);
            return drained != RunEnd::kNone ? drained : end;
        }
    }
}

CCutFile::RunEnd CCutFile::Dispatch(Piece piece, platform::TaskPool& writers) {
    if (writers.Size() > 0) {
        // Only while the disk holds every piece in flight and this one: near a full disk the
        // pieces go one by one, so a full disk is met by one piece, asked about and retried
        // exactly as by the sequential writer.
        // Read again at least every 64 MiB, for other programs that fill the disk meanwhile.
        // What was in flight when it was read may still take all its bytes; what was handed
        // over since takes all of its own, whether or not it is written by now.
        constexpr std::uint64_t kFreeSpaceInterval = std::uint64_t{64} << 20;
        bool fits = m_nDispatchedSinceFree < kFreeSpaceInterval &&
                    m_nFreeSeen >= m_nFlightAtFree + m_nDispatchedSinceFree + piece.length;
        if (!fits) {
            const std::string folder(engine::FolderPart(engine::kNativeStyle, piece.path));
            m_nDispatchedSinceFree = 0;
            m_nFlightAtFree = m_nBytesInFlight;
            fits = platform::GetFreeSpace(folder.empty() ? "." : folder, m_nFreeSeen) ==
                       Error::kNone &&
                   m_nFreeSeen >= m_nFlightAtFree + piece.length;
            if (!fits) m_nFreeSeen = 0;
        }
        // A name already taken is asked about in piece order, on this thread.
        if (fits && !platform::NameTaken(piece.path) && CreatePiece(piece, false) == Error::kNone) {
            try {
                m_earlierSet.RemoveEarlierLog();
                piece.state = Piece::State::kWriting;
                m_nBytesInFlight += piece.length;
                m_nDispatchedSinceFree += piece.length;
                m_flight.push_back(std::move(piece));
            } catch (const std::bad_alloc&) {
                // Out of memory before the flight holds it: nothing else would remove it.
                Discard(piece);
                throw;
            }
            // The deque keeps its elements in place while others come and go at its ends.
            Piece& queued = m_flight.back();
            writers.Submit([this, &queued] {
                return FillPiece(queued.file, queued.offset, queued.length, false);
            });
            return RunEnd::kNone;
        }
        piece.file.Close();
        // A question is due, or the disk is nearly full: every piece before this one first,
        // so that questions come in piece order. A failure among them carries the pieces
        // after it, which come before this one and before those carried already.
        const std::size_t carried = m_carried.size();
        const RunEnd end = Collect(writers, 0);
        if (end != RunEnd::kNone) return end;
        if (m_carried.size() > carried) {
            m_carried.insert(m_carried.end() - static_cast<std::ptrdiff_t>(carried),
                             std::move(piece));
            return RunEnd::kNone;
        }
    }
    const RunEnd end = WritePiece(piece);
    return end == RunEnd::kNone ? Finished(piece) : end;
}

CCutFile::RunEnd CCutFile::SyncNames() {
    if (std::exchange(m_nNamedPieces, 0) == 0) return RunEnd::kNone;
    m_nNamedBytes = 0;
    if (m_flush.NamesGiven() == Error::kNone) return RunEnd::kNone;
    const std::string folder(engine::FolderPart(engine::kNativeStyle, m_strLogFile));
    platform::MessageBox(IDP_WRITE_FAILED, MB_OK,
                         platform::FailureOf(folder.empty() ? "." : folder));
    return RunEnd::kFailed;
}

CCutFile::RunEnd CCutFile::Collect(platform::TaskPool& writers, std::size_t nLeft) {
    while (!m_flight.empty()) {
        Piece& front = m_flight.front();
        if (front.state == Piece::State::kWriting) {
            if (writers.Pending() <= nLeft && !writers.OldestFinished()) break;
            const Error error = writers.CollectOldest();
            // The writer's reason, before the pieces after it are collected.
            const int reason = platform::GetLastError();
            m_nBytesInFlight -= front.length;
            if (error != Error::kNone) {
                Piece failed = std::move(front);
                m_flight.pop_front();
                // The whole pieces before it take their names before it is asked about.
                RunEnd end = NameWhole(writers, HeldWait::kAll);
                if (end != RunEnd::kNone) {
                    Discard(failed);
                    return end;
                }
                end = HandleFailure(writers, std::move(failed), error, reason);
                if (end != RunEnd::kNone) return end;
                continue;
            }
        }
        if (m_flush.Flushes()) {
            // Its source bytes are no longer needed while it waits for its batch.
            ReleaseSource(front.offset + front.length);
            const bool due = m_syncBatch.Add(front.length);
            front.state = Piece::State::kWritten;
            m_whole.push_back(std::move(front));
            m_flight.pop_front();
            // One batch synced and one gathered at most: a full one waits for the one before,
            // which bounds the descriptors held.
            HeldWait wait = HeldWait::kReady;
            if (due && !m_syncBatch.Syncing()) {
                StartSync();
            } else if (m_syncBatch.Full()) {
                wait = HeldWait::kBatch;
            }
            if (const RunEnd end = NameWhole(writers, wait); end != RunEnd::kNone) return end;
            continue;
        }
        const RunEnd end = Finished(front);
        m_flight.pop_front();
        if (end != RunEnd::kNone) {
            // No piece after one that failed may take its name.
            DiscardFlight(writers);
            return end;
        }
    }
    // Every piece before those left in flight takes its name: a question or the run's end
    // is due.
    return NameWhole(writers, nLeft == 0 ? HeldWait::kAll : HeldWait::kReady);
}

void CCutFile::StartSync() {
    std::vector<const platform::File*> files;
    files.reserve(m_whole.size());
    for (const Piece& piece : m_whole) files.push_back(&piece.file);
    m_nSyncing = files.size();
    const std::string folder(engine::FolderPart(engine::kNativeStyle, m_whole.front().path));
    // The names of the batch before reach the disk before any of this batch is given.
    m_syncBatch.Start(std::move(files), folder.empty() ? "." : folder,
                      std::exchange(m_nNamedPieces, 0) > 0);
    m_nNamedBytes = 0;
}

CCutFile::RunEnd CCutFile::NameWhole(platform::TaskPool& writers, HeldWait wait) {
    const bool bAll = wait == HeldWait::kAll;
    for (;;) {
        if (!m_syncBatch.Syncing()) {
            if (!bAll || m_whole.empty()) break;
            StartSync();
        }
        if (wait == HeldWait::kReady && !m_syncBatch.Done()) return RunEnd::kNone;
        std::size_t failed = 0;
        int reason = 0;
        const Error error = m_syncBatch.Wait(failed, reason);
        const std::size_t batch = std::exchange(m_nSyncing, 0);
        RunEnd end = RunEnd::kNone;
        std::size_t named = 0;
        if (error != Error::kNone && failed == batch) {
            // The folder: the names of the batch before may not be on the disk.
            const std::string folder(
                engine::FolderPart(engine::kNativeStyle, m_whole.front().path));
            platform::MessageBox(IDP_WRITE_FAILED, MB_OK,
                                 platform::PromptSubject{folder.empty() ? "." : folder, reason});
            end = RunEnd::kFailed;
        }
        for (; end == RunEnd::kNone && named < std::min(failed, batch); ++named) {
            end = Finished(m_whole[named]);
        }
        if (end == RunEnd::kNone && error != Error::kNone) {
            // Not retried: its bytes did not reach the disk, which is not to be trusted now,
            // and every piece after it waits for it.
            platform::MessageBox(IDP_WRITE_FAILED, MB_OK,
                                 platform::PromptSubject{m_whole[named].path, reason});
            end = RunEnd::kFailed;
        }
        if (end != RunEnd::kNone) {
            // No piece after one that failed may take its name.
            for (std::size_t i = named; i < m_whole.size(); ++i) Discard(m_whole[i]);
            m_whole.clear();
            DiscardFlight(writers);
            return end;
        }
        m_whole.erase(m_whole.begin(), m_whole.begin() + static_cast<std::ptrdiff_t>(batch));
        if (!bAll) {
            if (m_syncBatch.Due()) StartSync();
            break;
        }
    }
    // Before a question or the files that name the pieces: the last names on the disk too.
    return bAll ? SyncNames() : RunEnd::kNone;
}

void CCutFile::DiscardFlight(platform::TaskPool& writers) {
    for (Piece& piece : m_flight) {
        if (piece.state == Piece::State::kWriting) {
            writers.CollectOldest();
            m_nBytesInFlight -= piece.length;
        }
        Discard(piece);
    }
    m_flight.clear();
}

void CCutFile::Discard(Piece& piece) {
    piece.file.Close();
    if (!piece.temporary.empty()) platform::DeleteFile(piece.temporary);
    piece.temporary.clear();
}

CCutFile::RunEnd CCutFile::HandleFailure(platform::TaskPool& writers, Piece failed, Error error,
                                         int reason) {
    // The pieces written beside it may have taken the room it lacked: they go, and it is
    // written again alone before the disk is called full, as the sequential writer would.
    const bool crowded = error == Error::kDiskFull && !m_flight.empty();
    std::deque<Piece> ahead;
    for (Piece& piece : m_flight) {
        const bool writing = piece.state == Piece::State::kWriting;
        const Error later = writing ? writers.CollectOldest() : Error::kNone;
        if (writing) m_nBytesInFlight -= piece.length;
        if (writing && later == Error::kNone && !crowded) {
            piece.state = Piece::State::kWritten;
        } else if (writing || crowded) {
            // Written again once the failed piece is dealt with.
            Discard(piece);
            piece.state = Piece::State::kNew;
        }
        ahead.push_back(std::move(piece));
    }
    m_flight.clear();
    m_carried.insert(m_carried.begin(), std::make_move_iterator(ahead.begin()),
                     std::make_move_iterator(ahead.end()));
    if (!failed.temporary.empty()) platform::DeleteFile(failed.temporary);
    failed.temporary.clear();
    // No questions once the process is to end.
    if (platform::TerminationRequested()) error = Error::kTerminated;
    if (crowded && error == Error::kDiskFull) {
        failed.file.Close();
        m_nFreeSeen = 0;
    } else if (const RunEnd end = PieceFailed(failed.path, failed.file, error, reason);
               end != RunEnd::kNone) {
        return end;
    }
    const RunEnd end = WritePiece(failed);
    return end == RunEnd::kNone ? Finished(failed) : end;
}

Error CCutFile::CreatePiece(Piece& piece, bool bTaken) {
    piece.temporary.clear();
    // A name taken is replaced by a rename, which a link cannot do.
    if (m_bUnnamed && !bTaken && piece.file.CreateUnnamedBeside(piece.path) == Error::kNone) {
        return Error::kNone;
    }
    return piece.file.CreateTemporaryBeside(piece.path, piece.temporary);
}

Error CCutFile::GiveName(Piece& piece) {
    if (piece.temporary.empty()) {
        const Error linked = piece.file.LinkAs(piece.path);
        if (linked != Error::kAlreadyExists) return linked;
        // Taken since it was looked at: replaced, as a rename would.
        const Error hidden = piece.file.LinkTemporaryBeside(piece.path, piece.temporary);
        if (hidden != Error::kNone) return hidden;
    }
    return platform::RenameFile(piece.temporary, piece.path);
}

CCutFile::RunEnd CCutFile::Finished(Piece& piece) {
    // Whole, and every piece before it is in place: only now may it take its name, so that the
    // names on the disk are always the run's first pieces, each whole.
    if (GiveName(piece) != Error::kNone) {
        const platform::PromptSubject subject{piece.path, platform::GetLastError()};
        Discard(piece);
        platform::MessageBox(IDP_WRITE_FAILED, MB_OK, subject);
        return RunEnd::kFailed;
    }
    piece.temporary.clear();
    m_dlgProgress.AddBytes(piece.length);
    m_dlgProgress.Step();
    if (m_pChecksums != nullptr) m_pChecksums->AddItem(m_source, piece.offset, piece.length);
    if (m_pRecovery != nullptr) m_pRecovery->Written(piece.path);
    if (m_settings.logging || m_settings.checksum) {
        m_PieceList.emplace_back(engine::FileNamePart(engine::kNativeStyle, piece.path));
    }
    if (m_settings.joinScript) {
        m_joinScript.Add(std::string(engine::FileNamePart(engine::kNativeStyle, piece.path)),
                         piece.length);
    }
    // Any piece serves to flush the output's file system.
    if (piece.file.IsOpen()) m_lastPiece = std::move(piece.file);
    ReleaseSource(piece.offset + piece.length);
    // The names reach the disk in batches, each before any name of the next, so that a crash
    // leaves the run's first pieces (and some of the last batch). Each sync of the folder
    // commits the file system's journal: one per piece made a cut of 1.44 MB pieces a third
    // slower than one syncfs at the end (bench/sync-cost.py).
    constexpr std::uint64_t kNamesBatchBytes = std::uint64_t{32} << 20;
    constexpr std::uint64_t kNamesBatchPieces = 256;
    m_nNamedBytes += piece.length;
    ++m_nNamedPieces;
    // Held pieces' names go to the disk before the data of the next batch (StartSync).
    if (piece.state != Piece::State::kWritten &&
        (m_nNamedPieces >= kNamesBatchPieces || m_nNamedBytes >= kNamesBatchBytes)) {
        return SyncNames();
    }
    return RunEnd::kNone;
}

void CCutFile::ReleaseSource(std::uint64_t end) {
    // What short pieces leave mapped in is dropped in batches, each interrupting every writer's
    // core once: the resident size stays some tens of MiB.
    if (!m_bStream && end > m_nReleased &&
        (end - m_nReleased >= (std::uint64_t{32} << 20) || end == m_nFileSize)) {
        m_hFileMap.Release(m_nReleased, end - m_nReleased);
        m_nReleased = end;
    }
}

CCutFile::RunEnd CCutFile::WritePiece(Piece& piece) {
    bool accepted = false;
    for (;;) {
        // The source itself (by name or a hard link) counts as a file that cannot be opened:
        // its name must not be taken from it. So does anything but a file or a link (a folder,
        // a device), which is not the user's to give up for a piece.
        const bool taken = platform::NameTaken(piece.path);
        const bool refused =
            taken && (NamesSource(piece.path) || !platform::IsFileOrLink(piece.path));
        if (refused || CreatePiece(piece, taken) != Error::kNone) {
            // Why, where no call failed: a folder says so as opening it for writing would, and
            // the rest (a pipe, a device, the source) by a message of their own.
            platform::StringId message = IDP_CANNOT_OPEN_WRITE;
            int reason = platform::GetLastError();
            if (refused && platform::IsFolder(piece.path)) {
                reason = EISDIR;
            } else if (refused) {
                message = NamesSource(piece.path) ? IDP_PIECE_IS_SOURCE : IDP_NOT_A_FILE;
                reason = 0;
            }
            const platform::PromptSubject subject{piece.path, reason};
            piece.file.Close();
            // The user may change the disk before Retry.
            FlushPieces(true);
            if (platform::MessageBox(message, MB_RETRYCANCEL | MB_ICONEXCLAMATION, subject) ==
                IDRETRY) {
                continue;
            }
            return RunEnd::kFailed;
        }
        if (taken && !accepted) {
            if (platform::MessageBox(IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION,
                                     platform::PromptSubject{piece.path}) != IDYES) {
                Discard(piece);
                return RunEnd::kRefused;
            }
            accepted = true;
        }
        try {
            m_earlierSet.RemoveEarlierLog();
        } catch (const std::bad_alloc&) {
            Discard(piece);
            throw;
        }
        // Yes gives up the old file: its name goes before the piece is written, so a piece
        // never needs room for two copies (a floppy disk), and whatever a link there points to,
        // or another name of the same file, keeps its bytes.
        if (taken) platform::DeleteFile(piece.path);
        bool readFailed = false;
        const Error error = m_bStream ? FillFromStream(piece, readFailed)
                                      : FillPiece(piece.file, piece.offset, piece.length, true);
        if (error == Error::kNone) return RunEnd::kNone;
        const int reason = platform::GetLastError();
        // A piece is whole under its name or not there at all: a short one would join into a
        // corrupt file.
        if (!piece.temporary.empty()) platform::DeleteFile(piece.temporary);
        piece.temporary.clear();
        if (m_bStream && error != Error::kTerminated) {
            // Its bytes have passed: no Retry could write them again.
            if (m_bStreamCancelled) return RunEnd::kCancelled;
            platform::MessageBox(
                readFailed                  ? IDP_MAPPING_FAILED
                : error == Error::kDiskFull ? IDP_DISK_FULL
                                            : IDP_WRITE_FAILED,
                MB_OK | MB_ICONEXCLAMATION,
                platform::PromptSubject{readFailed ? m_strPathName : piece.path, reason});
            return RunEnd::kFailed;
        }
        const RunEnd end = PieceFailed(piece.path, piece.file, error, reason);
        if (end != RunEnd::kNone) return end;
    }
}

Error CCutFile::FillPiece(platform::File& file, std::uint64_t nOffset, std::uint64_t nLength,
                          bool bSync) const {
    // Shared with the source where its file system can, else written by the kernel from the
    // mapping: past the end of a shortened source the copy fails with EFAULT, where reading it
    // here would raise SIGBUS (and a clone is refused).
    const bool cloned = m_pieceClone.Fill(m_source, nOffset, nLength, file);
    Error error = cloned ? Error::kNone : m_hFileMap.WriteRange(file, nOffset, nLength);
    // A piece under way when termination is asked for is removed, not finished.
    if (error == Error::kNone && platform::TerminationRequested()) error = Error::kTerminated;
    // On its way to the disk while the next pieces are written, so that the flush at the end
    // (or NameWhole's) has little left to wait for.
    if (error == Error::kNone) m_flush.Written(file, 0, nLength);
    if (error == Error::kNone && bSync) error = m_flush.BeforeName(file);
    // The last page of a shortened source still reads, as zeros: its size tells. A clone is
    // refused past the source's end, under the lock that holds off a truncation.
    std::uint64_t sourceSize = 0;
    if (error == Error::kNone && !cloned &&
        (m_source.GetSize(sourceSize) != Error::kNone || sourceSize < nOffset + nLength)) {
        // The source shrank under the cut: no call failed to give a reason.
        platform::SetLastError(0);
        error = Error::kOther;
    }
    return error;
}

CCutFile::RunEnd CCutFile::PieceFailed(const std::string& strPiece, platform::File& file,
                                       Error error, int reason) {
    if (error == Error::kTerminated) return RunEnd::kTerminated;
    // Written from a mapping past the source's new end, the copy fails (EFAULT): the source
    // is at fault, not the piece.
    if (SourceChange() == IDP_SOURCE_SHORTENED) {
        platform::MessageBox(IDP_SOURCE_SHORTENED, MB_OK, platform::PromptSubject{m_strPathName});
        return RunEnd::kFailed;
    }
    const platform::PromptSubject subject{strPiece, reason};
    if (error != Error::kDiskFull) {
        platform::MessageBox(IDP_WRITE_FAILED, MB_OK, subject);
        return RunEnd::kFailed;
    }
    // The user may change the disk now: what is on it must be there.
    m_flush.BeforeQuestion(file);
    file.Close();
    if (platform::MessageBox(IDP_DISK_FULL, MB_RETRYCANCEL | MB_ICONEXCLAMATION, subject) !=
        IDRETRY) {
        return RunEnd::kFailed;
    }
    return RunEnd::kNone;
}

CCutFile::RunEnd CCutFile::CutStream() {
    constexpr std::size_t kStreamBuffer = std::size_t{1} << 20;
    m_streamBuffer.resize(kStreamBuffer);
    m_nStreamAt = 0;
    m_nStreamHeld = 0;
    m_bStreamEnded = false;
    m_bStreamCancelled = false;
    std::uint64_t offset = 0;
    for (int number = m_settings.extStart;; ++number) {
        if (platform::TerminationRequested()) return RunEnd::kTerminated;
        if (m_dlgProgress.IsAborted()) return RunEnd::kCancelled;
        // A piece is made only once a byte of it has come: the stream may end at a cut point.
        bool readFailed = false;
        if (m_nStreamAt == m_nStreamHeld && !m_bStreamEnded) {
            const Error error = ReadStream(readFailed);
            if (error == Error::kTerminated) return RunEnd::kTerminated;
            if (m_bStreamCancelled) return RunEnd::kCancelled;
            if (error != Error::kNone) {
                platform::MessageBox(IDP_MAPPING_FAILED, MB_OK | MB_ICONEXCLAMATION,
                                     platform::FailureOf(m_strPathName));
                return RunEnd::kFailed;
            }
        }
        if (m_nStreamAt == m_nStreamHeld) {
            // Ctrl+C also ends the program that writes the stream, whose end may come first.
            if (m_dlgProgress.IsAborted()) return RunEnd::kCancelled;
            return RunEnd::kNone;
        }
        Piece piece;
        piece.path = GetPieceName(number);
        piece.offset = offset;
        const RunEnd end = WritePiece(piece);
        if (end != RunEnd::kNone) return end;
        if (const RunEnd named = Finished(piece); named != RunEnd::kNone) return named;
        offset += piece.length;
    }
}

Error CCutFile::ReadStream(bool& bReadFailed) {
    m_nStreamAt = 0;
    m_nStreamHeld = 0;
    for (;;) {
        // Woken now and then: a stream that gives nothing for a while must not hold off Cancel
        // or termination.
        pollfd ready{m_stream.Descriptor(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, 100);
        if (platform::TerminationRequested()) return Error::kTerminated;
        if (m_dlgProgress.IsAborted()) {
            m_bStreamCancelled = true;
            return Error::kOther;
        }
        if (polled < 0 && errno != EINTR) break;
        if (polled <= 0) continue;
        std::size_t got = 0;
        const Error error = m_stream.Read(m_streamBuffer.data(), m_streamBuffer.size(), got);
        if (error == Error::kNone && got == 0) m_bStreamEnded = true;
        if (error == Error::kNone) {
            m_nStreamHeld = got;
            if (m_streamWhole) m_streamWhole->Update(m_streamBuffer.data(), got);
            return Error::kNone;
        }
        if (errno != EAGAIN) break;
    }
    platform::SetLastError(errno);
    bReadFailed = true;
    return Error::kOther;
}

Error CCutFile::FillFromStream(Piece& piece, bool& bReadFailed) {
    const std::uint64_t cutSize = m_settings.cutSize;
    std::optional<CSha256> sha;
    if (m_streamWhole) sha.emplace();
    piece.length = 0;
    for (;;) {
        if (m_nStreamAt == m_nStreamHeld) {
            if (m_bStreamEnded) break;
            const Error error = ReadStream(bReadFailed);
            if (error != Error::kNone) return error;
            continue;
        }
        std::size_t take = m_nStreamHeld - m_nStreamAt;
        const char* from = m_streamBuffer.data() + m_nStreamAt;
        bool last = false;
        if (piece.length < cutSize) {
            take = static_cast<std::size_t>(std::min<std::uint64_t>(take, cutSize - piece.length));
        } else if (!m_settings.textCutMode) {
            break;
        } else if (const void* lineFeed = std::memchr(from, '\n', take)) {
            // Past its cut point a piece in text cut mode runs on to just past a line feed.
            take = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - from) + 1;
            last = true;
        }
        const Error error = piece.file.WriteAll(from, take);
        if (error != Error::kNone) return error;
        if (sha) sha->Update(from, take);
        m_nStreamAt += take;
        piece.length += take;
        if (last) break;
    }
    if (platform::TerminationRequested()) return Error::kTerminated;
    m_flush.Written(piece.file, 0, piece.length);
    const Error error = m_flush.BeforeName(piece.file);
    if (error == Error::kNone && sha) m_streamSums.items.emplace_back(sha->Final());
    return error;
}

std::uint64_t CCutFile::OutputFileLimit() const {
    const std::string folder(
        engine::FolderPart(engine::kNativeStyle, GetPieceName(m_settings.extStart)));
    const std::uint64_t limit = platform::GetLargestFileSize(folder.empty() ? "." : folder);
    // A text cut's piece runs on past its cut size by a line: its own write says so, if ever.
    // A file no larger than the cut size is one piece of its own size.
    const std::uint64_t largest = m_bStream ? CutSize() : std::min(CutSize(), m_nFileSize);
    return largest > limit ? limit : 0;
}

std::uint64_t CCutFile::CutSize() const {
    if (m_settings.pieceCount == 0) return m_settings.cutSize;
    return (m_nFileSize + m_settings.pieceCount - 1) / m_settings.pieceCount;
}

std::uint64_t CCutFile::GetPieceCount() const {
    if (m_settings.pieceCount != 0 && !m_settings.textCutMode) return m_settings.pieceCount;
    const std::uint64_t cutSize = CutSize();
    return (m_nFileSize + cutSize - 1) / cutSize;
}

std::uint64_t CCutFile::CountPieces() const {
    platform::File source;
    // A source that cannot be read now ends its run with the reason.
    if (!m_settings.textCutMode || OpenSource(source) != platform::kNoString)
        return GetPieceCount();
    const std::uint64_t cutSize = CutSize();
    std::vector<char> buffer(std::size_t{1} << 20);
    std::uint64_t bufferStart = 0;
    std::uint64_t bufferEnd = 0;
    std::uint64_t count = 0;
    // As PieceLength cuts: a piece runs on to just past the first line feed at or after its
    // cut point, or takes the rest.
    for (std::uint64_t start = 0; start < m_nFileSize; ++count) {
        if (m_nFileSize - start <= cutSize) return count + 1;
        std::uint64_t at = start + cutSize;
        start = m_nFileSize;
        while (at < m_nFileSize) {
            if (at < bufferStart || at >= bufferEnd) {
                std::size_t got = 0;
                const auto wanted = static_cast<std::size_t>(
                    std::min<std::uint64_t>(buffer.size(), m_nFileSize - at));
                // A source shortened meanwhile: its run ends as a failed read.
                if (source.ReadAt(buffer.data(), wanted, at, got) != Error::kNone || got == 0) {
                    return count + 1;
                }
                bufferStart = at;
                bufferEnd = at + got;
            }
            const char* from = buffer.data() + (at - bufferStart);
            if (const void* lineFeed = std::memchr(from, '\n', bufferEnd - at)) {
                start =
                    at + static_cast<std::uint64_t>(static_cast<const char*>(lineFeed) - from) + 1;
                break;
            }
            at = bufferEnd;
        }
    }
    return count;
}

bool CCutFile::PieceLength(std::uint64_t nOffset, std::uint64_t nRemaining, std::uint64_t nWritten,
                           std::uint64_t& nLength) const {
    if (m_settings.pieceCount != 0 && !m_settings.textCutMode) {
        // Spread evenly: a size that does not divide by the count still gives that many.
        const std::uint64_t left =
            m_settings.pieceCount > nWritten ? m_settings.pieceCount - nWritten : 1;
        nLength = (nRemaining + left - 1) / left;
        return true;
    }
    const std::uint64_t cutSize = CutSize();
    nLength = nRemaining;
    if (nRemaining <= cutSize) return true;
    nLength = cutSize;
    if (!m_settings.textCutMode) return true;
    // The piece runs on to just past the first line feed at or after the cut point. With none
    // before the end it takes the rest, so the pieces still make up the source exactly. Read
    // with pread: a source shortened meanwhile gives a short read here, not SIGBUS.
    std::array<char, 16384> buffer;
    for (std::uint64_t at = cutSize; at < nRemaining;) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), nRemaining - at));
        std::size_t got = 0;
        if (m_source.ReadAt(buffer.data(), wanted, nOffset + at, got) != Error::kNone || got == 0) {
            return false;
        }
        if (const void* lineFeed = std::memchr(buffer.data(), '\n', got)) {
            nLength =
                at +
                static_cast<std::uint64_t>(static_cast<const char*>(lineFeed) - buffer.data()) + 1;
            return true;
        }
        at += got;
    }
    nLength = nRemaining;
    return true;
}

bool CCutFile::NamesSource(const std::string& strPath) const {
    platform::File::Id id;
    return platform::GetLinkId(strPath, id) == Error::kNone && id == m_sourceStamp.id;
}

Error CCutFile::FlushPieces(bool bQuestion) const {
    if (!m_lastPiece.IsOpen()) return Error::kNone;
    return bQuestion ? m_flush.BeforeQuestion(m_lastPiece) : m_flush.BeforeEnd(m_lastPiece);
}

bool CCutFile::CanLogNames() const {
    // Every piece's name is the source's name, up to a dot, and ASCII digits.
    CNameCodec codec;
    return codec
        .Encode(engine::FileNamePart(engine::kNativeStyle, m_strPathName), m_settings.logEncoding)
        .has_value();
}

unsigned CCutFile::EndRun(RunEnd end) {
    // Before the run is reported as ended, which is when the user takes a removable disk out.
    // Where the run flushes, each piece was synced before its name: this brings the last names
    // and whatever else the run changed (removals, a folder made).
    if (FlushPieces(false) != Error::kNone && end == RunEnd::kCompleted) {
        if (m_settings.logging) platform::DeleteFile(m_strLogFile);
        if (m_settings.joinScript) platform::DeleteFile(CJoinScript::PathFor(m_strLogFile));
        platform::MessageBox(IDP_WRITE_FAILED, MB_OK);
        end = RunEnd::kFailed;
    }
    m_lastPiece.Close();
    m_source.Close();
    m_runLock.Unlock();
    m_PieceList.clear();
    m_joinScript.Reset({}, {});
    m_runEnd = end;
    // The last act of the worker: after this post the job may be destroyed.
    m_dlgProgress.PostCommand(IDOK);
    return end == RunEnd::kCompleted ? 1 : 0;
}

std::string CCutFile::WriteDir() const {
    return engine::NormalizeWriteDir(engine::kNativeStyle, m_settings.writeDir);
}
