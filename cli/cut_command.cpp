#include "cli/cut_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The arguments of a cut: at most one stream, known by what it is rather than by its name (a
// FIFO, a process substitution), and the files.
struct CutSources {
    std::optional<platform::File> stream;
    std::string streamArg;
    std::vector<std::string> files;
};

// False when more than one argument is a stream.
bool SortSources(const std::vector<std::string>& names, CutSources& sources) {
    for (const std::string& name : names) {
        platform::File file;
        const bool opened = NamesStandardInput(name)
                                ? file.Duplicate(0) == platform::Error::kNone
                                : file.OpenForRead(name) == platform::Error::kNone;
        if (!opened || !(NamesStandardInput(name) || file.IsStream())) {
            sources.files.push_back(name);
            continue;
        }
        if (sources.stream) return false;
        sources.stream = std::move(file);
        sources.streamArg = name;
    }
    return true;
}

// Why these options cannot cut what was given, as a usage error; empty when they can. A
// stream's size is known only at its end, so neither a piece count nor recovery data can be
// planned for it.
std::string StreamRefusal(const CutOptions& options, const CutSources& sources) {
    if (sources.stream && options.name.empty()) {
        return FormatText(Text::kStreamNeedsName, {"'" + Printable(sources.streamArg) + "'"});
    }
    if (!sources.stream && !options.name.empty()) {
        return FormatText(Text::kNameNeedsStream, {"'" + Printable(options.files.front()) + "'"});
    }
    if (sources.stream && options.settings.pieceCount != 0) {
        return std::string(GetText(Text::kStreamNoPieces));
    }
    if (sources.stream &&
        (options.settings.recoveryPercent != 0 || options.settings.recoveryBlocks != 0)) {
        return std::string(GetText(Text::kStreamNoRecovery));
    }
    return {};
}

// Whether the log file's encoding holds the names the job writes; told when it does not.
bool LogsNames(const CCutFile& job, const CutOptions& options, CTerminalSession& session) {
    if (!options.settings.logging || job.CanLogNames()) return true;
    session.Line("kestrup-cli: " + Printable(job.GetPathName()) + ": " +
                 std::string(GetText(Text::kNameNotInCp932)));
    return false;
}

// As the document does: every file becomes a job before any is cut. False when one of them
// could not (told as it was met).
bool AddFileJobs(const std::vector<std::string>& files, const CutOptions& options,
                 const std::string& currentDir, CTerminalSession& session,
                 std::list<std::unique_ptr<CCutFile>>& jobs) {
    bool allAdded = true;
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
            allAdded = false;
            continue;
        }
        try {
            auto job = std::make_unique<CCutFile>(file, options.settings);
            if (!LogsNames(*job, options, session)) {
                allAdded = false;
                continue;
            }
            jobs.push_back(std::move(job));
        } catch (const CCutFile::CCutFileException&) {
            allAdded = false;
        }
    }
    return allAdded;
}

// A piece count the first job too small for is a usage error; empty when every job holds a
// byte for each piece.
std::string TooFewBytes(const std::list<std::unique_ptr<CCutFile>>& jobs,
                        std::uint64_t pieceCount) {
    if (pieceCount == 0) return {};
    for (const auto& job : jobs) {
        if (job->GetFileSize() >= pieceCount) continue;
        return FormatText(Text::kTooFewBytes,
                          {Printable(job->GetPathName()), std::to_string(job->GetFileSize()),
                           std::to_string(pieceCount)});
    }
    return {};
}

// One job's run and its lines; true when it completed.
bool CutJob(CCutFile& job, const CutOptions& options, CTerminalSession& session) {
    session.SetSubject(job.GetPathName());
    if (!PieceCountAccepted(job, options.yesToOverwrite, session)) return false;
    job.Cut();
    const int pieces = session.GetSteps();
    // A question answered for the user on termination ends the run that way too.
    const CCutFile::RunEnd end = session.Terminated() && job.GetRunEnd() != RunEnd::kCompleted
                                     ? RunEnd::kTerminated
                                     : job.GetRunEnd();
    // Quiet tells only of a run that did not complete.
    if (end == CCutFile::RunEnd::kCompleted && options.progress.quiet) return true;
    const std::string count = pieces == 1 ? std::string(GetText(Text::kOnePiece))
                                          : FormatText(Text::kPieces, {std::to_string(pieces)});
    session.Line("kestrup-cli: " + Printable(job.GetPathName()) + ": " + count +
                 std::string(GetText(Text::kListSeparator)) + std::string(Describe(end)));
    const std::vector<std::string>& recovery = job.GetRecoveryFiles();
    if (end == CCutFile::RunEnd::kCompleted && !recovery.empty()) {
        session.Line("kestrup-cli: " + Printable(recovery.front()) + ": " +
                     (recovery.size() == 2 ? std::string(GetText(Text::kRecoveryVolume))
                                           : FormatText(Text::kRecoveryVolumes,
                                                        {std::to_string(recovery.size() - 1)})));
    }
    return end == CCutFile::RunEnd::kCompleted;
}

}  // namespace

int RunCutCommand(const std::vector<std::string>& args) {
    CutOptions options = DefaultCutOptions();
    const CutOptions defaults = options;
    std::string error;
    const ParseResult parsed = ParseCutArguments(args, options, error);
    if (const auto status = ReportParse(parsed, "cut", CutUsage(defaults), error)) return *status;

    CutSources sources;
    if (!SortSources(options.files, sources)) {
        return *ReportParse(ParseResult::kUsageError, "cut", CutUsage(defaults),
                            std::string(GetText(Text::kOneStream)));
    }
    if (const std::string refused = StreamRefusal(options, sources); !refused.empty()) {
        return *ReportParse(ParseResult::kUsageError, "cut", CutUsage(defaults), refused);
    }

    CTerminalSession session(options.yesToOverwrite, options.progress.quiet,
                             options.progress.forceBar);

    std::list<std::unique_ptr<CCutFile>> jobs;
    const std::string currentDir = platform::GetCurrentDirectory();
    if (sources.stream) {
        // Its pieces are named as those of a file of its name in the current folder.
        jobs.push_back(std::make_unique<CCutFile>(
            engine::AbsolutePath(engine::kNativeStyle, options.name, currentDir),
            std::move(*sources.stream), options.settings));
        if (!LogsNames(*jobs.back(), options, session)) return 1;
    }
    bool allCompleted = AddFileJobs(sources.files, options, currentDir, session, jobs);
    if (const std::string few = TooFewBytes(jobs, options.settings.pieceCount); !few.empty()) {
        return *ReportParse(ParseResult::kUsageError, "cut", CutUsage(defaults), few);
    }
    for (const auto& job : jobs) {
        if (session.Interrupted()) {
            allCompleted = false;
            break;
        }
        if (!CutJob(*job, options, session)) allCompleted = false;
    }

    // A signal after the last piece of the last run changes nothing that was done: Ctrl+C and
    // SIGTERM alike leave the status to the outcomes (main ends an unfinished one by the signal).
    return allCompleted ? 0 : 1;
}
