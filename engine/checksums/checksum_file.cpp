/*
 * Reads and writes lists of SHA-256 digests and file names. Read takes a regular file whole, up to
 * a bound that grows with the number of pieces, then hands its lines in turn to ParseLine. One
 * Form value travels through all those calls, because how a line splits may depend on the lines
 * before it. Writing is stricter than reading: FormatLine produces a single layout, which
 * ParseLine takes back unchanged.
 */
#include "engine/checksums/checksum_file.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/archive/log_file_store.h"
#include "engine/archive/path_rules.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

constexpr std::string_view kTag = "SHA256";
// A file is read up to kBaseBound and kLineBound for each piece: far more than a line naming a
// file takes (255 bytes, each escaped to two), with room for the whole's line and comments.
constexpr std::size_t kBaseBound = std::size_t{64} << 10;
constexpr std::size_t kLineBound = 1024;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// name as sha256sum reads it: on a line that starts with a backslash, a backslash before a
// backslash, n or r stands for the byte it escapes.
bool Unescape(std::string_view name, bool escaped, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!escaped || name[i] != '\\') {
            out += name[i];
            continue;
        }
        // A backslash as the last byte escapes nothing, so the name is refused, as it is for an
        // unknown escape.
        if (++i == name.size()) return false;
        switch (name[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

std::string CChecksumFile::PathFor(const std::string& logPath) {
    return engine::ReplaceExtension(engine::kNativeStyle, logPath, ".sha256");
}

void CChecksumFile::Add(std::string name, const CSha256::Digest& digest) {
    m_lines.push_back({std::move(name), digest});
}

// The first line with the name wins when it occurs twice. The result points into m_lines and holds
// only until the list next changes.
const CSha256::Digest* CChecksumFile::Find(std::string_view name) const {
    for (const Line& line : m_lines) {
        if (line.name == name) return &line.digest;
    }
    return nullptr;
}

std::string CChecksumFile::FormatLine(const Line& line) {
    std::string name;
    bool escaped = false;
    for (const char c : line.name) {
        switch (c) {
            case '\\':
                name += "\\\\";
                escaped = true;
                break;
            case '\n':
                name += "\\n";
                escaped = true;
                break;
            case '\r':
                name += "\\r";
                escaped = true;
                break;
            default:
                name += c;
        }
    }
    return (escaped ? "\\" : "") + CSha256::ToHex(line.digest) + "  " + name + "\n";
}

bool CChecksumFile::ParseLine(std::string_view text, Line& line, Form& form) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    // The marker stands before the digest or the tag but governs the name, so it is remembered
    // here and applied by Unescape at the end.
    const bool escaped = !text.empty() && text.front() == '\\';
    if (escaped) text.remove_prefix(1);
    std::string_view hex;
    std::string_view name;
    if (text.substr(0, kTag.size()) == kTag) {
        // "SHA256 (name) = hex": the name runs to the last ')'.
        text.remove_prefix(kTag.size());
        if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        const std::size_t close = text.rfind(')');
        if (text.empty() || text.front() != '(' || close == std::string_view::npos) return false;
        // The last ')' lets a name hold its own: "(a (1).kpl)" gives "a (1).kpl". As text starts
        // with '(', close is at least 1 and the length cannot wrap.
        name = text.substr(1, close - 1);
        std::string_view rest = text.substr(close + 1);
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        if (rest.empty() || rest.front() != '=') return false;
        rest.remove_prefix(1);
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        hex = rest;
    } else {
        // Only the first blank ends the digest; a second one stays at the front of name, where it
        // tells the two layouts apart.
        const std::size_t blank = text.find_first_of(" \t");
        if (blank == std::string_view::npos) return false;
        hex = text.substr(0, blank);
        name = text.substr(blank + 1);
        // "hex  name" or "hex *name" (text or binary); "hex name" otherwise.
        const bool reversed = name.size() <= 1 || (name.front() != ' ' && name.front() != '*');
        if (reversed) {
            // Once a line with two separators has been seen, one with a single separator is
            // malformed.
            if (form == Form::kStandard) return false;
            form = Form::kReversed;
        } else if (form != Form::kReversed) {
            // Drops the second separator. In a kReversed file neither branch runs, so a leading '
            // ' or '*' remains part of the name. Tagged lines leave form alone.
            form = Form::kStandard;
            name.remove_prefix(1);
        }
    }
    const auto digest = CSha256::FromHex(hex);
    // FromHex demands exactly 64 digits, so blanks or other text after the digest of a tagged line
    // fail here.
    if (!digest || name.empty() || !Unescape(name, escaped, line.name)) return false;
    line.digest = *digest;
    return true;
}

CChecksumFile::ReadResult CChecksumFile::Read(const std::string& path, std::size_t pieces) {
    m_lines.clear();
    m_nErrorLine = 0;
    platform::File::Id id;
    if (platform::GetLinkId(path, id) != platform::Error::kNone) return ReadResult::kMissing;
    platform::File file;
    // A device or a pipe would never end, or never answer.
    if (file.OpenForRead(path) != platform::Error::kNone || !file.IsRegularFile()) {
        return ReadResult::kUnreadable;
    }
    // The min keeps the product and sum from overflowing for a huge pieces. Ten pieces allow 65536
    // + 10 * 1024 = 75776 bytes.
    const std::size_t bound =
        kBaseBound + std::min(pieces, (SIZE_MAX - kBaseBound) / kLineBound) * kLineBound;
    std::string text;
    char buffer[65536];
    for (;;) {
        std::size_t got = 0;
        // Asks for at most one byte past the bound, enough to tell a file that just fits from one
        // too large. With a bound of 75776, the second read after a full first one wants 10241
        // bytes. The difference stays above zero because larger texts have already returned.
        const std::size_t wanted = std::min(sizeof buffer, bound + 1 - text.size());
        if (file.Read(buffer, wanted, got) != platform::Error::kNone) {
            return ReadResult::kUnreadable;
        }
        if (got == 0) break;
        text.append(buffer, got);
        if (text.size() > bound) return ReadResult::kUnreadable;
    }
    Form form = Form::kUnknown;
    std::size_t number = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        // Counted before comments and blank lines are skipped, so the error line matches what an
        // editor shows.
        ++number;
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string_view content = std::string_view(text).substr(begin, end - begin);
        begin = end + 1;
        if (!content.empty() && content.front() == '#') continue;
        // Only one carriage return goes, the one of a CRLF end. One that belongs to a name is
        // written as an escape and is not affected.
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
        if (content.empty()) continue;
        Line line;
        if (!ParseLine(content, line, form)) {
            m_lines.clear();
            m_nErrorLine = number;
            return ReadResult::kMalformed;
        }
        m_lines.push_back(std::move(line));
    }
    return ReadResult::kRead;
}

bool CChecksumFile::Write(const std::string& path) const {
    std::string text;
    for (const Line& line : m_lines) text += FormatLine(line);
    return engine::StoreFileWhole(path, [&](platform::File& file) {
        return file.WriteAll(text.data(), text.size()) == platform::Error::kNone;
    });
}
