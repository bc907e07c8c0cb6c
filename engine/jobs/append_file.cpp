#include "engine/jobs/append_file.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/archive/archive.h"
#include "engine/archive/ascii_case.h"
#include "engine/archive/log_file_store.h"
#include "engine/archive/name_codec.h"
#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_file.h"
#include "engine/checksums/checksum_pool.h"
#include "engine/jobs/join_check.h"
#include "engine/jobs/join_repair.h"
#include "engine/jobs/piece_gather.h"
#include "platform/file.h"
#include "platform/file_copier.h"
#include "platform/file_system.h"
#include "platform/path_opener.h"
#include "platform/prompt.h"
#include "platform/system_info.h"
#include "platform/termination.h"
#include "platform/thread_budget.h"
#include "res/resource.h"
#include "res/string_table.h"

using platform::Error;

namespace {

constexpr platform::PromptStyle kRetryCancel = MB_RETRYCANCEL | MB_ICONEXCLAMATION;
constexpr platform::PromptStyle kStopped = MB_OK | MB_ICONEXCLAMATION;

// The stored name of a template log file: the target takes the log file's own name instead.
constexpr std::string_view kShellNew = "ShellNew";

// Whether the open target is one of the pieces or the log file it was read from, by any name
// (a link, a hard link, the same path): emptying it would destroy data still to be joined.
bool IsOwnInput(const platform::File& target, const CAppendFile& job) {
    platform::File::Id targetId;
    if (target.GetId(targetId) != Error::kNone) return true;
    auto isTarget = [&targetId](const platform::File& input) {
        platform::File::Id id;
        return input.GetId(id) == Error::kNone && id == targetId;
    };
    platform::File log;
    if (!job.GetLogFile().empty() && log.OpenForRead(job.GetLogFile()) == Error::kNone &&
        isTarget(log)) {
        return true;
    }
    for (const std::string& entry : job.GetPieceList()) {
        platform::File piece;
        if (job.OpenPiece(entry, piece) == Error::kNone && isTarget(piece)) return true;
    }
    return false;
}

// Opens the target for the run: a new file, or after Yes a new file in the place of what stood
// there (never written through). kNone when it is open and empty.
CAppendFile::RunEnd OpenTarget(platform::File& target, const std::string& strPath,
                               const std::function<bool(const platform::File&)>& isOwnInput) {
    bool existed = false;
    // Opened without emptying it, so that a target that is one of its own inputs is found out
    // before anything is lost; such a target counts as one that cannot be opened.
    for (;;) {
        const bool opened = target.OpenAlwaysNoFollow(strPath, existed) == Error::kNone;
        if (opened && !(existed && target.IsOpen() && isOwnInput(target))) break;
        const platform::PromptSubject subject{strPath, opened ? 0 : platform::GetLastError()};
        target.Close();
        if (platform::MessageBox(IDP_CANNOT_OPEN_WRITE, kRetryCancel, subject) != IDRETRY) {
            return CAppendFile::RunEnd::kFailed;
        }
    }
    if (!existed) return CAppendFile::RunEnd::kNone;
    if (platform::MessageBox(IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION,
                             platform::PromptSubject{strPath}) != IDYES) {
        return CAppendFile::RunEnd::kRefused;
    }
    // A device or a pipe standing there is what the user joins into.
    if (target.IsOpen() && !target.IsRegularFile()) return CAppendFile::RunEnd::kNone;
    // Yes gives up the old file, so its name goes before anything is written: a file of its
    // own is made in its place. Whatever a link there points to, and another name of the same
    // file (a hard link), keep their bytes; and the join never needs room for the old file and
    // the new one at once (a floppy disk).
    target.Close();
    for (;;) {
        platform::DeleteFile(strPath);
        const bool opened = target.OpenAlwaysNoFollow(strPath, existed) == Error::kNone;
        if (opened && !existed) return CAppendFile::RunEnd::kNone;
        const platform::PromptSubject subject{strPath, opened ? 0 : platform::GetLastError()};
        target.Close();
        if (platform::MessageBox(IDP_CANNOT_OPEN_WRITE, kRetryCancel, subject) != IDRETRY) {
            return CAppendFile::RunEnd::kFailed;
        }
    }
}

// How a run ends when writing to the target failed with error, the whole pieces before start
// in it.
CAppendFile::RunEnd WriteFailed(platform::File& target, const std::string& strTarget,
                                const COutputFlush& flush, std::uint64_t start, Error error) {
    if (error == Error::kTerminated) {
        // The target keeps the whole pieces before this one.
        target.Truncate(start);
        return CAppendFile::RunEnd::kTerminated;
    }
    // No retry: the target keeps what reached it, on the disk before the user may change it.
    const platform::PromptSubject subject = platform::FailureOf(strTarget);
    if (error == Error::kDiskFull) flush.BeforeQuestion(target);
    platform::MessageBox(error == Error::kDiskFull ? IDP_DISK_FULL : IDP_WRITE_FAILED, kStopped,
                         subject);
    return CAppendFile::RunEnd::kFailed;
}

// Writes the pieces gathered (if any; the target holds joined bytes with them) to the target;
// their write-back is started as each is reported.
CAppendFile::RunEnd LandGathered(platform::File& target, const std::string& strTarget,
                                 const COutputFlush& flush, CPieceGather* gather,
                                 std::uint64_t joined) {
    if (gather == nullptr || gather->Empty()) return CAppendFile::RunEnd::kNone;
    const std::uint64_t start = joined - gather->Held();
    const Error error = gather->Land(target);
    return error == Error::kNone ? CAppendFile::RunEnd::kNone
                                 : WriteFailed(target, strTarget, flush, start, error);
}

// Copies one piece to the end of the target, which holds joined bytes so far (then the piece's
// too); kNone when it was written whole, copied then holding the piece's file. piece is the
// entry's file when it is already open (it was read ahead), and leaves holding next's, when
// next is not null: the entry that follows, opened once, read ahead while this one is copied.
// With gather, a small piece is read into it rather than copied, and what it holds is written
// before anything else reaches the target and before any question.
CAppendFile::RunEnd CopyPiece(platform::File& target, const std::string& strTarget,
                              const platform::File::Id& targetId, const CAppendFile& job,
                              const std::string& entry, const std::string* next,
                              platform::FileCopier& copier, platform::PathOpener& opener,
                              const COutputFlush& flush, CPieceGather* gather,
                              platform::File& piece, platform::File& copied,
                              std::uint64_t& joined) {
    platform::File current = std::move(piece);
    for (;;) {
        // The target itself (a piece entry naming it, or a link to it) cannot be a piece: it
        // would be read into itself.
        platform::File::Id id;
        const bool opened =
            current.IsOpen() || job.OpenPiece(entry, current, &opener) == Error::kNone;
        if (opened && current.GetId(id) == Error::kNone && !(id == targetId)) break;
        const std::string path = job.PiecePath(entry);
        const platform::PromptSubject subject{path, opened ? 0 : platform::GetLastError()};
        current.Close();
        if (const CAppendFile::RunEnd end = LandGathered(target, strTarget, flush, gather, joined);
            end != CAppendFile::RunEnd::kNone) {
            return end;
        }
        // The moment to put in the disk that holds the piece, which may hold the target too.
        flush.BeforeQuestion(target);
        opener.Forget();
        if (platform::MessageBox(IDP_CANNOT_OPEN, kRetryCancel, subject) != IDRETRY) {
            return CAppendFile::RunEnd::kFailed;
        }
    }
    if (next != nullptr && job.OpenPiece(*next, piece, &opener) == Error::kNone) {
        copier.ReadAhead(piece);
    }
    // What could not be mapped before pieces were read is refused as it was: an empty piece,
    // and anything but a regular file (a device would never end). Its length is the one it had
    // when it was opened, as a mapping's would be.
    const std::uint64_t size = current.OpenedSize();
    if (current.IsRegularFile() && size != 0 && gather != nullptr && gather->Small(size)) {
        if (!gather->Takes(size)) {
            if (const CAppendFile::RunEnd end =
                    LandGathered(target, strTarget, flush, gather, joined);
                end != CAppendFile::RunEnd::kNone) {
                return end;
            }
        }
        if (gather->Read(current, size)) {
            joined += size;
            copied = std::move(current);
            return CAppendFile::RunEnd::kNone;
        }
    }
    // A piece that could not be read whole is told as the copy would tell it.
    if (const CAppendFile::RunEnd end = LandGathered(target, strTarget, flush, gather, joined);
        end != CAppendFile::RunEnd::kNone) {
        return end;
    }
    if (!current.IsRegularFile() || size == 0) {
        const int reason = current.IsRegularFile() ? ENODATA : ENODEV;
        platform::MessageBox(IDP_MAPPING_FAILED, kStopped,
                             platform::PromptSubject{job.PiecePath(entry), reason});
        return CAppendFile::RunEnd::kFailed;
    }
    const std::uint64_t start = joined;
    Error error = Error::kNone;
    switch (copier.Append(current, target, size, error)) {
        case platform::FileCopier::Failure::kNone:
            joined += size;
            flush.Written(target, start, size);
            copied = std::move(current);
            return CAppendFile::RunEnd::kNone;
        case platform::FileCopier::Failure::kRead: {
            // Also a piece found shorter than when it was opened: the target keeps the whole
            // pieces before it.
            const int reason = platform::GetLastError();
            target.Truncate(start);
            platform::MessageBox(IDP_MAPPING_FAILED, kStopped,
                                 platform::PromptSubject{job.PiecePath(entry), reason});
            return CAppendFile::RunEnd::kFailed;
        }
        case platform::FileCopier::Failure::kWrite:
            break;
    }
    return WriteFailed(target, strTarget, flush, start, error);
}

// How a run ends when it was stopped between pieces or phases.
CAppendFile::RunEnd StoppedEnd() {
    return platform::TerminationRequested() ? CAppendFile::RunEnd::kTerminated
                                            : CAppendFile::RunEnd::kCancelled;
}

// The names of pieces in a question: their file names, as the window lists them.
std::string FileNames(const std::vector<std::string>& paths) {
    std::string names;
    for (const std::string& path : paths) {
        if (!names.empty()) names += res::LoadString(IDS_LIST_SEPARATOR);
        names += engine::FileNamePart(engine::kNativeStyle, path);
    }
    return names;
}

// A lock not had: another run holds it (named is what the user knows it by), or something
// other than a lock file has its name, and going on without it would let any run in beside.
void LockRefused(platform::FileLock::Result result, const std::string& path,
                 const std::string& named) {
    if (result == platform::FileLock::Result::kBusy) {
        platform::MessageBox(IDP_IN_USE, kStopped, named, platform::PromptSubject{named});
        return;
    }
    const std::string lock = platform::FileLock::PathFor(path);
    platform::MessageBox(IDP_LOCK_BLOCKED, kStopped, lock, platform::PromptSubject{lock});
}

}  // namespace

// What one run's pieces go into, and what goes with them.
struct CAppendFile::Run {
    Run(platform::File& file, std::string filePath, const platform::File::Id& id,
        platform::File& back, std::optional<CChecksumPool>& whole)
        : target(file), path(std::move(filePath)), targetId(id), readBack(back), hash(whole) {}

    platform::File& target;
    std::string path;
    platform::File::Id targetId;
    platform::File& readBack;
    std::optional<CChecksumPool>& hash;
    platform::FileCopier copier;
    platform::PathOpener opener;
    std::uint64_t joined = 0;
    std::unique_ptr<CJoinCheck> check;
};

CAppendFile::CAppendFile(const std::string& strName)
    : m_strName(strName),
      m_strLogDir(
          engine::NormalizeWriteDir(engine::kNativeStyle, platform::GetCurrentDirectory())) {}

void CAppendFile::Serialize(CArchive& ar) {
    using engine::FileNamePart;
    using engine::kNativeStyle;
    if (ar.IsStoring()) {
        // Folders are never stored: a piece is looked up in the log file's own folder.
        ar.WriteString(FileNamePart(kNativeStyle, m_strName));
        ar.WriteCount(m_PieceList.size());
        for (const std::string& piece : m_PieceList)
            ar.WriteString(FileNamePart(kNativeStyle, piece));
        return;
    }
    m_strLogFile = ar.GetFilePath();
    // The pieces are kept as full paths; from a log named relative to the current folder they
    // would be taken as relative entries and looked for below the log folder a second time.
    if (!engine::IsAbsolute(kNativeStyle, m_strLogFile)) {
        m_strLogFile.insert(
            0, engine::NormalizeWriteDir(kNativeStyle, platform::GetCurrentDirectory()));
    }
    m_strLogDir = std::string(engine::FolderPart(kNativeStyle, m_strLogFile));
    // Names made on Windows come as CP932 and are taken in UTF-8; the bytes stored stay at
    // hand for a piece that kept them as its name.
    CNameCodec codec;
    // Only the last component: a crafted log file must not make a join write outside the
    // target folder. Reduced before it is decoded, as the pieces are, so that a folder part
    // the writer never stores cannot change how the name reads.
    m_strName = codec.Decode(FileNamePart(kNativeStyle, ar.ReadString()));
    // Known before the entries, which m_fnEachEntry may show as they come.
    if (m_strName == kShellNew) {
        const std::string_view file = FileNamePart(kNativeStyle, m_strLogFile);
        m_strName = std::string(engine::SetNameOfLog(file));
    }
    const std::uint64_t count = ar.ReadCount();
    // The writer never stores a folder: each entry reduced to its last component is looked up
    // in the log's own folder, whatever a crafted log says ("../../etc/passwd", "/etc/passwd").
    // In CP932 as in UTF-8 no byte of another character is a '/'.
    // One pass and one copy of each name: a log declaring millions of names holds them once.
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string stored(FileNamePart(kNativeStyle, ar.ReadString()));
        const std::string name(FileNamePart(kNativeStyle, codec.Decode(stored)));
        if (name != stored) m_RawPieceNames.emplace(m_strLogDir + name, m_strLogDir + stored);
        if (m_fnEachEntry) {
            m_fnEachEntry(m_strLogDir + name);
        } else {
            m_PieceList.push_back(m_strLogDir + name);
        }
    }
}

std::string CAppendFile::PiecePath(const std::string& entry) const {
    std::string path = engine::JoinPiecePath(engine::kNativeStyle, entry, m_strLogDir);
    const auto raw = m_RawPieceNames.find(entry);
    if (raw == m_RawPieceNames.end()) return path;
    platform::File file;
    if (file.OpenForRead(path) != Error::kNone && file.OpenForRead(raw->second) == Error::kNone) {
        return raw->second;
    }
    return path;
}

Error CAppendFile::OpenPiece(const std::string& entry, platform::File& file,
                             platform::PathOpener* opener) const {
    // An entry without a file name (a log may declare millions) names the folder: no piece,
    // known without a call for each.
    if (engine::FileNamePart(engine::kNativeStyle, entry).empty()) {
        file.Close();
        return platform::ErrorFromErrno(EISDIR);
    }
    const std::string path = PiecePath(entry);
    return opener != nullptr ? opener->OpenForRead(path, file) : file.OpenForRead(path);
}

bool CAppendFile::Append() {
    // Stays so when no worker can be started: no dialog, nothing written.
    m_runEnd = RunEnd::kFailed;
    // Known before the dialog shows its first figures.
    m_dlgProgress.CountTotalBytes([this] { return PiecesSize(); });
    m_dlgProgress.RunWorker(
        static_cast<std::int64_t>(m_PieceList.size()), 1,
        res::FormatString(IDS_JOINING_TEXT,
                          engine::JoinShownPath(m_strName, m_strLogDir, WriteDir())),
        IDS_JOINING_CAPTION, [this] { return AppendThreadProc(this); });
    return true;
}

unsigned CAppendFile::AppendThreadProc(void* pParam) {
    auto* job = static_cast<CAppendFile*>(pParam);
    // Out of memory or of threads ends the run as any failure does: said, and the target
    // keeps what reached it.
    try {
        return job->EndRun(job->Join());
    } catch (const std::bad_alloc&) {
        platform::MessageBox(IDP_OUT_OF_MEMORY, kStopped, platform::PromptSubject{job->m_strName});
    } catch (const std::system_error&) {
        platform::MessageBox(IDP_CANNOT_START_THREAD, kStopped,
                             platform::PromptSubject{job->m_strName});
    }
    return job->EndRun(RunEnd::kFailed);
}

void CAppendFile::OfferRepair() {
    const unsigned threads = platform::GetUsableCpuCount();
    // The recovery data goes by the set's log name.
    const std::string set = SetLogPath();
    if (set.empty()) return;
    // A repair writes pieces: the set is held alone meanwhile, as a cut holds it. Not had, the
    // join's own lock tells the user.
    const platform::FileLock::Result locked = m_setLock.Lock(set, false);
    if (locked != platform::FileLock::Result::kLocked &&
        locked != platform::FileLock::Result::kUnavailable) {
        return;
    }
    CRecoveryReason problem;
    const std::unique_ptr<CRecoveryCheck> check =
        CJoinRepair::BeforeJoin(set, PieceNames(), threads, m_dlgProgress, problem);
    if (m_dlgProgress.CurrentPhase() != CRunProgress::Phase::kPieces) {
        m_dlgProgress.BeginPhase(CRunProgress::Phase::kPieces, 0);
    }
    if (!check || !check->GetReport().Repairable()) return;
    std::string names;
    for (const CRecoveryCheck::FileReport& file : check->GetReport().files) {
        if (file.state == CRecoveryCheck::FileState::kOk) continue;
        if (!names.empty()) names += res::LoadString(IDS_LIST_SEPARATOR);
        names += file.name;
    }
    if (platform::MessageBox(IDP_OFFER_REPAIR, MB_REPAIRJOIN | MB_ICONQUESTION, names) != IDYES) {
        return;
    }
    std::string error;
    // Not rebuilt, the join goes on and asks about the piece it cannot open.
    const bool repaired =
        CJoinRepair::Repair(*check, threads, m_settings.recoveryMemory, error, m_dlgProgress);
    // The pieces' bytes move the bar again, the rebuilt ones among them.
    m_dlgProgress.BeginPhase(CRunProgress::Phase::kPieces, PiecesSize());
    if (!repaired && !m_dlgProgress.Stopped()) platform::MessageBox(IDP_REPAIR_FAILED, kStopped);
}

std::string CAppendFile::ChecksumFilePath() const {
    if (!m_strLogFile.empty()) return CChecksumFile::PathFor(m_strLogFile);
    return m_PieceList.empty() ? std::string() : CChecksumFile::PathFor(m_PieceList.front());
}

std::vector<std::string> CAppendFile::PieceNames() const {
    std::vector<std::string> names;
    names.reserve(m_PieceList.size());
    for (const std::string& entry : m_PieceList) {
        names.emplace_back(engine::FileNamePart(engine::kNativeStyle, entry));
    }
    return names;
}

std::string CAppendFile::SetLogPath() const {
    if (!m_strLogFile.empty() || m_PieceList.empty()) return m_strLogFile;
    return engine::LogPathOf(engine::kNativeStyle, PiecePath(m_PieceList.front()));
}

CAppendFile::RunEnd CAppendFile::Join() {
    m_targetDigest.reset();
    m_damage = {};
    if (m_settings.offerRepair) OfferRepair();
    platform::File target;
    // The joined file as written, read back through a descriptor of its own: outlives the hash.
    platform::File readBack;
    // The joined file is read back and hashed as each piece lands in it, on a thread of its own.
    std::optional<CChecksumPool> hash;
    if (m_bHashTarget) hash.emplace(0);
    RunEnd end = JoinInto(target, readBack, hash);
    // The joined file reaches a removable disk before the run is reported as ended: the user
    // may take the medium out then.
    if (target.IsOpen() && m_flush.BeforeEnd(target) != Error::kNone && end == RunEnd::kCompleted) {
        platform::MessageBox(IDP_WRITE_FAILED, kStopped);
        end = RunEnd::kFailed;
    }
    if (hash && end == RunEnd::kCompleted) m_targetDigest = hash->Finish().whole;
    return end;
}

CAppendFile::RunEnd CAppendFile::JoinInto(platform::File& target, platform::File& readBack,
                                          std::optional<CChecksumPool>& hash) {
    if (m_bToStandardOutput) return JoinToOutput(target, readBack, hash);
    const engine::OutputPath out =
        engine::JoinTargetPath(engine::kNativeStyle, m_strName, m_strLogDir, WriteDir());
    if (!out.folder.empty()) {
        const Error error = platform::CreateDirectory(out.folder);
        if (error != Error::kNone && error != Error::kAlreadyExists) {
            platform::MessageBox(IDP_CANNOT_MAKE_FOLDER, MB_OK, platform::FailureOf(out.folder));
            return RunEnd::kFailed;
        }
    }

    m_flush.Decide(m_settings.flush,
                   std::string(engine::FolderPart(engine::kNativeStyle, out.path)),
                   m_settings.media);

    // Two runs into one target would spoil each other's bytes, and a cut of the pieces being
    // read would change them underfoot: the second run is told and writes nothing. Joins that
    // only read the same pieces go together.
    const platform::FileLock::Result targetLocked = m_targetLock.Lock(out.path, false);
    if (targetLocked != platform::FileLock::Result::kLocked &&
        targetLocked != platform::FileLock::Result::kUnavailable) {
        LockRefused(targetLocked, out.path, out.path);
        return RunEnd::kFailed;
    }
    // The set goes by its log's name, as a cut of it knows it; named to the user by its log,
    // or by its first piece when it has none.
    const std::string first = m_PieceList.empty() ? std::string() : PiecePath(m_PieceList.front());
    const std::string set = SetLogPath();
    // A target named as the log (refused further on) holds that lock already.
    if (!set.empty() && set != out.path) {
        const platform::FileLock::Result setLocked = m_setLock.Lock(set, true);
        if (setLocked != platform::FileLock::Result::kLocked &&
            setLocked != platform::FileLock::Result::kUnavailable) {
            LockRefused(setLocked, set, m_strLogFile.empty() ? first : m_strLogFile);
            return RunEnd::kFailed;
        }
    }

    const RunEnd opened = OpenTarget(
        target, out.path, [this](const platform::File& file) { return IsOwnInput(file, *this); });
    if (opened != RunEnd::kNone) return opened;
    platform::File::Id targetId;
    if (target.GetId(targetId) != Error::kNone) {
        platform::MessageBox(IDP_WRITE_FAILED, kStopped, platform::FailureOf(out.path));
        return RunEnd::kFailed;
    }

    // Not by its name, which someone may give to another file meanwhile; and a pipe or a
    // device cannot be read back.
    if (hash && (!target.IsRegularFile() || readBack.ReopenForRead(target) != Error::kNone)) {
        hash.reset();
    }
    Run run(target, out.path, targetId, readBack, hash);
    run.check = MakeCheck(hash.has_value());
    const RunEnd end = CopyPieces(run, 0, true);
    if (end != RunEnd::kNone) return end;
    return run.check ? CheckPieces(run) : RunEnd::kCompleted;
}

CAppendFile::RunEnd CAppendFile::JoinToOutput(platform::File& target, platform::File& readBack,
                                              std::optional<CChecksumPool>& hash) {
    // Nothing to flush: what reads the bytes keeps them.
    m_flush.Decide(COutputFlush::Mode::kNever, ".", m_settings.media);
    const std::string first = m_PieceList.empty() ? std::string() : PiecePath(m_PieceList.front());
    const std::string set = SetLogPath();
    if (!set.empty()) {
        const platform::FileLock::Result setLocked = m_setLock.Lock(set, true);
        if (setLocked != platform::FileLock::Result::kLocked &&
            setLocked != platform::FileLock::Result::kUnavailable) {
            LockRefused(setLocked, set, m_strLogFile.empty() ? first : m_strLogFile);
            return RunEnd::kFailed;
        }
    }
    platform::File::Id targetId;
    if (target.Duplicate(1) != Error::kNone || target.GetId(targetId) != Error::kNone) {
        platform::MessageBox(IDP_WRITE_FAILED, kStopped, platform::FailureOf("-"));
        return RunEnd::kFailed;
    }
    Run run(target, "-", targetId, readBack, hash);
    run.check = MakeCheck(hash.has_value());
    const RunEnd end = CopyPieces(run, 0, true);
    if (end != RunEnd::kNone) return end;
    if (!run.check) return RunEnd::kCompleted;
    if (!run.check->Wait(m_dlgProgress)) return StoppedEnd();
    const std::vector<CJoinCheck::Piece> damaged = run.check->TakeDamaged();
    if (damaged.empty()) return RunEnd::kCompleted;
    m_damage.against = run.check->Source();
    for (const CJoinCheck::Piece& piece : damaged) {
        m_damage.pieces.push_back(PiecePath(m_PieceList[piece.index]));
    }
    // Joined as it is: the run completes, and GetDamage tells what the reader was given.
    TellDamage(nullptr);
    return RunEnd::kCompleted;
}

CAppendFile::RunEnd CAppendFile::CopyPieces(Run& run, std::size_t first, bool steps) {
    // The next piece, opened while the one before it is copied.
    platform::File ahead;
    std::string entry;
    std::string next = first < m_PieceList.size() ? m_PieceList[first] : std::string();
    const auto report = [&](std::size_t index, std::uint64_t start, std::uint64_t length,
                            const std::string& piece, platform::File copied) {
        m_dlgProgress.AddBytes(length);
        if (steps) m_dlgProgress.Step();
        // Standard output cannot be read back: the whole is hashed from the pieces as named.
        if (run.hash && m_bToStandardOutput) {
            run.hash->AddToWhole(PiecePath(piece), 0, length);
        } else if (run.hash) {
            run.hash->AddToWhole(run.readBack, start, length);
        }
        if (run.check) {
            run.check->Add({index, start, length},
                           engine::FileNamePart(engine::kNativeStyle, piece), std::move(copied), 0);
        }
    };
    // Not where the target is read back as it grows, nor while its file system may still share
    // pieces with it (a clone copies nothing). Its pieces are reported joined once their bytes
    // are in the target, not before.
    struct Gathered {
        std::size_t index;
        std::uint64_t start;
        std::uint64_t length;
        std::string entry;
        platform::File file;
    };
    CPieceGather gather;
    std::deque<Gathered> gathered;
    const auto settle = [&](RunEnd end) {
        const std::uint64_t written = run.joined - gather.Held();
        while (!gathered.empty() && gathered.front().start + gathered.front().length <= written) {
            Gathered& piece = gathered.front();
            m_flush.Written(run.target, piece.start, piece.length);
            report(piece.index, piece.start, piece.length, piece.entry, std::move(piece.file));
            gathered.pop_front();
        }
        return end;
    };
    const auto landed = [&](RunEnd end) {
        const RunEnd failed = LandGathered(run.target, run.path, m_flush, &gather, run.joined);
        return settle(failed != RunEnd::kNone ? failed : end);
    };
    for (std::size_t i = first; i < m_PieceList.size(); ++i) {
        if (platform::TerminationRequested()) return landed(RunEnd::kTerminated);
        // Looked at once per piece: a piece under way when Cancel is pressed is finished.
        if (m_dlgProgress.IsAborted()) return landed(RunEnd::kCancelled);
        entry = std::move(next);
        const bool last = i + 1 == m_PieceList.size();
        if (!last) next = m_PieceList[i + 1];
        const std::uint64_t start = run.joined;
        platform::File copied;
        CPieceGather* const sink = run.hash || run.copier.MayClone() ? nullptr : &gather;
        const RunEnd end =
            CopyPiece(run.target, run.path, run.targetId, *this, entry, last ? nullptr : &next,
                      run.copier, run.opener, m_flush, sink, ahead, copied, run.joined);
        if (settle(end) != RunEnd::kNone) return end;
        const std::uint64_t length = run.joined - start;
        if (!gather.Empty()) {
            // Held for the check only: each piece shut at once otherwise.
            if (!run.check) copied.Close();
            gathered.push_back({i, start, length, std::move(entry), std::move(copied)});
        } else {
            report(i, start, length, entry, std::move(copied));
        }
    }
    return landed(RunEnd::kNone);
}

std::unique_ptr<CJoinCheck> CAppendFile::MakeCheck(bool hashWhole) const {
    // The worker copies and the whole's hash has its thread; the check hashes on the rest.
    platform::ThreadBudget budget;
    budget.Take(1, 1);
    if (hashWhole) budget.Take(1, 1);
    const unsigned threads = budget.Take(budget.Left());
    const std::string set = SetLogPath();
    std::string index = set.empty() ? std::string() : CJoinRepair::IndexFor(set);
    std::string sidecar = ChecksumFilePath();
    platform::File file;
    if (index.empty() && (sidecar.empty() || file.OpenForRead(sidecar) != Error::kNone)) {
        return nullptr;
    }
    // Read while the first pieces are copied: an index of thousands of pieces takes as long
    // as copying a few of them.
    auto read = [index = std::move(index), sidecar = std::move(sidecar), names = PieceNames(),
                 pieces = m_PieceList.size()] {
        CJoinCheck::Sums sums;
        if (!index.empty()) sums.index = CJoinRepair::ReadIndex(index, names);
        if (sums.index) {
            sums.source = index;
            return sums;
        }
        CChecksumFile lines;
        if (!sidecar.empty() && lines.Read(sidecar, pieces) == CChecksumFile::ReadResult::kRead) {
            sums.lines = lines.GetLines();
            sums.source = sidecar;
        }
        return sums;
    };
    return std::make_unique<CJoinCheck>(std::move(read), threads);
}

CAppendFile::RunEnd CAppendFile::CheckPieces(Run& run) {
    CJoinCheck& check = *run.check;
    if (!check.Wait(m_dlgProgress)) return StoppedEnd();
    const std::vector<CJoinCheck::Piece> damaged = check.TakeDamaged();
    if (damaged.empty()) return RunEnd::kCompleted;
    m_damage.against = check.Source();
    for (const CJoinCheck::Piece& piece : damaged) {
        m_damage.pieces.push_back(PiecePath(m_PieceList[piece.index]));
    }
    if (!check.ByRecoveryData()) return Unrepairable(nullptr);

    const unsigned threads = platform::GetUsableCpuCount();
    const std::unique_ptr<CRecoveryCheck> set =
        CJoinRepair::Verify(check.Source(), PieceNames(), threads, m_dlgProgress);
    if (m_dlgProgress.Stopped()) return StoppedEnd();
    if (!set || !set->GetReport().Repairable()) {
        return Unrepairable(set ? &set->GetReport() : nullptr);
    }
    const bool repair =
        m_fnDamageFound ? m_fnDamageFound(m_damage, &set->GetReport())
                        : platform::MessageBox(IDP_OFFER_REPAIR, MB_REPAIRJOIN | MB_ICONQUESTION,
                                               FileNames(m_damage.pieces)) == IDYES;
    // Joined as it is: the run completes, and GetDamage tells what it holds.
    if (!repair) return RunEnd::kCompleted;
    std::string error;
    if (!CJoinRepair::Repair(*set, threads, m_settings.recoveryMemory, error, m_dlgProgress)) {
        if (m_dlgProgress.Stopped()) return StoppedEnd();
        platform::MessageBox(IDP_REPAIR_FAILED, kStopped);
        return RunEnd::kFailed;
    }

    // Joined again from the first damaged piece on, each piece checked again as it lands: the
    // target ends as the set says it is, or the run fails.
    const CJoinCheck::Piece& first = damaged.front();
    if (run.target.Truncate(first.at) != Error::kNone ||
        run.target.Seek(first.at) != Error::kNone) {
        platform::MessageBox(IDP_WRITE_FAILED, kStopped, platform::FailureOf(run.path));
        return RunEnd::kFailed;
    }
    m_dlgProgress.BeginPhase(CRunProgress::Phase::kRebuilding, run.joined - first.at);
    run.joined = first.at;
    // The whole is hashed again once it is whole.
    const bool hashed = run.hash.has_value();
    run.hash.reset();
    const RunEnd end = CopyPieces(run, first.index, false);
    if (end != RunEnd::kNone) return end;
    if (!check.Wait(m_dlgProgress)) return StoppedEnd();
    if (!check.TakeDamaged().empty()) {
        platform::MessageBox(IDP_REPAIR_FAILED, kStopped);
        return RunEnd::kFailed;
    }
    if (hashed) {
        run.hash.emplace(0);
        run.hash->AddToWhole(run.readBack, 0, run.joined);
    }
    m_damage.rebuilt = true;
    return RunEnd::kCompleted;
}

CAppendFile::RunEnd CAppendFile::Unrepairable(const CRecoveryCheck::Report* report) {
    TellDamage(report);
    return RunEnd::kFailed;
}

void CAppendFile::TellDamage(const CRecoveryCheck::Report* report) {
    if (m_fnDamageFound) {
        m_fnDamageFound(m_damage, report);
    } else {
        platform::MessageBox(IDP_PIECE_DAMAGED, kStopped, FileNames(m_damage.pieces),
                             platform::PromptSubject{m_damage.pieces.front()});
    }
}

std::uint64_t CAppendFile::PiecesSize() const {
    // What is there now; a piece still to be put in its drive adds to the total once joined.
    std::uint64_t total = 0;
    platform::PathOpener opener;
    for (const std::string& entry : m_PieceList) {
        // One call a piece: a join of many small pieces pays it for each.
        std::uint64_t size = 0;
        if (opener.GetFileSize(PiecePath(entry), size) == Error::kNone) total += size;
    }
    return total;
}

unsigned CAppendFile::EndRun(RunEnd end) {
    m_targetLock.Unlock();
    m_setLock.Unlock();
    m_runEnd = end;
    // The last act of the worker, once the target and the pieces are closed: after this post
    // the job may be destroyed.
    m_dlgProgress.PostCommand(IDOK);
    return end == RunEnd::kCompleted ? 1 : 0;
}

void CAppendFile::SaveLogFile() {
    if (m_strLogFile.empty()) m_strLogFile = engine::JoinLogPath(m_strName, WriteDir());
    if (!WriteLogFile()) {
        platform::MessageBox(IDP_CANNOT_WRITE_LOG, MB_OK, platform::FailureOf(m_strLogFile));
    }
}

std::string CAppendFile::WriteDir() const {
    return engine::NormalizeWriteDir(engine::kNativeStyle, m_settings.writeDir);
}

bool CAppendFile::WriteLogFile() {
    return engine::StoreLogFile(m_strLogFile, [this](CArchive& ar) { Serialize(ar); });
}

int CAppendFile::RemoveFile(int nPiece, bool bSaveLog) {
    if (nPiece < 0) {
        if (bSaveLog) SaveLogFile();
        return kDestroyed;
    }
    if (static_cast<std::size_t>(nPiece) >= m_PieceList.size()) return kNotFound;
    m_PieceList.erase(static_cast<std::size_t>(nPiece));
    // A target without pieces goes, and is not written back.
    return m_PieceList.empty() ? kDestroyed : kRemovedPiece;
}

bool CAppendFile::InsertFile(const std::string& strNew, int nAfter) {
    if (nAfter < 0) {
        m_PieceList.push_back(strNew);
        return true;
    }
    if (static_cast<std::size_t>(nAfter) >= m_PieceList.size()) return false;
    m_PieceList.insert(static_cast<std::size_t>(nAfter) + 1, strNew);
    return true;
}

void CAppendFile::Sort() {
    // Stable, so it gives exactly what inserting each entry before the first one it sorts
    // strictly before would, in n log n rather than n * n comparisons.
    m_PieceList.sort(SortsBefore);
}

bool CAppendFile::SortsBefore(const std::string& a, const std::string& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes compare unsigned: a UTF-8 or CP932 byte sorts after every ASCII one.
        const auto ca = static_cast<unsigned char>(engine::AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(engine::AsciiLower(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}
