#include "cli/show_command.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// A piece's state right-aligned in the size column, by the columns a terminal gives it: two
// for a full-width character, one for ASCII and half-width katakana (U+FF61 to U+FF9F).
std::string Column(std::string_view word) {
    constexpr std::size_t kWidth = 12;
    std::size_t width = 0;
    for (std::size_t i = 0; i < word.size();) {
        const auto byte = [&](std::size_t at) {
            return at < word.size() ? static_cast<unsigned char>(word[at]) & 0x3Fu : 0u;
        };
        const auto lead = static_cast<unsigned char>(word[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const unsigned code =
            length == 3 ? (lead & 0x0Fu) << 12 | byte(i + 1) << 6 | byte(i + 2) : lead;
        width += length == 4 || (length == 3 && (code < 0xFF61 || code > 0xFF9F)) ? 2 : 1;
        i += length;
    }
    return std::string(width < kWidth ? kWidth - width : 0, ' ') + std::string(word);
}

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
            engine::JoinPiecePath(engine::kNativeStyle, entry, job.GetLogDir());
        platform::File piece;
        std::uint64_t size = 0;
        int error = 0;
        if (job.OpenPiece(entry, piece) != platform::Error::kNone ||
            piece.GetSize(size) != platform::Error::kNone) {
            // Never taken for a piece that is there because the call left no reason.
            error = platform::GetLastError() != 0 ? platform::GetLastError() : EIO;
        }
        // What cannot be opened for another reason than its absence is there, but no use.
        const bool missing = error == ENOENT || error == ENOTDIR;
        const char* state = error == 0 ? "ok" : missing ? "missing" : "unreadable";
        if (error == 0) {
            m_total += size;
        } else {
            ++(missing ? m_missing : m_unreadable);
        }
        if (m_json) {
            m_json->BeginObject();
            m_json->Key("name");
            m_json->String(engine::FileNamePart(engine::kNativeStyle, entry));
            m_json->Key("path");
            m_json->String(path);
            m_json->Key("size");
            error == 0 ? m_json->Number(size) : m_json->Null();
            m_json->Key("state");
            m_json->String(state);
            m_json->Key("reason");
            error == 0 || missing ? m_json->Null() : m_json->String(std::strerror(error));
            m_json->EndObject();
            return;
        }
        if (error == 0) {
            std::printf("  %12llu  %s\n", static_cast<unsigned long long>(size),
                        Printable(path).c_str());
        } else if (missing) {
            std::printf("  %s  %s\n", Column(GetText(Text::kShowMissing)).c_str(),
                        Printable(path).c_str());
        } else {
            std::printf("  %s  %s: %s\n", Column(GetText(Text::kShowUnreadable)).c_str(),
                        Printable(path).c_str(), std::strerror(error));
        }
    }

    bool AnyUnreadable() const { return m_unreadable != 0; }

    // The listing's end: with json, error is why the log file was not read to its end.
    void End(const CAppendFile* job, const std::string& error) {
        if (m_json) {
            EndObject(error);
            return;
        }
        if (!job) return;
        Begin(*job);
        std::string line = FormatText(
            Text::kShowTotal, {m_count == 1 ? std::string(GetText(Text::kOnePiece))
                                            : FormatText(Text::kPieces, {std::to_string(m_count)}),
                               std::to_string(m_total)});
        for (const auto& [count, text] : {std::pair{m_missing, Text::kCountMissing},
                                          std::pair{m_unreadable, Text::kCountUnreadable}}) {
            if (count == 0) continue;
            line += GetText(Text::kListSeparator);
            line += FormatText(text, {std::to_string(count)});
        }
        std::printf("%s\n", line.c_str());
    }

private:
    void Begin(const CAppendFile& job) {
        if (std::exchange(m_begun, true)) return;
        if (m_json) {
            m_json->Key("target");
            m_json->String(job.GetName());
            m_json->Key("log_folder");
            m_json->String(job.GetLogDir());
            m_json->Key("pieces");
            m_json->BeginArray();
            return;
        }
        if (m_separated) std::printf("\n");
        std::printf("%s\n", FormatText(Text::kShowTarget, {Printable(job.GetName())}).c_str());
        // Absolute, as the log file's reader makes it.
        std::printf("%s\n", FormatText(Text::kShowLogFolder, {Printable(job.GetLogDir())}).c_str());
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
    if (const auto status =
            ParseLogFileArguments("show", GetText(Text::kShowUsage), args, parser, logFiles)) {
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
            if (listing.AnyUnreadable()) status = 1;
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
