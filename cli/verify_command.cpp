/*
 * Checks what named log files describe and turns the findings into text lines or one JSON
 * document, plus an exit status. Control runs from the command function through the logs in turn:
 * the recovery data is examined first, and its status is handed to the checksum check, which
 * merges it with its own. A null JSON writer selects the text form throughout; with a writer, the
 * helpers add their keys to an object the command function has already opened, so the order of
 * calls is also the order of keys.
 */
#include "cli/verify_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/argument_parser.h"
#include "cli/cli_texts.h"
#include "cli/cut_options.h"
#include "cli/json_writer.h"
#include "cli/log_file_reader.h"
#include "cli/printable.h"
#include "cli/recovery_report.h"
#include "cli/sidecar_message.h"
#include "cli/terminal_session.h"
#include "engine/archive/path_rules.h"
#include "engine/jobs/append_file.h"
#include "engine/jobs/checksum_check.h"
#include "engine/recovery/recovery_check.h"

namespace {

// The callers print this view through data() with %s, so the texts returned here must end in a
// null character. With no default case, a compiler that warns about unhandled enumerators can
// point out a new state.
std::string_view Describe(CChecksumCheck::State state) {
    switch (state) {
        case CChecksumCheck::State::kOk:
            return GetText(Text::kChecksumOk);
        case CChecksumCheck::State::kBad:
            return GetText(Text::kChecksumBad);
        case CChecksumCheck::State::kMissing:
            return GetText(Text::kChecksumMissing);
        case CChecksumCheck::State::kUnlisted:
            return GetText(Text::kChecksumUnlisted);
        case CChecksumCheck::State::kNotChecked:
            break;
    }
    return GetText(Text::kChecksumNotChecked);
}

// Fixed words rather than the GetText wording used for the text output, since a program reading
// the JSON compares them literally.
const char* JsonState(CChecksumCheck::State state) {
    switch (state) {
        case CChecksumCheck::State::kOk:
            return "ok";
        case CChecksumCheck::State::kBad:
            return "mismatch";
        case CChecksumCheck::State::kMissing:
            return "missing";
        case CChecksumCheck::State::kUnlisted:
            return "unlisted";
        case CChecksumCheck::State::kNotChecked:
            break;
    }
    return "not checked";
}

// The "recovery" of a log's object: what its recovery data says, by state, with the counts
// (all 0 but for a set that was checked).
void WriteRecovery(CJsonWriter& json, const std::string& index, const char* state,
                   const CRecoveryCheck::Report* report) {
    json.Key("recovery");
    json.BeginObject();
    json.Key("index");
    json.String(index);
    json.Key("state");
    json.String(state);
    std::size_t count[3] = {};
    // A null report ends the loop before its first step, so the counts stay 0. Files in states
    // missing, damaged, damaged give 1, 2, 0.
    for (std::size_t i = 0; report && i < report->files.size(); ++i) {
        const CRecoveryCheck::FileState state = report->files[i].state;
        if (state == CRecoveryCheck::FileState::kMissing) ++count[0];
        if (state == CRecoveryCheck::FileState::kDamaged) ++count[1];
        if (state == CRecoveryCheck::FileState::kUnreadable) ++count[2];
    }
    const std::pair<const char*, std::size_t> numbers[] = {
        {"pieces_missing", count[0]},
        {"pieces_damaged", count[1]},
        {"pieces_unreadable", count[2]},
        {"recovery_blocks", report ? report->recoveryBlocks : 0},
        // The blocks a repair uses, and how many of them the set lacks.
        {"blocks_needed", report ? report->missingSlices : 0},
        {"blocks_lacking", report ? report->Needed() : 0},
    };
    for (const auto& [key, value] : numbers) {
        json.Key(key);
        json.Number(value);
    }
    // False for a whole set too, as nothing there needs repair; a reader tells the two apart by
    // "state".
    json.Key("repairable");
    json.Bool(report && !report->Whole() && report->Repairable());
    json.EndObject();
}

// The exit status of a set's recovery data: 0 whole, 1 repairable or not to be used, 2 not
// repairable; -1 when there is none. With json, its "recovery" in place of the lines.
int CheckRecovery(const CAppendFile& job, CJsonWriter* json) {
    const std::string index = CRecoveryCheck::IndexFor(job.GetLogFile());
    if (index.empty()) {
        // The key is written even without recovery data, so a reader finds "recovery" in the log's
        // object either way.
        if (json) {
            json->Key("recovery");
            json->Null();
        }
        return -1;
    }
    CRecoveryCheck check;
    // These locals are filled in by the callback and read after it, to tell why no verification
    // took place.
    CRecoveryCheck::LoadResult loaded = CRecoveryCheck::LoadResult::kMissing;
    std::string refused;
    const bool ran = recovery_report::RunInPhases([&](CRunProgress& progress) {
        loaded = check.Load(index, &progress);
        if (loaded != CRecoveryCheck::LoadResult::kRead) return;
        std::vector<std::string> pieces;
        // Only the file name of an entry is passed on, so a folder written in the log plays no
        // part in matching pieces to the set.
        for (const std::string& entry : job.GetPieceList()) {
            pieces.emplace_back(engine::FileNamePart(engine::kNativeStyle, entry));
        }
        refused = check.UsePieces(pieces);
        // A refusal skips the verification; its text then goes to SayLoaded below.
        if (refused.empty()) check.Verify(recovery_report::Threads(), &progress);
    });
    const CRecoveryCheck::Report& report = check.GetReport();
    if (!ran || !recovery_report::SayLoaded(loaded, index, check, refused)) {
        if (json) WriteRecovery(*json, index, "not used", nullptr);
        return 1;
    }
    // Tested before the verdicts below, because a stopped check has not seen enough to support
    // one. The report is withheld from the JSON, which leaves its counts at 0.
    if (report.stopped) {
        recovery_report::SayStopped();
        if (json) WriteRecovery(*json, index, "stopped", nullptr);
        return 1;
    }
    // An unreadable piece holds the status at 1 even if the set cannot be repaired as it stands; 2
    // needs a set that is neither whole nor repairable and has no unreadable piece.
    const int status = report.Whole() ? 0 : report.Repairable() || report.AnyUnreadable() ? 1 : 2;
    if (json) {
        WriteRecovery(*json, index,
                      status == 0   ? "whole"
                      : status == 2 ? "not repairable"
                                    : (report.Repairable() ? "repairable" : "unreadable"),
                      &report);
        return status;
    }
    recovery_report::PrintProblems(report);
    std::printf("%s\n", recovery_report::Summary(job.GetName(), report).c_str());
    return status;
}

// The checksum file's check of the pieces and the whole; with json, the log's "checksum" (null
// when none is read) in place of the lines.
int CheckPieces(const CAppendFile& job, int recovery, CJsonWriter* json) {
    const std::string sidecarPath = CChecksumCheck::SidecarFor(job);
    // Read here only to learn whether the file is missing. Any other result goes on to
    // VerifyPieces, whose report carries the problem.
    CChecksumFile sidecar;
    // Recovery data alone checks the pieces: no checksum file is then no fault.
    if (recovery >= 0 && sidecar.Read(sidecarPath, job.GetPieceList().size()) ==
                             CChecksumFile::ReadResult::kMissing) {
        if (json) {
            json->Key("checksum");
            json->Null();
        }
        return recovery;
    }
    const CChecksumCheck::Report report = CChecksumCheck::VerifyPieces(job);
    // Pushes out buffered lines first, so that an error on stderr does not overtake them when both
    // streams share a terminal.
    std::fflush(stdout);
    const std::string problem = SidecarProblem(report.sidecar, report.errorLine, sidecarPath);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        if (json) {
            json->Key("checksum");
            json->Null();
        }
        // An unusable checksum file counts as 1 but does not hide a worse recovery result: -1 and
        // 0 become 1, 2 stays 2.
        return std::max(recovery, 1);
    }
    const std::string whole = report.wholeName.empty() ? job.GetName() : report.wholeName;
    // The -1 for no recovery data disappears here: with all pieces good, max(-1, 0) is 0. A
    // recovery status of 2 outlasts good checksums.
    const int status = std::max(recovery, report.AllOk() ? 0 : 1);
    if (json) {
        json->Key("checksum");
        json->BeginObject();
        json->Key("file");
        json->String(sidecarPath);
        json->Key("pieces");
        json->BeginArray();
        for (const CChecksumCheck::Piece& piece : report.pieces) {
            json->BeginObject();
            json->Key("name");
            json->String(engine::FileNamePart(engine::kNativeStyle, piece.entry));
            json->Key("path");
            json->String(job.PiecePath(piece.entry));
            json->Key("state");
            json->String(JsonState(piece.state));
            json->EndObject();
        }
        json->EndArray();
        json->Key("whole");
        json->BeginObject();
        json->Key("name");
        json->String(whole);
        json->Key("state");
        json->String(JsonState(report.whole));
        json->EndObject();
        json->EndObject();
        return status;
    }
    for (const CChecksumCheck::Piece& piece : report.pieces) {
        // Good pieces get no line of their own; the closing line still counts them.
        if (piece.state == CChecksumCheck::State::kOk) continue;
        std::printf("%s: %s\n", Printable(job.PiecePath(piece.entry)).c_str(),
                    Describe(piece.state).data());
    }
    const std::size_t count = report.pieces.size();
    std::printf("%s (%s): %s\n", Printable(whole).c_str(),
                (count == 1 ? std::string(GetText(Text::kOnePiece))
                            : FormatText(Text::kPieces, {std::to_string(count)}))
                    .c_str(),
                (report.whole == CChecksumCheck::State::kBad ? GetText(Text::kWholeBad)
                                                             : Describe(report.whole))
                    .data());
    return status;
}

}  // namespace

int RunVerifyCommand(const std::vector<std::string>& args) {
    ProgressOptions progress;
    bool json = false;
    CArgumentParser parser;
    AddProgressFlags(parser, progress);
    parser.AddFlag("--json", [&json] { json = true; });
    std::vector<std::string> logFiles;
    if (const auto status =
            ParseLogFileArguments("verify", GetText(Text::kVerifyUsage), args, parser, logFiles)) {
        return *status;
    }
    // Made once the arguments are known good: it installs the terminal's host.
    CTerminalSession session(false, progress.quiet, progress.forceBar);
    // Stays empty without --json, which is what makes the pointers passed below null. The session
    // draws on stderr, so stdout is left to the document.
    std::optional<CJsonWriter> writer;
    if (json) {
        writer.emplace(stdout);
        writer->BeginObject();
        writer->Key("logs");
        writer->BeginArray();
    }
    int status = 0;
    for (const std::string& log : logFiles) {
        // Ctrl+C ends the run between two log files too; those not begun are left out.
        if (session.Interrupted()) {
            status = 1;
            // Leaves the loop instead of returning, so the JSON array and object are still closed
            // below.
            break;
        }
        std::string error;
        const std::unique_ptr<CAppendFile> job = ReadLogFile(log, error);
        // Stands when the log cannot be read; otherwise CheckPieces replaces it.
        int logStatus = 1;
        if (writer) {
            writer->BeginObject();
            writer->Key("log");
            writer->String(log);
            writer->Key("target");
            job ? writer->String(job->GetName()) : writer->Null();
        }
        if (job) {
            // Must precede CheckPieces, which needs this status to decide whether a missing
            // checksum file matters.
            const int recovery = CheckRecovery(*job, writer ? &*writer : nullptr);
            logStatus = CheckPieces(*job, recovery, writer ? &*writer : nullptr);
        } else {
            std::fflush(stdout);
            std::fprintf(stderr, "kestrup-cli: %s\n", error.c_str());
            if (writer) {
                // Nulls stand in for the two checks that did not run, keeping the same keys as for
                // a log that was read.
                for (const char* key : {"recovery", "checksum"}) {
                    writer->Key(key);
                    writer->Null();
                }
            }
        }
        if (writer) {
            writer->Key("error");
            error.empty() ? writer->Null() : writer->String(error);
            writer->Key("status");
            // The cast needs a status of 0 or more, which holds because CheckPieces does not pass
            // -1 on.
            writer->Number(static_cast<std::uint64_t>(logStatus));
            writer->EndObject();
        }
        // The worst log so far decides: statuses 0, 2, 1 give 2.
        status = std::max(status, logStatus);
    }
    if (writer) {
        writer->EndArray();
        writer->EndObject();
        writer->Finish();
    }
    return status;
}
