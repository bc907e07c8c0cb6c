#include "cli/cut_command.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <memory>
#include <optional>

#include "cli/cli_texts.h"
#include "cli/cut_options.h"
#include "cli/printable.h"
#include "cli/terminal_session.h"
#include "engine/archive/path_rules.h"
#include "engine/jobs/cut_file.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/prompt.h"
#include "res/resource.h"

namespace {

std::string_view Describe(CCutFile::RunEnd end) {
    switch (end) {
        case CCutFile::RunEnd::kCompleted:
            return GetText(Text::kCompleted);
        case CCutFile::RunEnd::kCancelled:
            return GetText(Text::kCancelled);
        case CCutFile::RunEnd::kRefused:
            return GetText(Text::kStoppedAtExistingPiece);
        case CCutFile::RunEnd::kTerminated:
            return GetText(Text::kTerminated);
        default:
            return GetText(Text::kFailed);
    }
}

// A runaway count (--size 1 on a large file) is cut only once confirmed.
bool PieceCountAccepted(const CCutFile& job, bool yes, CTerminalSession& session) {
    if (yes || job.GetPieceCount() <= kPieceLimit) return true;
    // In text cut mode the most it can write may be far more than the lines give.
    const std::uint64_t count = job.CountPieces();
    if (count <= kPieceLimit) return true;
    const std::string pieces = std::to_string(count);
    const std::string limit = std::to_string(kPieceLimit);
    const std::string shown = Printable(job.GetPathName());
    session.Line("kestrup-cli: " + shown + ": " + FormatText(Text::kManyPieces, {limit}));
    if (session.Confirm(FormatText(Text::kManyPiecesQuestion, {pieces}))) return true;
    session.Line("kestrup-cli: " + shown + ": " +
                 FormatText(Text::kManyPiecesNotCut, {pieces, limit}));
    return false;
}

}  // namespace

int RunCutCommand(const std::vector<std::string>& args) {
    CutOptions options = DefaultCutOptions();
    const CutOptions defaults = options;
    std::string error;
    const ParseResult parsed = ParseCutArguments(args, options, error);
    if (const auto status = ReportParse(parsed, "cut", CutUsage(defaults), error)) return *status;

    // A stream is known by what it is, not by its name: a FIFO, a process substitution.
    std::optional<platform::File> stream;
    std::string streamArg;
    std::vector<std::string> files;
    for (const std::string& name : options.files) {
        platform::File file;
        const bool opened = NamesStandardInput(name)
                                ? file.Duplicate(0) == platform::Error::kNone
                                : file.OpenForRead(name) == platform::Error::kNone;
        if (!opened || !(NamesStandardInput(name) || file.IsStream())) {
            files.push_back(name);
            continue;
        }
        if (stream) {
            return *ReportParse(ParseResult::kUsageError, "cut", CutUsage(defaults),
                                std::string(GetText(Text::kOneStream)));
        }
        stream = std::move(file);
        streamArg = name;
    }
    std::string refused;
    if (stream && options.name.empty()) {
        refused = FormatText(Text::kStreamNeedsName, {"'" + Printable(streamArg) + "'"});
    } else if (!stream && !options.name.empty()) {
        refused =
            FormatText(Text::kNameNeedsStream, {"'" + Printable(options.files.front()) + "'"});
    } else if (stream && options.settings.pieceCount != 0) {
        refused = GetText(Text::kStreamNoPieces);
    } else if (stream &&
               (options.settings.recoveryPercent != 0 || options.settings.recoveryBlocks != 0)) {
        refused = GetText(Text::kStreamNoRecovery);
    }
    if (!refused.empty()) {
        return *ReportParse(ParseResult::kUsageError, "cut", CutUsage(defaults), refused);
    }

    CTerminalSession session(options.yesToOverwrite, options.progress.quiet,
                             options.progress.forceBar);

    // As the document does: every file becomes a job first, then the jobs are cut in order.
    bool allCompleted = true;
    std::list<std::unique_ptr<CCutFile>> jobs;
    const std::string currentDir = platform::GetCurrentDirectory();
    if (stream) {
        // Its pieces are named as those of a file of its name in the current folder.
        jobs.push_back(std::make_unique<CCutFile>(
            engine::AbsolutePath(engine::kNativeStyle, options.name, currentDir),
            std::move(*stream), options.settings));
        if (options.settings.logging && !jobs.back()->CanLogNames()) {
            session.Line("kestrup-cli: " + Printable(jobs.back()->GetPathName()) + ": " +
                         std::string(GetText(Text::kNameNotInCp932)));
            return 1;
        }
    }
    for (const std::string& name : files) {
        // A job's path is a full path: the piece names are made from it, and two relative
        // names without a dot would otherwise both become ".000" in their folders.
        const std::string file = engine::AbsolutePath(engine::kNativeStyle, name, currentDir);
        session.SetSubject(file);
        // By identity: ./m.avi and m.avi, or a link and its file, are one file named twice.
        platform::File::Id id;
        const bool known = platform::GetFileId(file, id) == platform::Error::kNone;
        const bool added = std::any_of(jobs.begin(), jobs.end(), [&](const auto& job) {
            return job->GetPathName() == file || (known && job->GetSourceId() == id);
        });
        if (added) {
            platform::MessageBox(IDP_ALREADY_ADDED, MB_OK);
            allCompleted = false;
            continue;
        }
        try {
            auto job = std::make_unique<CCutFile>(file, options.settings);
            if (options.settings.logging && !job->CanLogNames()) {
                session.Line("kestrup-cli: " + Printable(job->GetPathName()) + ": " +
                             std::string(GetText(Text::kNameNotInCp932)));
                allCompleted = false;
                continue;
            }
            jobs.push_back(std::move(job));
        } catch (const CCutFile::CCutFileException&) {
            allCompleted = false;
        }
    }
    if (options.settings.pieceCount != 0) {
        for (const auto& job : jobs) {
            if (job->GetFileSize() >= options.settings.pieceCount) continue;
            const std::string error =
                FormatText(Text::kTooFewBytes,
                           {Printable(job->GetPathName()), std::to_string(job->GetFileSize()),
                            std::to_string(options.settings.pieceCount)});
            return *ReportParse(ParseResult::kUsageError, "cut", CutUsage(defaults), error);
        }
    }
    for (const auto& job : jobs) {
        if (session.Interrupted()) {
            allCompleted = false;
            break;
        }
        session.SetSubject(job->GetPathName());
        if (!PieceCountAccepted(*job, options.yesToOverwrite, session)) {
            allCompleted = false;
            continue;
        }
        job->Cut();
        const int pieces = session.GetSteps();
        // A question answered for the user on termination ends the run that way too.
        const CCutFile::RunEnd end = session.Terminated() && job->GetRunEnd() != RunEnd::kCompleted
                                         ? RunEnd::kTerminated
                                         : job->GetRunEnd();
        if (end != CCutFile::RunEnd::kCompleted) allCompleted = false;
        // Quiet tells only of a run that did not complete.
        if (end == CCutFile::RunEnd::kCompleted && options.progress.quiet) continue;
        const std::string count = pieces == 1 ? std::string(GetText(Text::kOnePiece))
                                              : FormatText(Text::kPieces, {std::to_string(pieces)});
        session.Line("kestrup-cli: " + Printable(job->GetPathName()) + ": " + count + ", " +
                     std::string(Describe(end)));
        const std::vector<std::string>& recovery = job->GetRecoveryFiles();
        if (end == CCutFile::RunEnd::kCompleted && !recovery.empty()) {
            session.Line(
                "kestrup-cli: " + Printable(recovery.front()) + ": " +
                (recovery.size() == 2
                     ? std::string(GetText(Text::kRecoveryVolume))
                     : FormatText(Text::kRecoveryVolumes, {std::to_string(recovery.size() - 1)})));
        }
    }

    // A signal after the last piece of the last run changes nothing that was done: Ctrl+C and
    // SIGTERM alike leave the status to the outcomes (main ends an unfinished one by the signal).
    return allCompleted ? 0 : 1;
}
