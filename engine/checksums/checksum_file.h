#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/checksums/sha256.h"

// A checksum file beside a log file (movie.sha256 beside movie.kpl), in exactly the format
// sha256sum writes and checks: one line per file, "<64 hex digits>  <name>", and a name
// holding a backslash, a line feed or a carriage return escaped with a backslash before the
// line. The pieces come first, then the whole file they join into. Read, it takes every line
// sha256sum -c takes: CRLF ends, blank and '#' lines, leading blanks, "SHA256 (name) = hex"
// and "hex name".
class CChecksumFile {
public:
    struct Line {
        std::string name;
        CSha256::Digest digest{};
    };

    enum class ReadResult { kRead, kMissing, kUnreadable, kMalformed };

    // How the lines of one file separate digest and name: "hex  name" and "hex name" are not
    // mixed, as in sha256sum, so that a name with a leading blank cannot be read as another.
    enum class Form { kUnknown, kStandard, kReversed };

    // The checksum file of a log file path: its extension replaced by ".sha256".
    static std::string PathFor(const std::string& logPath);

    // kMalformed: GetErrorLine tells the first line that does not parse (from 1). Only a
    // regular file of at most a bound that fits pieces lines is read: anything else (a device,
    // a pipe, a file far too large) is kUnreadable, at once.
    ReadResult Read(const std::string& path, std::size_t pieces);
    // Whole or not at all, as a log file is written.
    bool Write(const std::string& path) const;

    void Add(std::string name, const CSha256::Digest& digest);
    // The digest of the line naming name; nullptr when none does.
    const CSha256::Digest* Find(std::string_view name) const;
    const std::vector<Line>& GetLines() const { return m_lines; }
    std::size_t GetErrorLine() const { return m_nErrorLine; }

    // One line as sha256sum writes it, line feed included.
    static std::string FormatLine(const Line& line);
    // False when text (without its line feed and carriage return) is no such line; form is
    // that of the lines before, and becomes this line's.
    static bool ParseLine(std::string_view text, Line& line, Form& form);

private:
    std::vector<Line> m_lines;
    std::size_t m_nErrorLine = 0;
};
