#include "engine/jobs/earlier_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_file.h"
#include "engine/jobs/cut_file.h"
#include "engine/jobs/join_script.h"
#include "engine/jobs/piece_set.h"
#include "engine/recovery/par2_names.h"
#include "platform/file.h"
#include "platform/file_system.h"

using platform::Error;

namespace {

// Whether a folder entry is a temporary file of a run over the pieces stem.NNN, stem.kpl,
// stem.sha256, stem.join.sh, or the recovery files stem.par2 and stem.volNNN+MM.par2.
bool IsTemporaryOfSet(std::string_view entry, const std::string& stem) {
    bool shortened = false;
    const std::optional<std::string_view> name = platform::File::TemporaryFor(entry, shortened);
    if (!name || !name->starts_with(stem + ".")) return false;
    const std::string_view extension = name->substr(stem.size() + 1);
    if (shortened) return true;
    if (extension == "kpl" || extension == "sha256" || extension == "join.sh" ||
        extension == "par2") {
        return true;
    }
    if (CPar2Names::IsVolumeOf(*name, stem)) return true;
    return engine::PieceNumber(extension).has_value();
}

}  // namespace

void CEarlierSet::RemoveEarlierLog() {
    if (std::exchange(m_bEarlierLogRemoved, true)) return;
    // Read before the log goes, which alone names them.
    RemoveEarlierPieces();
    // Not when the log's path is the source itself: that ends the run at the log instead.
    if (!m_job.NamesSource(m_job.m_strLogFile)) platform::DeleteFile(m_job.m_strLogFile);
    // Nor may an earlier checksum file describe pieces this run changes: a run without one
    // would leave it to fail a right join, and an early end would leave it beside them.
    const std::string checksums = CChecksumFile::PathFor(m_job.m_strLogFile);
    if (!m_job.NamesSource(checksums)) platform::DeleteFile(checksums);
    // Nor a join script, which would join them by the earlier sizes.
    const std::string script = CJoinScript::PathFor(m_job.m_strLogFile);
    if (!m_job.NamesSource(script)) platform::DeleteFile(script);
    // Nor the recovery data an earlier cut wrote for them: a join would "repair" the new pieces
    // back into the old ones.
    for (const std::string& path : m_job.m_seal.EarlierRecovery()) {
        if (!m_job.NamesSource(path)) platform::DeleteFile(path);
    }
}

void CEarlierSet::RemoveEarlierPieces() const {
    if (m_job.NamesSource(m_job.m_strLogFile)) return;
    // The set goes by the first piece's name, its log beside it: the log this run replaces.
    const std::optional<CPieceSet> set =
        CPieceSet::Named(m_job.GetPieceName(m_job.m_settings.extStart));
    const std::optional<std::vector<std::string>> logged = set ? set->LoggedPieces() : std::nullopt;
    if (!logged) return;
    // Counted only should an earlier piece lie where a text cut may or may not reach.
    std::optional<std::uint64_t> written;
    for (const std::string& path : *logged) {
        const std::optional<int> number = set->NumberOf(path);
        if (!number) continue;
        if (*number >= m_job.m_settings.extStart) {
            const auto nth = static_cast<std::uint64_t>(*number - m_job.m_settings.extStart);
            if (nth < m_job.GetPieceCount()) {
                if (!written)
                    written =
                        m_job.m_settings.textCutMode ? m_job.CountPieces() : m_job.GetPieceCount();
                // Replaced in its turn, asked about as any piece there.
                if (nth < *written) continue;
            }
        }
        if (!m_job.NamesSource(path) && platform::IsFileOrLink(path)) platform::DeleteFile(path);
    }
}

void CEarlierSet::RemoveStaleTemporaries() const {
    const std::string folder(engine::FolderPart(engine::kNativeStyle, m_job.m_strLogFile));
    const std::string_view log = engine::FileNamePart(engine::kNativeStyle, m_job.m_strLogFile);
    const std::string stem(engine::SetNameOfLog(log));
    std::vector<std::string> names;
    if (platform::ListDirectory(folder.empty() ? "." : folder, names) != Error::kNone) return;
    for (const std::string& name : names) {
        if (IsTemporaryOfSet(name, stem) && platform::IsFileOrLink(folder + name)) {
            platform::DeleteFile(folder + name);
        }
    }
}
