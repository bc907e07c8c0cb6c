#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The join script beside a log file (movie.join.sh beside movie.kpl): a POSIX shell script that
// joins the pieces beside it, in the log's order, into the source's name in the folder it is
// run from, for a receiver without Kestrup. It checks every piece's size before writing a byte,
// and its SHA-256 when the checksum file lies beside it. Its text is made from the set's names
// and sizes alone, never from when or where it was cut: the same set gives the same bytes.
class CJoinScript {
public:
    // movie.kpl -> movie.join.sh, in the log's folder.
    static std::string PathFor(const std::string& logPath);

    // A set afresh. target: the joined file's bare name; checksums: the checksum file's.
    void Reset(std::string target, std::string checksums);
    // The next piece in the log's order, by its bare name.
    void Add(std::string piece, std::uint64_t size);
    std::string Text() const;
    // Whole or not at all, as a log file is written.
    bool Write(const std::string& path) const;

    // text as one word of sh, whatever bytes it holds: in single quotes, but for the quote,
    // $, ` and \, each escaped outside them.
    static std::string Quoted(std::string_view text);

private:
    struct Piece {
        std::string name;
        std::uint64_t size = 0;
    };

    std::string m_strTarget;
    std::string m_strChecksums;
    std::vector<Piece> m_pieces;
};
