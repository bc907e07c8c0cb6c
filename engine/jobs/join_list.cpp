/*
 * Sorts the paths a user names into sets of numbered pieces and other files, and keeps the list of
 * join targets. SourcesOf only classifies and leaves the list alone; Add and AddNew append, giving
 * each target the settings held at that moment, and SetSettings replaces those and passes them on
 * to the targets already there. Calls that take a target's position resolve it through At,
 * directly or by way of Find, so a position out of range changes nothing. Removing a target moves
 * those after it down by one position.
 */
#include "engine/jobs/join_list.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "engine/archive/path_rules.h"

namespace {

constexpr std::string_view kNewTargetName = "New";

}  // namespace

CJoinList::Sources CJoinList::SourcesOf(const std::vector<std::string>& paths) {
    Sources sources;
    // Held back until every path is seen: movie.kpl may be named before movie.000, and its role
    // depends on whether that set turns up.
    std::vector<std::string> others;
    for (const std::string& path : paths) {
        const std::optional<CPieceSet> set = CPieceSet::Named(path);
        if (!set) {
            others.push_back(path);
        } else if (std::find(sources.sets.begin(), sources.sets.end(), *set) ==
                   sources.sets.end()) {
            sources.sets.push_back(*set);
        }
    }
    // movie.* also names movie.kpl and movie.avi: they belong to the set, and are no pieces.
    for (std::string& path : others) {
        const bool ofASet = std::any_of(sources.sets.begin(), sources.sets.end(),
                                        [&](const CPieceSet& set) { return set.SharesName(path); });
        const bool log = engine::HasLogExtension(path);
        Role role = log ? Role::kLog : Role::kOther;
        if (ofASet) role = log ? Role::kSetsLog : Role::kOfASet;
        // path is moved from here, so both tests of it have to come before this line.
        sources.files.push_back({std::move(path), role});
    }
    return sources;
}

CAppendFile* CJoinList::Add(std::unique_ptr<CAppendFile> pJob) {
    const std::string strName = pJob->GetName();
    if (std::any_of(m_targets.begin(), m_targets.end(),
                    [&strName](const auto& pOther) { return pOther->GetName() == strName; })) {
        return nullptr;
    }
    pJob->SetSettings(m_settings);
    m_targets.push_back(std::move(pJob));
    return m_targets.back().get();
}

CAppendFile& CJoinList::AddNew() {
    m_targets.push_back(std::make_unique<CAppendFile>(std::string(kNewTargetName)));
    m_targets.back()->SetSettings(m_settings);
    return *m_targets.back();
}

CJoinList::Targets::iterator CJoinList::At(int nTarget) {
    // With three targets, positions 0 to 2 are found, while -1 and 3 give end().
    if (nTarget < 0 || static_cast<std::size_t>(nTarget) >= m_targets.size()) {
        return m_targets.end();
    }
    return std::next(m_targets.begin(), nTarget);
}

CAppendFile* CJoinList::Find(int nTarget) {
    const auto job = At(nTarget);
    return job == m_targets.end() ? nullptr : job->get();
}

bool CJoinList::InsertPiece(int nTarget, int nPiece, const std::string& strPath) {
    CAppendFile* pJob = Find(nTarget);
    return pJob && pJob->InsertFile(strPath, nPiece);
}

CAppendFile::RemoveResult CJoinList::Remove(int nTarget, int nPiece, bool bSaveLog) {
    const auto job = At(nTarget);
    if (job == m_targets.end()) return CAppendFile::kNotFound;
    const auto result =
        static_cast<CAppendFile::RemoveResult>((*job)->RemoveFile(nPiece, bSaveLog));
    // Erasing frees the job, so a pointer to it got earlier from Add, AddNew or Find must not be
    // used after this.
    if (result == CAppendFile::kDestroyed) m_targets.erase(job);
    return result;
}

void CJoinList::Rename(int nTarget, const std::string& strName) {
    if (CAppendFile* pJob = Find(nTarget)) pJob->SetName(strName);
}

bool CJoinList::SortPieces(int nTarget) {
    CAppendFile* pJob = Find(nTarget);
    if (pJob) pJob->Sort();
    return pJob != nullptr;
}

void CJoinList::SetSettings(const JoinSettings& settings) {
    m_settings = settings;
    for (const std::unique_ptr<CAppendFile>& pJob : m_targets) pJob->SetSettings(settings);
}

void CJoinList::SaveLogFiles() {
    for (const std::unique_ptr<CAppendFile>& pJob : m_targets) pJob->SaveLogFile();
}
