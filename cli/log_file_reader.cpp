/*
 * Loads log files for commands and checks the arguments of commands that work on them. ReadLogFile
 * reads a path through an archive into a CAppendFile, and turns a failed open, a file that is not
 * regular or an archive exception into a message and a null result. ParseLogFileArguments checks
 * the list of files without reading their contents.
 */
#include "cli/log_file_reader.h"

#include "cli/argument_parser.h"
#include "cli/cli_texts.h"
#include "cli/printable.h"
#include "engine/archive/archive.h"
#include "engine/archive/archive_exception.h"
#include "engine/jobs/append_file.h"
#include "platform/error.h"
#include "platform/file.h"
#include "res/resource.h"

std::unique_ptr<CAppendFile> ReadLogFile(const std::string& path, std::string& error,
                                         const LogEntryHandler& each) {
    platform::File file;
    // Only a regular file: a device or a pipe is no log, and reading one need never end.
    if (file.OpenForRead(path) != platform::Error::kNone) {
        // This message carries the system's error code; the later failures pass 0 and add their
        // reason in parentheses.
        error = EngineMessage(IDP_CANNOT_OPEN_LOG, path, platform::GetLastError());
        return nullptr;
    }
    if (!file.IsRegularFile()) {
        error = EngineMessage(IDP_CANNOT_OPEN_LOG, path, 0) + " (" +
                std::string(GetText(Text::kNotRegularFile)) + ")";
        return nullptr;
    }
    auto job = std::make_unique<CAppendFile>();
    if (each) {
        // Refers to the caller's handler and to the job object itself, not to the unique_ptr, so
        // it may run only while this call lasts.
        job->SetEachEntry([&each, &job = *job](const std::string& entry) { each(job, entry); });
    }
    try {
        CArchive ar(file, CArchive::load, path);
        job->Serialize(ar);
    } catch (const CArchiveException& e) {
        // Entries read before the exception may already have gone to the handler, so a null result
        // does not mean that it was never called.
        error =
            EngineMessage(IDP_CANNOT_OPEN_LOG, path, 0) + " (" +
            std::string(GetText(e.m_cause == CArchiveException::endOfFile ? Text::kLogEndsEarly
                                                                          : Text::kLogUnreadable)) +
            ")";
        return nullptr;
    }
    // The handler was for this reading only.
    job->SetEachEntry(nullptr);
    return job;
}

std::optional<int> ParseLogFileArguments(const char* command, std::string_view usage,
                                         const std::vector<std::string>& args,
                                         const CArgumentParser& parser,
                                         std::vector<std::string>& logFiles) {
    std::string error;
    ParseResult parsed = parser.Parse(args, logFiles, error);
    // Tested only after a good parse, so that help or an earlier error is not replaced.
    if (parsed == ParseResult::kRun && logFiles.empty()) {
        error = GetText(Text::kNoLogGiven);
        parsed = ParseResult::kUsageError;
    }
    // A stream has passed once it is read: there is no set in it to look at again.
    for (const std::string& file : logFiles) {
        if (parsed != ParseResult::kRun) break;
        platform::File opened;
        // "-" is refused by name, without opening it. A path that cannot be opened passes here,
        // since only an opened stream is refused.
        if (file == "-" ||
            (opened.OpenForRead(file) == platform::Error::kNone && opened.IsStream())) {
            error = FormatText(Text::kStreamNotASet, {"'" + Printable(file) + "'", command});
            parsed = ParseResult::kUsageError;
        }
    }
    return ReportParse(parsed, command, std::string(usage), error);
}
