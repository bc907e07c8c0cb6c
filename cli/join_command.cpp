#include "cli/join_command.h"

#include <cstdio>
#include <list>
#include <memory>

#include "cli/join_options.h"
#include "cli/log_file_reader.h"
#include "cli/printable.h"
#include "cli/terminal_session.h"
#include "engine/append_file.h"
#include "engine/path_rules.h"

namespace {

const char* Describe(CAppendFile::RunEnd end) {
    switch (end) {
        case CAppendFile::RunEnd::kCompleted:
            return "completed";
        case CAppendFile::RunEnd::kCancelled:
            return "cancelled";
        case CAppendFile::RunEnd::kRefused:
            return "stopped: the file already exists";
        default:
            return "failed";
    }
}

}  // namespace

int RunJoinCommand(const std::vector<std::string>& args) {
    JoinOptions options = DefaultJoinOptions();
    const JoinOptions defaults = options;
    std::string error;
    const ParseResult parsed = ParseJoinArguments(args, options, error);
    if (const auto status = ReportParse(parsed, "join", JoinUsage(defaults), error)) return *status;
    CAppendFile::SetAppendWriteDir(options.writeDir);

    CTerminalSession session(options.yesToOverwrite);

    // As the document does: every log file becomes a target first, then each is joined.
    bool allCompleted = true;
    std::list<std::pair<std::string, std::unique_ptr<CAppendFile>>> jobs;
    for (const std::string& log : options.logFiles) {
        std::unique_ptr<CAppendFile> job = ReadLogFile(log, error);
        if (!job) {
            session.Line("kestrup-cli: " + log + ": " + error);
            allCompleted = false;
            continue;
        }
        jobs.emplace_back(log, std::move(job));
    }
    for (const auto& [log, job] : jobs) {
        if (session.Interrupted()) {
            allCompleted = false;
            break;
        }
        // A question may be about the target or a piece: the log file names both.
        session.SetSubject(log);
        job->Append();
        const int pieces = session.GetSteps();
        const std::string target =
            engine::JoinTargetPath(engine::kNativeStyle, job->m_strName, job->m_strLogDir,
                                   CAppendFile::GetAppendWriteDir())
                .path;
        session.Line("kestrup-cli: " + Printable(target) + ": " + std::to_string(pieces) + " of " +
                     std::to_string(job->m_PieceList.size()) + " pieces joined, " +
                     Describe(job->GetRunEnd()));
        if (job->GetRunEnd() != CAppendFile::RunEnd::kCompleted) allCompleted = false;
    }
    return allCompleted ? 0 : 1;
}
