#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/jobs/append_file.h"
#include "engine/jobs/join_settings.h"
#include "engine/jobs/piece_set.h"

// The join targets in the order they were added, and the rule by which the files a user names
// become targets: every file that is no numbered piece first, as given, then each set of
// numbered pieces once, in the order its first piece was named. The window's Join page and
// kestrup-cli join both go by it. Targets are addressed by position, as the join tree selects
// them: names of targets and pieces repeat.
class CJoinList {
public:
    using Targets = std::list<std::unique_ptr<CAppendFile>>;

    // What a named file that is no numbered piece is to a join.
    enum class Role {
        kLog,      // a log file of its own
        kSetsLog,  // the log of a set whose pieces are named too (movie.kpl beside movie.000)
        kOfASet,   // another file of such a set's name (movie.avi, the set's source)
        kOther,    // neither a log file nor a piece
    };
    struct File {
        std::string path;
        Role role;
    };
    struct Sources {
        std::vector<File> files;
        std::vector<CPieceSet> sets;
    };

    // What the paths named to a join stand for, in the order they become targets.
    static Sources SourcesOf(const std::vector<std::string>& paths);

    // Adds a target at the end with the list's settings; nullptr, and the job gone, when a
    // target of its name is in the list.
    CAppendFile* Add(std::unique_ptr<CAppendFile> pJob);
    // A target made by hand, "New", at the end; two of them may have that name.
    CAppendFile& AddNew();
    // The nTarget-th target; nullptr when there is none.
    CAppendFile* Find(int nTarget);
    // strPath after piece nPiece of the nTarget-th target, or at its end for -1; false when
    // there is no such target or piece.
    bool InsertPiece(int nTarget, int nPiece, const std::string& strPath);
    // Piece nPiece of the nTarget-th target, or the target itself for -1 (written back first
    // when bSaveLog); a target left without pieces goes too.
    CAppendFile::RemoveResult Remove(int nTarget, int nPiece, bool bSaveLog);
    // No check: an empty name, or one another target has, is the user's to give.
    void Rename(int nTarget, const std::string& strName);
    // Sorts the pieces of the nTarget-th target; false when there is none.
    bool SortPieces(int nTarget);
    // What every target runs with from its next run on, and every target added later.
    void SetSettings(const JoinSettings& settings);
    // In list order, each target to its own log file; one made by hand gets a new one.
    void SaveLogFiles();
    void clear() { m_targets.clear(); }

    Targets::iterator begin() { return m_targets.begin(); }
    Targets::iterator end() { return m_targets.end(); }
    Targets::const_iterator begin() const { return m_targets.begin(); }
    Targets::const_iterator end() const { return m_targets.end(); }
    const std::unique_ptr<CAppendFile>& front() const { return m_targets.front(); }
    std::size_t size() const { return m_targets.size(); }
    bool empty() const { return m_targets.empty(); }

private:
    Targets::iterator At(int nTarget);

    Targets m_targets;
    JoinSettings m_settings;
};
