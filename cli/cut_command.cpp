#include "cli/cut_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <memory>

#include "cli/cut_options.h"
#include "cli/interrupt_watcher.h"
#include "cli/terminal_output.h"
#include "cli/terminal_progress_host.h"
#include "cli/terminal_prompt.h"
#include "engine/cut_file.h"
#include "platform/modal_host.h"
#include "platform/prompt.h"
#include "res/resource.h"

namespace {

void ApplySettings(const CutOptions& options) {
    CCutFile::m_dwCutSize = options.cutSize;
    CCutFile::m_bTextCutMode = options.textCutMode;
    CCutFile::m_nExtStart = options.extStart;
    CCutFile::m_bLogging = options.logging;
    CCutFile::SetCutWriteDir(options.writeDir);
}

const char* Describe(CCutFile::RunEnd end) {
    switch (end) {
        case CCutFile::RunEnd::kCompleted:
            return "completed";
        case CCutFile::RunEnd::kCancelled:
            return "cancelled";
        case CCutFile::RunEnd::kRefused:
            return "stopped at an existing piece";
        default:
            return "failed";
    }
}

}  // namespace

int RunCutCommand(const std::vector<std::string>& args) {
    CutOptions options = DefaultCutOptions();
    const CutOptions defaults = options;
    std::string error;
    switch (ParseCutArguments(args, options, error)) {
        case ParseResult::kHelp:
            std::fputs(CutUsage(defaults).c_str(), stdout);
            return 0;
        case ParseResult::kUsageError:
            std::fprintf(stderr, "kestrup-cli cut: %s\n\n%s", error.c_str(),
                         CutUsage(defaults).c_str());
            return 2;
        case ParseResult::kRun:
            break;
    }
    ApplySettings(options);

    CInterruptWatcher interrupts;  // first, so every later thread leaves SIGINT to it
    CTerminalOutput output(stderr);
    CTerminalPrompt prompt(output, STDIN_FILENO, ::isatty(STDIN_FILENO) == 1,
                           options.yesToOverwrite, interrupts.WakeDescriptor());
    CTerminalProgressHost host(output, ::isatty(STDERR_FILENO) == 1, interrupts);
    platform::SetPromptHandler(
        [&prompt](unsigned id, unsigned style) { return prompt.Ask(id, style); });
    platform::SetModalHost(&host);

    // As the document does: every file becomes a job first, then the jobs are cut in order.
    bool allCompleted = true;
    std::list<std::unique_ptr<CCutFile>> jobs;
    for (const std::string& file : options.files) {
        prompt.SetSubject(file);
        const bool added = std::any_of(jobs.begin(), jobs.end(),
                                       [&](const auto& job) { return job->GetPathName() == file; });
        if (added) {
            platform::MessageBox(IDP_ALREADY_ADDED, MB_OK);
            allCompleted = false;
            continue;
        }
        try {
            jobs.push_back(std::make_unique<CCutFile>(file));
        } catch (const CCutFile::CCutFileException&) {
            allCompleted = false;
        }
    }
    for (const auto& job : jobs) {
        if (interrupts.Interrupted()) {
            allCompleted = false;
            break;
        }
        prompt.SetSubject(job->GetPathName());
        job->Cut();
        const int pieces = host.GetSteps();
        output.Line("kestrup-cli: " + job->GetPathName() + ": " + std::to_string(pieces) +
                    (pieces == 1 ? " piece, " : " pieces, ") + Describe(job->GetRunEnd()));
        if (job->GetRunEnd() != CCutFile::RunEnd::kCompleted) allCompleted = false;
    }

    jobs.clear();
    platform::SetModalHost(nullptr);
    platform::SetPromptHandler({});
    return allCompleted ? 0 : 1;
}
