#include "cli/join_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>

#include "cli/cli_texts.h"
#include "cli/join_options.h"
#include "cli/log_file_reader.h"
#include "cli/printable.h"
#include "cli/recovery_report.h"
#include "cli/sidecar_message.h"
#include "cli/terminal_session.h"
#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_file.h"
#include "engine/jobs/append_file.h"
#include "engine/jobs/checksum_check.h"
#include "engine/jobs/join_list.h"
#include "engine/jobs/piece_set.h"
#include "engine/recovery/recovery_check.h"
#include "platform/file_lock.h"

namespace {

std::string FileName(const std::string& path) {
    return std::string(engine::FileNamePart(engine::kNativeStyle, path));
}

std::string Describe(CAppendFile::RunEnd end) {
    switch (end) {
        case CAppendFile::RunEnd::kCompleted:
            return std::string(GetText(Text::kCompleted));
        case CAppendFile::RunEnd::kCancelled:
            return std::string(GetText(Text::kCancelled));
        case CAppendFile::RunEnd::kRefused:
            return std::string(GetText(Text::kStoppedAtExistingFile));
        case CAppendFile::RunEnd::kTerminated:
            return std::string(GetText(Text::kTerminated));
        default:
            return std::string(GetText(Text::kFailed));
    }
}

// What the result line adds once a joined file has been checked against its checksum file.
std::string Verdict(CChecksumCheck::State state, const std::string& sidecar, bool toOutput) {
    switch (state) {
        case CChecksumCheck::State::kOk:
            return FormatText(Text::kJoinedMatches, {Printable(sidecar)});
        case CChecksumCheck::State::kBad:
            return FormatText(Text::kJoinedDoesNotMatch,
                              {Printable(sidecar),
                               GetText(toOutput ? Text::kReaderHasBytes : Text::kJoinedIsKept)});
        case CChecksumCheck::State::kUnlisted:
            return FormatText(Text::kJoinedNamesNoWhole, {Printable(sidecar)});
        default:
            return std::string(GetText(Text::kJoinedNotReadBack));
    }
}

// Gathers the set's pieces; false, once said why, when it cannot be joined.
bool GatherSet(CPieceSet& set, CTerminalSession& session) {
    const std::string shown = Printable(set.GetFolder() + set.GetStem());
    switch (set.Gather()) {
        case CPieceSet::Status::kComplete:
            // No answers No without a terminal: the question has said why.
            return set.ConfirmOneCut();
        case CPieceSet::Status::kNoFirst:
            session.Line("kestrup-cli: " + shown +
                         ".*: " + FormatText(Text::kNoFirstPiece, {Printable(set.GetStem())}));
            break;
        case CPieceSet::Status::kGap:
            session.Line("kestrup-cli: " + shown + ".*: " +
                         FormatText(Text::kPieceMissing,
                                    {Printable(FileName(set.PiecePath(set.GetNumber()))),
                                     Printable(FileName(set.PiecePath(set.GetHighest())))}));
            break;
        case CPieceSet::Status::kUnreadable:
            session.Line("kestrup-cli: " + Printable(set.GetFolder()) + ": " +
                         std::string(GetText(Text::kFolderUnreadable)));
            break;
    }
    return false;
}

// Before a join of a set with a piece missing or of the wrong length and recovery data beside
// it: the offer to rebuild the pieces first, holding no more than memory of blocks at once. Without
// enough recovery blocks the join goes on and asks about the missing piece as it always has.
void OfferRepair(const CAppendFile& job, std::uint64_t memory, CTerminalSession& session) {
    // A repair writes pieces: the set is held alone meanwhile, as a cut holds it. Not had, the
    // join's own lock tells the user.
    const std::string setLog =
        engine::LogPathOf(engine::kNativeStyle, CChecksumCheck::SidecarFor(job));
    platform::FileLock lock;
    const platform::FileLock::Result locked = lock.Lock(setLog, false);
    if (locked != platform::FileLock::Result::kLocked &&
        locked != platform::FileLock::Result::kUnavailable) {
        return;
    }
    std::vector<std::string> pieces;
    for (const std::string& entry : job.GetPieceList()) {
        pieces.emplace_back(engine::FileNamePart(engine::kNativeStyle, entry));
    }
    std::unique_ptr<CRecoveryCheck> check;
    CRecoveryReason problem;
    if (!recovery_report::RunInPhases([&](CRunProgress& progress) {
            check = CRecoveryCheck::CheckBeforeJoin(setLog, pieces, recovery_report::Threads(),
                                                    &progress, problem);
        })) {
        return;
    }
    if (!problem.IsNone()) {
        session.Line("kestrup-cli: " +
                     FormatText(Text::kRecoveryNotUsed, {Printable(RecoveryReasonText(problem))}));
    }
    if (session.Interrupted()) {
        session.Line("kestrup-cli: " + std::string(GetText(Text::kStopped)));
        return;
    }
    if (!check) return;
    const CRecoveryCheck::Report report = check->GetReport();
    const std::string summary = recovery_report::Summary(job.GetName(), report);
    if (!report.Repairable()) {
        session.Line("kestrup-cli: " + summary);
        return;
    }
    if (!session.OfferRepair(summary + std::string(GetText(Text::kSentenceEnd)) +
                             std::string(GetText(Text::kRebuildQuestion)))) {
        return;
    }
    std::string error;
    bool repaired = false;
    if (!recovery_report::RunInPhases([&](CRunProgress& progress) {
            repaired = check->Repair(recovery_report::Threads(), error, &progress, memory);
        })) {
        return;
    }
    if (!repaired) {
        session.Line("kestrup-cli: " +
                     (session.Interrupted()
                          ? std::string(GetText(Text::kStopped))
                          : FormatText(Text::kRepairFailed,
                                       {Printable(RecoveryReasonText(check->Problem()))})));
        return;
    }
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const CRecoveryCheck::FileReport& file = check->GetReport().files[i];
        if (report.files[i].state == CRecoveryCheck::FileState::kOk || file.foreign) continue;
        session.Line("kestrup-cli: " + Printable(file.path) + ": " +
                     std::string(GetText(Text::kRebuilt)));
        if (!file.backup.empty()) {
            session.Line("kestrup-cli: " + Printable(file.path) + ": " +
                         FormatText(Text::kKeptAs, {Printable(file.backup)}));
        }
    }
}

// What the check while joining found, said on the terminal; true to rebuild the pieces, asked
// when the recovery data can.
bool OnDamage(const CAppendFile& job, const CAppendFile::Damage& damage,
              const CRecoveryCheck::Report* report, CTerminalSession& session) {
    for (const std::string& piece : damage.pieces) {
        session.Line("kestrup-cli: " + Printable(piece) + ": " +
                     FormatText(Text::kDoesNotMatch, {Printable(FileName(damage.against))}));
    }
    if (report == nullptr) return false;
    const std::string summary = recovery_report::Summary(job.GetName(), *report);
    if (!report->Repairable()) {
        session.Line("kestrup-cli: " + summary);
        return false;
    }
    return session.OfferRepair(summary + std::string(GetText(Text::kSentenceEnd)) +
                               std::string(GetText(Text::kRebuildAndRejoin)));
}

using Jobs = std::list<std::pair<std::string, std::unique_ptr<CAppendFile>>>;

// As the document does: every log file becomes a target first, then each set; each with the
// file a question about it names. False when a file named cannot be joined.
bool OpenTargets(const CJoinList::Sources& sources, const std::string& name,
                 CTerminalSession& session, Jobs& jobs) {
    bool allOpened = true;
    for (const CJoinList::File& file : sources.files) {
        if (file.role != CJoinList::Role::kLog) continue;
        std::string error;
        std::unique_ptr<CAppendFile> job = ReadLogFile(file.path, error);
        if (!job) {
            session.Line("kestrup-cli: " + error);
            allOpened = false;
            continue;
        }
        jobs.emplace_back(file.path, std::move(job));
    }
    for (CPieceSet set : sources.sets) {
        if (!GatherSet(set, session)) {
            allOpened = false;
            continue;
        }
        jobs.emplace_back(set.GetPieces().front(),
                          set.MakeJob(name.empty() ? set.GetStem() : name));
    }
    for (const CJoinList::File& file : sources.files) {
        if (file.role == CJoinList::Role::kSetsLog) {
            session.Line("kestrup-cli: " + Printable(file.path) + ": " +
                         std::string(GetText(Text::kLeftOut)));
        }
    }
    for (const CJoinList::File& file : sources.files) {
        if (file.role == CJoinList::Role::kOther) {
            session.Line("kestrup-cli: " + Printable(file.path) + ": " +
                         std::string(GetText(Text::kNeitherLogNorPiece)));
            allOpened = false;
        }
    }
    return allOpened;
}

// What the terminal says of a join that ran: the pieces rebuilt and the result line (quiet:
// only for a join that did not give the whole file). True when it gave the whole file.
bool ReportJoin(const CAppendFile& job, const CChecksumFile& sidecar,
                const std::string& sidecarPath, const JoinOptions& options,
                CTerminalSession& session) {
    // The pieces joined again after a repair count once.
    const int pieces = std::min(session.GetSteps(), static_cast<int>(job.GetPieceList().size()));
    const CAppendFile::Damage& damage = job.GetDamage();
    if (damage.rebuilt && !options.progress.quiet) {
        for (const std::string& piece : damage.pieces) {
            session.Line("kestrup-cli: " + Printable(piece) + ": " +
                         std::string(GetText(Text::kRebuilt)));
        }
    }
    const std::string target =
        options.toStandardOutput
            ? std::string(GetText(Text::kStandardOutput))
            : engine::JoinTargetPath(engine::kNativeStyle, job.GetName(), job.GetLogDir(),
                                     options.settings.writeDir)
                  .path;
    const CAppendFile::RunEnd end = session.Terminated() && job.GetRunEnd() != RunEnd::kCompleted
                                        ? RunEnd::kTerminated
                                        : job.GetRunEnd();
    // Joined as it is: no run that holds bytes its set says are wrong reads as completed.
    const bool damaged =
        end == CAppendFile::RunEnd::kCompleted && !damage.pieces.empty() && !damage.rebuilt;
    bool whole = end == CAppendFile::RunEnd::kCompleted && !damaged;
    std::string verdict;
    if (end == CAppendFile::RunEnd::kCompleted && job.GetHashTarget()) {
        const CChecksumCheck::State state = CChecksumCheck::CheckJoined(sidecar, job);
        verdict = Verdict(state, FileName(sidecarPath), options.toStandardOutput);
        if (state == CChecksumCheck::State::kBad || state == CChecksumCheck::State::kNotChecked) {
            whole = false;
        }
    }
    // Quiet tells only of a join that did not give the whole file.
    if (whole && options.progress.quiet) return true;
    session.Line("kestrup-cli: " + Printable(target) + ": " +
                 FormatText(Text::kPiecesJoined,
                            {std::to_string(pieces), std::to_string(job.GetPieceList().size())}) +
                 std::string(GetText(Text::kListSeparator)) +
                 (damaged ? std::string(GetText(Text::kJoinedAsItIs)) : Describe(end)) +
                 (damaged && options.toStandardOutput &&
                          verdict.find(GetText(Text::kReaderHasBytes)) == std::string::npos
                      ? "; " + std::string(GetText(Text::kReaderHasBytes))
                      : std::string()) +
                 verdict);
    return whole;
}

// One target joined, and said how; true when it gave the whole file.
bool JoinTarget(CAppendFile& job, const JoinOptions& options, CTerminalSession& session) {
    // With a checksum file beside it, the joined file is checked against it.
    CChecksumFile sidecar;
    const std::string sidecarPath = CChecksumCheck::SidecarFor(job);
    const CChecksumFile::ReadResult read = sidecar.Read(sidecarPath, job.GetPieceList().size());
    // A checksum file that cannot be read fails the command, yet leaves a quiet join quiet.
    const bool sidecarRead =
        read == CChecksumFile::ReadResult::kMissing || read == CChecksumFile::ReadResult::kRead;
    if (!sidecarRead) session.Line(SidecarProblem(read, sidecar.GetErrorLine(), sidecarPath));
    job.SetHashTarget(read == CChecksumFile::ReadResult::kRead);
    OfferRepair(job, options.settings.recoveryMemory, session);
    // Stopped in the check or the repair: no join is begun.
    if (session.Interrupted()) return false;
    job.SetSettings(options.settings);
    job.SetToStandardOutput(options.toStandardOutput);
    job.SetDamageHandler(
        [&session, &job](const CAppendFile::Damage& damage, const CRecoveryCheck::Report* report) {
            return OnDamage(job, damage, report, session);
        });
    job.Append();
    return ReportJoin(job, sidecar, sidecarPath, options, session) && sidecarRead;
}

}  // namespace

int RunJoinCommand(const std::vector<std::string>& args) {
    JoinOptions options = DefaultJoinOptions();
    const JoinOptions defaults = options;
    std::string error;
    const ParseResult parsed = ParseJoinArguments(args, options, error);
    if (const auto status = ReportParse(parsed, "join", JoinUsage(defaults), error)) return *status;
    const CJoinList::Sources sources = CJoinList::SourcesOf(options.files);
    if (!options.name.empty() && sources.sets.size() != 1) {
        return *ReportParse(ParseResult::kUsageError, "join", JoinUsage(defaults),
                            std::string(GetText(Text::kNameNeedsOneSet)));
    }
    const auto logs = std::count_if(
        sources.files.begin(), sources.files.end(),
        [](const CJoinList::File& file) { return file.role == CJoinList::Role::kLog; });
    // The bytes of two sets on one output would make neither.
    if (options.toStandardOutput && static_cast<std::size_t>(logs) + sources.sets.size() != 1) {
        return *ReportParse(ParseResult::kUsageError, "join", JoinUsage(defaults),
                            std::string(GetText(Text::kOutputOneSet)));
    }
    // In its stored form, as the target's path is made from it.
    options.settings.writeDir =
        engine::NormalizeWriteDir(engine::kNativeStyle, options.settings.writeDir);

    CTerminalSession session(options.yesToOverwrite, options.progress.quiet,
                             options.progress.forceBar);
    Jobs jobs;
    bool allCompleted = OpenTargets(sources, options.name, session, jobs);
    for (const auto& [subject, job] : jobs) {
        if (session.Interrupted()) {
            allCompleted = false;
            break;
        }
        // A question may be about the target or a piece: the log file names both.
        session.SetSubject(subject);
        if (!JoinTarget(*job, options, session)) allCompleted = false;
    }
    // A signal after the last piece of the last run changes nothing that was done: Ctrl+C and
    // SIGTERM alike leave the status to the outcomes.
    return allCompleted ? 0 : 1;
}
