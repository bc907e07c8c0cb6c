#include "engine/jobs/cut_seal.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/archive/archive.h"
#include "engine/archive/archive_exception.h"
#include "engine/archive/log_file_store.h"
#include "engine/archive/name_codec.h"
#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_file.h"
#include "engine/jobs/cut_file.h"
#include "engine/jobs/join_script.h"
#include "engine/recovery/recovery_feed.h"
#include "platform/file_system.h"
#include "platform/prompt.h"
#include "platform/termination.h"
#include "res/resource.h"

using platform::Error;

CCutSeal::RunEnd CCutSeal::Seal(CChecksumPool* checksums, CRecoveryFeed* recovery) {
    // Every piece is read from the source by now: pieces of a source changed meanwhile may
    // mix its old bytes and new ones, and nothing may vouch for them.
    if (m_job.SourceChanged()) return RunEnd::kFailed;
    // Every piece's name on the disk before the files that name them.
    if (const RunEnd synced = m_job.SyncNames(); synced != RunEnd::kNone) return synced;
    // The pieces go to the disk while the hashing finishes, rather than after it.
    const bool sums = checksums != nullptr || m_job.m_streamWhole.has_value();
    if ((sums || recovery) && m_job.FlushPieces(false) != Error::kNone) {
        platform::MessageBox(IDP_WRITE_FAILED, MB_OK);
        return RunEnd::kFailed;
    }
    // A side file that cannot be written leaves the pieces whole: they keep their log, and the
    // run ends as failed, its message having named the side file that is missing.
    bool sideFileMissing = false;
    if (recovery) {
        bool piecesWhole = false;
        const RunEnd written = WriteRecovery(*recovery, piecesWhole);
        if (written == RunEnd::kFailed && piecesWhole) {
            sideFileMissing = true;
        } else if (written != RunEnd::kNone) {
            return written;
        }
    }
    if (sums) {
        // The checksums read the source until they finish; the recovery data, from the pieces,
        // goes with a checksum file that cannot be right.
        if (m_job.m_streamWhole) m_job.m_streamSums.whole = m_job.m_streamWhole->Final();
        const CChecksumPool::Result digests =
            checksums != nullptr ? checksums->Finish() : std::move(m_job.m_streamSums);
        if (m_job.SourceChanged()) {
            for (const std::string& path : m_recoveryFiles) platform::DeleteFile(path);
            m_recoveryFiles.clear();
            return RunEnd::kFailed;
        }
        // The checksum file before the log: a log is never there with the earlier one beside
        // it.
        if (!WriteChecksumFile(digests)) sideFileMissing = true;
    }
    if (m_job.m_settings.joinScript) {
        // As for the log: a source named movie.join.sh is not replaced by it.
        const std::string script = CJoinScript::PathFor(m_job.m_strLogFile);
        if (m_job.NamesSource(script) || !m_job.m_joinScript.Write(script)) {
            platform::MessageBox(IDP_CANNOT_WRITE_JOIN_SCRIPT, MB_OK, platform::FailureOf(script));
            sideFileMissing = true;
        }
    }
    if (m_job.m_settings.logging && !WriteLogFile()) {
        platform::MessageBox(IDP_CANNOT_WRITE_LOG, MB_OK, platform::FailureOf(m_job.m_strLogFile));
        return RunEnd::kFailed;
    }
    return sideFileMissing ? RunEnd::kFailed : RunEnd::kCompleted;
}

bool CCutSeal::WriteChecksumFile(const CChecksumPool::Result& digests) const {
    // A digest missing for want of memory, or because the source could not be read, is told
    // as such, about the source: the checksum file itself is not at fault.
    const auto missing = [&] {
        platform::MessageBox(
            digests.outOfMemory ? IDP_OUT_OF_MEMORY : IDP_CANNOT_OPEN, MB_OK,
            platform::PromptSubject{m_job.m_strPathName, digests.outOfMemory ? ENOMEM : 0});
        return false;
    };
    CChecksumFile file;
    auto name = m_job.m_PieceList.begin();
    for (const std::optional<CSha256::Digest>& digest : digests.items) {
        if (!digest) return missing();
        file.Add(*name++, *digest);
    }
    if (!digests.whole) return missing();
    file.Add(std::string(engine::FileNamePart(engine::kNativeStyle, m_job.m_strPathName)),
             *digests.whole);
    const engine::OutputPath out = engine::CutOutputPath(
        engine::kNativeStyle,
        engine::ReplaceExtension(engine::kNativeStyle, m_job.m_strPathName, ".sha256"),
        m_job.WriteDir());
    // As for the log: a source named movie.sha256 must not be replaced by its checksums.
    if (m_job.NamesSource(out.path) || !file.Write(out.path)) {
        platform::MessageBox(IDP_CANNOT_WRITE_CHECKSUMS, MB_OK, platform::FailureOf(out.path));
        return false;
    }
    return true;
}

std::string CCutSeal::RecoveryBase() const {
    const engine::OutputPath index = engine::CutOutputPath(
        engine::kNativeStyle,
        engine::ReplaceExtension(engine::kNativeStyle, m_job.m_strPathName, ".par2"),
        m_job.WriteDir());
    return index.path.substr(0, index.path.size() - std::string_view(".par2").size());
}

CCutSeal::RunEnd CCutSeal::SortEarlierRecovery(const CRecoveryFeed* recovery) {
    m_earlierRecovery.clear();
    m_acceptedRecovery.clear();
    const std::string base = RecoveryBase();
    const std::string stem(engine::FileNamePart(engine::kNativeStyle, base));
    const std::vector<std::string> names =
        recovery != nullptr ? recovery->Names(base) : std::vector<std::string>();
    for (const std::string& path : CRecoveryFeed::Beside(base)) {
        // The source (which the index's name may be) and what is not a file are never ours;
        // writing over them fails as it would for a piece.
        if (m_job.NamesSource(path) || !platform::IsFileOrLink(path)) continue;
        if (CRecoveryCreator::WrittenFor(path, stem)) {
            m_earlierRecovery.push_back(path);
        } else if (std::find(names.begin(), names.end(), path) != names.end()) {
            if (platform::MessageBox(IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION,
                                     platform::PromptSubject{path}) != IDYES) {
                return RunEnd::kRefused;
            }
            m_acceptedRecovery.push_back(path);
        }
    }
    return RunEnd::kNone;
}

CCutSeal::RunEnd CCutSeal::WriteRecovery(CRecoveryFeed& recovery, bool& bPiecesWhole) {
    const std::string base = RecoveryBase();
    // Unless told otherwise below, the failure is of the recovery data alone.
    bPiecesWhole = true;
    // As for the log: a source named movie.par2 is not replaced by its recovery data.
    if (m_job.NamesSource(base + ".par2")) {
        platform::MessageBox(IDP_CANNOT_WRITE_RECOVERY, MB_OK,
                             platform::PromptSubject{base + ".par2"});
        return RunEnd::kFailed;
    }
    const auto stopped = [] {
        return platform::TerminationRequested() ? RunEnd::kTerminated : RunEnd::kCancelled;
    };
    try {
        CRecoveryFeed::Outcome outcome = recovery.Finish(m_job.m_dlgProgress);
        if (outcome == CRecoveryFeed::Outcome::kDone) {
            // Pieces not as planned give other names: those there now are asked about too.
            for (const std::string& path : recovery.Names(base)) {
                // A folder is never replaced: writing over it fails and says so.
                if (!platform::NameTaken(path) || platform::IsFolder(path) ||
                    std::find(m_acceptedRecovery.begin(), m_acceptedRecovery.end(), path) !=
                        m_acceptedRecovery.end()) {
                    continue;
                }
                m_job.FlushPieces(true);
                if (platform::MessageBox(IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION,
                                         platform::PromptSubject{path}) != IDYES) {
                    return RunEnd::kRefused;
                }
                m_acceptedRecovery.push_back(path);
            }
            if (m_job.m_dlgProgress.Stopped()) return stopped();
            outcome = recovery.Write(base, m_job.m_dlgProgress, m_recoveryFiles);
        }
        if (outcome == CRecoveryFeed::Outcome::kStopped) return stopped();
        if (outcome == CRecoveryFeed::Outcome::kFailed) {
            bPiecesWhole = RecoveryFailed(recovery.Problem(), base);
            return RunEnd::kFailed;
        }
    } catch (const std::bad_alloc&) {
        platform::MessageBox(IDP_OUT_OF_MEMORY, MB_OK,
                             platform::PromptSubject{m_job.m_strPathName});
        return RunEnd::kFailed;
    }
    return RunEnd::kNone;
}

bool CCutSeal::RecoveryFailed(const CRecoveryCreator::Problem& problem,
                              const std::string& base) const {
    using Kind = CRecoveryCreator::Problem::Kind;
    switch (problem.kind) {
        case Kind::kOutOfMemory:
            platform::MessageBox(IDP_OUT_OF_MEMORY, MB_OK,
                                 platform::PromptSubject{m_job.m_strPathName, ENOMEM});
            return true;
        case Kind::kUnreadable:
            // A piece that does not read back is not known to be whole.
            platform::MessageBox(problem.error == EMFILE || problem.error == ENFILE
                                     ? IDP_TOO_MANY_FILES
                                     : IDP_CANNOT_OPEN,
                                 MB_OK, platform::PromptSubject{problem.path, problem.error});
            return false;
        case Kind::kChanged:
            // Read again for a further group of blocks, and not as first read.
            platform::MessageBox(IDP_PIECE_CHANGED_WHILE_CUT, MB_OK, problem.path,
                                 platform::PromptSubject{problem.path});
            return false;
        case Kind::kUnwritable:
            platform::MessageBox(IDP_CANNOT_WRITE_RECOVERY, MB_OK,
                                 platform::PromptSubject{problem.path, problem.error});
            return true;
        default:
            // The pieces changed under the run while it read them back.
            platform::MessageBox(IDP_WRITE_FAILED, MB_OK, platform::PromptSubject{base + ".par2"});
            return false;
    }
}

bool CCutSeal::WriteLogFile() {
    // A log path that is the source (by name or a hard link) is refused: putting the log in
    // its place would take the source's name. A symbolic link there is simply replaced.
    if (m_job.NamesSource(m_job.m_strLogFile)) return false;
    CNameCodec codec;
    return engine::StoreLogFile(m_job.m_strLogFile, [&](CArchive& ar) {
        auto write = [&](std::string_view name) {
            const std::optional<std::string> stored =
                codec.Encode(name, m_job.m_settings.logEncoding);
            if (!stored) throw CArchiveException(CArchiveException::writeFailed);
            ar.WriteString(*stored);
        };
        write(engine::FileNamePart(engine::kNativeStyle, m_job.m_strPathName));
        ar.WriteCount(m_job.m_PieceList.size());
        for (const std::string& piece : m_job.m_PieceList) write(piece);
    });
}
