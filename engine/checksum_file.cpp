/*
 * Keeps a list of file names with their SHA-256 digests and turns it into the text of a checksum
 * file and back. Add fills the list for Write, which joins the output of FormatLine. Read replaces
 * the list with what ParseLine makes of each line, so Find answers from whichever of the two
 * filled it last. FormatLine and ParseLine must agree on the escaping, or a name would not survive
 * the round trip.
 */
#include "engine/checksum_file.h"

#include <utility>

#include "engine/log_file_store.h"
#include "engine/path_rules.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

// Two hex digits for each of the 32 bytes of a SHA-256 digest.
constexpr std::size_t kHexLength = 64;

}  // namespace

std::string CChecksumFile::PathFor(const std::string& logPath) {
    return engine::ReplaceExtension(engine::kNativeStyle, logPath, ".sha256");
}

void CChecksumFile::Add(std::string name, const CSha256::Digest& digest) {
    m_lines.push_back({std::move(name), digest});
}

// A linear search in which the first of several equal names wins. The pointer leads into m_lines,
// so a later Add or Read may leave it dangling.
const CSha256::Digest* CChecksumFile::Find(std::string_view name) const {
    for (const Line& line : m_lines) {
        if (line.name == name) return &line.digest;
    }
    return nullptr;
}

// The leading backslash depends on the whole name, so the name is built first. A name of a, line
// feed, b gives a backslash, the digest, two spaces and then a\nb in four visible characters.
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

bool CChecksumFile::ParseLine(std::string_view text, Line& line) {
    const bool escaped = !text.empty() && text.front() == '\\';
    if (escaped) text.remove_prefix(1);
    // Hex digits, a space, then ' ' (text) or '*' (binary), then a name of at least a byte.
    if (text.size() < kHexLength + 3 || text[kHexLength] != ' ' ||
        (text[kHexLength + 1] != ' ' && text[kHexLength + 1] != '*')) {
        // The shortest line that passes has 67 bytes: 64 digits, two separators and one byte of
        // name. The size is tested first, which keeps the two index reads inside text.
        return false;
    }
    const auto digest = CSha256::FromHex(text.substr(0, kHexLength));
    if (!digest) return false;
    line.digest = *digest;
    line.name.clear();
    const std::string_view name = text.substr(kHexLength + 2);
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Without the leading marker a backslash is an ordinary byte of the name.
        if (!escaped || name[i] != '\\') {
            line.name += name[i];
            continue;
        }
        if (++i == name.size()) return false;
        switch (name[i]) {
            case '\\':
                line.name += '\\';
                break;
            case 'n':
                line.name += '\n';
                break;
            case 'r':
                line.name += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

CChecksumFile::ReadResult CChecksumFile::Read(const std::string& path) {
    m_lines.clear();
    m_nErrorLine = 0;
    platform::File::Id id;
    if (platform::GetLinkId(path, id) != platform::Error::kNone) return ReadResult::kMissing;
    platform::File file;
    if (file.OpenForRead(path) != platform::Error::kNone) return ReadResult::kUnreadable;
    std::string text;
    char buffer[65536];
    for (;;) {
        std::size_t got = 0;
        if (file.Read(buffer, sizeof buffer, got) != platform::Error::kNone) {
            return ReadResult::kUnreadable;
        }
        if (got == 0) break;
        text.append(buffer, got);
    }
    std::size_t number = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        ++number;
        std::size_t end = text.find('\n', begin);
        // A last line without a line feed still counts; begin then lands past the end and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        Line line;
        if (!ParseLine(std::string_view(text).substr(begin, end - begin), line)) {
            // One bad line discards those already parsed, so a caller never sees half a list.
            m_lines.clear();
            m_nErrorLine = number;
            return ReadResult::kMalformed;
        }
        m_lines.push_back(std::move(line));
        begin = end + 1;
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
