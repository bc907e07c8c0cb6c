#include "cli/show_command.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "cli/argument_parser.h"
#include "cli/cli_texts.h"
#include "cli/interrupt_watcher.h"
#include "cli/json_writer.h"
#include "cli/log_file_reader.h"
#include "cli/printable.h"
#include "engine/archive/path_rules.h"
#include "engine/jobs/append_file.h"
#include "platform/error.h"
#include "platform/file.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrup-cli show [--json] LOG.kpl...\n"
    "\n"
    "Prints what each log file holds: the name of the file it joins into, the log file's\n"
    "folder, and each piece in join order with its size, or \"missing\" when it cannot be\n"
    "opened, then the total.\n"
    "\n"
    "  --json       one JSON document instead: {\"logs\": [...]}, for each log file its\n"
    "               target, log_folder, pieces (name, path, size or null, state \"ok\",\n"
    "               \"missing\" or \"unreadable\"), totals and error (null when it was read)\n"
    "  -h, --help   show this text\n"
    "\n"
    "Ctrl+C stops the listing.\n"
    "\n"
    "Exit status: 0 when every log file was read, 1 when one could not be or the listing\n"
    "was stopped, 2 for a usage error.\n";

// Thrown between two entries once Ctrl+C or SIGTERM came.
struct Interrupted {};

// One log file's listing, printed as its entries are read: a log of millions of entries is
// never held. As lines, or with json as one object of the document's "logs".
class Listing {
public:
    Listing(CJsonWriter* json, const std::string& log, bool separated)
        : m_json(json), m_separated(separated) {
        if (!m_json) return;
        m_json->BeginObject();
        m_json->Key("log");
        m_json->String(log);
    }

    bool Begun() const { return m_begun; }

    void Entry(const CAppendFile& job, const std::string& entry) {
        Begin(job);
        ++m_count;
        const std::string path =
            engine::JoinPiecePath(engine::kNativeStyle, entry, job.m_strLogDir);
        platform::File piece;
        std::uint64_t size = 0;
        const char* state = "ok";
        if (job.OpenPiece(entry, piece) != platform::Error::kNone) {
            const int error = platform::GetLastError();
            state = error == ENOENT || error == ENOTDIR ? "missing" : "unreadable";
        } else if (piece.GetSize(size) != platform::Error::kNone) {
            state = "unreadable";
        }
        const bool ok = state == std::string_view("ok");
        if (ok) {
            m_total += size;
        } else {
            ++(state == std::string_view("missing") ? m_missing : m_unreadable);
        }
        if (m_json) {
            m_json->BeginObject();
            m_json->Key("name");
            m_json->String(engine::FileNamePart(engine::kNativeStyle, entry));
            m_json->Key("path");
            m_json->String(path);
            m_json->Key("size");
            ok ? m_json->Number(size) : m_json->Null();
            m_json->Key("state");
            m_json->String(state);
            m_json->EndObject();
            return;
        }
        if (!ok) {
            std::printf("  %12s  %s\n", "missing", Printable(path).c_str());
            return;
        }
        std::printf("  %12llu  %s\n", static_cast<unsigned long long>(size),
                    Printable(path).c_str());
    }

    // The listing's end: with json, error is why the log file was not read to its end.
    void End(const CAppendFile* job, const std::string& error) {
        if (m_json) {
            EndObject(error);
            return;
        }
        if (!job) return;
        Begin(*job);
        const std::uint64_t missing = m_missing + m_unreadable;
        std::printf("total: %llu %s, %llu bytes", static_cast<unsigned long long>(m_count),
                    m_count == 1 ? "piece" : "pieces", static_cast<unsigned long long>(m_total));
        if (missing != 0) std::printf(", %llu missing", static_cast<unsigned long long>(missing));
        std::printf("\n");
    }

private:
    void Begin(const CAppendFile& job) {
        if (std::exchange(m_begun, true)) return;
        if (m_json) {
            m_json->Key("target");
            m_json->String(job.m_strName);
            m_json->Key("log_folder");
            m_json->String(job.m_strLogDir);
            m_json->Key("pieces");
            m_json->BeginArray();
            return;
        }
        if (m_separated) std::printf("\n");
        std::printf("target: %s\n", Printable(job.m_strName).c_str());
        // An empty log folder: the log file was named without one, relative to the current
        // folder.
        std::printf("log folder: %s\n", job.m_strLogDir.empty()
                                            ? "(the current folder)"
                                            : Printable(job.m_strLogDir).c_str());
    }

    void EndObject(const std::string& error) {
        if (m_begun) {
            m_json->EndArray();
        } else {
            // Nothing of the log file was read.
            for (const char* key : {"target", "log_folder"}) {
                m_json->Key(key);
                m_json->Null();
            }
            m_json->Key("pieces");
            m_json->BeginArray();
            m_json->EndArray();
        }
        m_json->Key("totals");
        m_json->BeginObject();
        for (const auto& [key, value] :
             {std::pair{"pieces", m_count}, std::pair{"bytes", m_total},
              std::pair{"missing", m_missing}, std::pair{"unreadable", m_unreadable}}) {
            m_json->Key(key);
            m_json->Number(value);
        }
        m_json->EndObject();
        m_json->Key("error");
        error.empty() ? m_json->Null() : m_json->String(error);
        m_json->EndObject();
    }

    CJsonWriter* m_json;
    bool m_separated;
    bool m_begun = false;
    std::uint64_t m_count = 0;
    std::uint64_t m_total = 0;
    std::uint64_t m_missing = 0;
    std::uint64_t m_unreadable = 0;
};

}  // namespace

int RunShowCommand(const std::vector<std::string>& args) {
    bool json = false;
    CArgumentParser parser;
    parser.AddFlag("--json", [&json] { json = true; });
    std::vector<std::string> logFiles;
    if (const auto status = ParseLogFileArguments("show", kUsage, args, parser, logFiles)) {
        return *status;
    }
    std::optional<CJsonWriter> writer;
    if (json) {
        writer.emplace(stdout);
        writer->BeginObject();
        writer->Key("logs");
        writer->BeginArray();
    }
    // Closed however the listing ends, so that what was listed is a whole document.
    const auto finish = [&] {
        if (!writer) return;
        writer->EndArray();
        writer->EndObject();
        writer->Finish();
    };
    // Ctrl+C and SIGTERM are looked at between two entries, so that a listing of any length
    // stops at once.
    const CInterruptWatcher interrupts;
    int status = 0;
    bool separated = false;
    for (const std::string& log : logFiles) {
        Listing listing(writer ? &*writer : nullptr, log, separated);
        std::string error;
        try {
            if (interrupts.Interrupted()) throw Interrupted();
            const std::unique_ptr<CAppendFile> job =
                ReadLogFile(log, error, [&](const CAppendFile& job, const std::string& entry) {
                    if (interrupts.Interrupted()) throw Interrupted();
                    listing.Entry(job, entry);
                });
            listing.End(job.get(), error);
        } catch (const Interrupted&) {
            const std::string interrupted =
                Printable(log) + ": " + std::string(GetText(Text::kInterrupted));
            listing.End(nullptr, interrupted);
            finish();
            std::fflush(stdout);
            std::fprintf(stderr, "kestrup-cli: %s\n", interrupted.c_str());
            return 1;
        }
        separated = separated || listing.Begun();
        if (!error.empty()) {
            std::fflush(stdout);
            std::fprintf(stderr, "kestrup-cli: %s\n", error.c_str());
            status = 1;
        }
    }
    finish();
    return status;
}
