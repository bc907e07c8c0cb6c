#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/prompt.h"

class CAppendFile;

// The numbered pieces of one name in one folder, found without a log file: movie.000 (or
// movie.001) upward, one number after another, .999 then .1000.
class CPieceSet {
public:
    enum class Status {
        kComplete,    // every piece from the first up to the highest number is there
        kNoFirst,     // neither stem.000 nor stem.001
        kGap,         // a number is missing below a piece that is there
        kUnreadable,  // the folder cannot be listed
    };

    // The set a path names when its extension is a piece number as a cut writes it (three
    // digits, more without a leading zero); nullopt for any other name. A relative path is
    // taken in the current folder.
    static std::optional<CPieceSet> Named(std::string_view path);

    // Lists the folder and gathers the pieces.
    Status Gather();

    // A join target named name (a file name) with the pieces gathered, in order, and the
    // pieces' folder as its log folder.
    std::unique_ptr<CAppendFile> MakeJob(const std::string& name) const;

    const std::string& GetFolder() const { return m_strFolder; }
    const std::string& GetStem() const { return m_strStem; }
    // The path of piece number n of this set.
    std::string PiecePath(int n) const;
    // After Gather: the pieces in order (full paths).
    const std::vector<std::string>& GetPieces() const { return m_pieces; }
    // After kGap: the first number missing; after kComplete: the last one there.
    int GetNumber() const { return m_nNumber; }
    // After kGap: the highest number there.
    int GetHighest() const { return m_nHighest; }

    // Whether path is a file of this set's name in its folder (movie.kpl, movie.avi).
    bool SharesName(std::string_view path) const;
    // The number of path when it is a piece of this set, named as a cut names it.
    std::optional<int> NumberOf(std::string_view path) const;

    // The log file a cut of this set writes beside its pieces.
    std::string LogPath() const;
    // What the log beside names, as a join reads it (each name taken in this folder, whatever
    // the log says); nullopt when there is none of its own there (a link or anything but a file
    // is not the set's) or it cannot be read.
    std::optional<std::vector<std::string>> LoggedPieces() const;
    // After kComplete, before the pieces are joined without a log: when they may not come from
    // one cut, the user is asked, with the reason. True to join them.
    bool ConfirmOneCut() const;

    bool operator==(const CPieceSet& other) const {
        return m_strFolder == other.m_strFolder && m_strStem == other.m_strStem;
    }

private:
    CPieceSet(std::string folder, std::string stem);

    // Why the pieces gathered may not come from one cut: the question and the file it names,
    // or 0.
    std::pair<platform::StringId, std::string> Doubt() const;

    std::string m_strFolder;  // with its separator
    std::string m_strStem;    // the file name before the number's dot
    std::vector<std::string> m_pieces;
    int m_nNumber = -1;
    int m_nHighest = -1;
};
