#include "engine/jobs/piece_set.h"

#include <algorithm>
#include <utility>

#include "engine/archive/archive.h"
#include "engine/archive/archive_exception.h"
#include "engine/archive/path_rules.h"
#include "engine/jobs/append_file.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/prompt.h"
#include "res/resource.h"

namespace {

// The folder part of path, made absolute as a log file's folder is: pieces are kept as full
// paths.
std::string AbsoluteFolder(std::string_view path) {
    using engine::kNativeStyle;
    std::string folder(engine::FolderPart(kNativeStyle, path));
    if (!engine::IsAbsolute(kNativeStyle, folder)) {
        folder.insert(0, engine::NormalizeWriteDir(kNativeStyle, platform::GetCurrentDirectory()));
    }
    return folder;
}

}  // namespace

CPieceSet::CPieceSet(std::string folder, std::string stem)
    : m_strFolder(std::move(folder)), m_strStem(std::move(stem)) {}

std::optional<CPieceSet> CPieceSet::Named(std::string_view path) {
    using engine::kNativeStyle;
    if (engine::KindOfName(kNativeStyle, path) != engine::NameKind::kPiece) return std::nullopt;
    const std::string_view name = engine::FileNamePart(kNativeStyle, path);
    return CPieceSet(AbsoluteFolder(path), std::string(name.substr(0, name.rfind('.'))));
}

bool CPieceSet::SharesName(std::string_view path) const {
    const std::string_view name = engine::FileNamePart(engine::kNativeStyle, path);
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && name.substr(0, dot) == m_strStem &&
           AbsoluteFolder(path) == m_strFolder;
}

std::optional<int> CPieceSet::NumberOf(std::string_view path) const {
    const std::string_view name = engine::FileNamePart(engine::kNativeStyle, path);
    if (!SharesName(path) || name.size() <= m_strStem.size() + 1) return std::nullopt;
    return engine::PieceNumber(name.substr(m_strStem.size() + 1));
}

std::string CPieceSet::LogPath() const {
    return m_strFolder + engine::LogNameOfSet(m_strStem);
}

std::optional<std::vector<std::string>> CPieceSet::LoggedPieces() const {
    const std::string path = LogPath();
    platform::File file;
    platform::File::Stamp stamp;
    platform::File::Id named;
    // Opened without waiting (a pipe), and only when the name is the file's own, not a link's.
    if (file.OpenForRead(path) != platform::Error::kNone || !file.IsRegularFile() ||
        file.GetStamp(stamp) != platform::Error::kNone ||
        platform::GetLinkId(path, named) != platform::Error::kNone || !(named == stamp.id)) {
        return std::nullopt;
    }
    CAppendFile log;
    try {
        CArchive ar(file, CArchive::load, path);
        log.Serialize(ar);
    } catch (const CArchiveException&) {
        return std::nullopt;
    }
    return std::vector<std::string>(log.GetPieceList().begin(), log.GetPieceList().end());
}

std::pair<platform::StringId, std::string> CPieceSet::Doubt() const {
    // A log of the set accounts for any sizes (a text cut ends its pieces at line feeds); one
    // that names other pieces says these are not all of its cut.
    if (const auto logged = LoggedPieces()) {
        if (*logged == m_pieces) return {platform::kNoString, {}};
        return {IDP_SET_LOG_DIFFERS, LogPath()};
    }
    // Without one, the shape of a cut: by size, pieces of one size and a last one no larger;
    // into a count, sizes falling by one byte at most. A piece that cannot be read is the
    // join's to tell.
    std::uint64_t first = 0;
    if (m_pieces.empty() ||
        platform::GetFileSize(m_pieces.front(), first) != platform::Error::kNone) {
        return {platform::kNoString, {}};
    }
    for (std::size_t i = 1; i < m_pieces.size(); ++i) {
        std::uint64_t size = 0;
        if (platform::GetFileSize(m_pieces[i], size) != platform::Error::kNone) continue;
        if (size > first || (i + 1 < m_pieces.size() && size + 1 < first)) {
            return {IDP_SET_SIZES_DIFFER, m_pieces[i]};
        }
    }
    return {platform::kNoString, {}};
}

bool CPieceSet::ConfirmOneCut() const {
    const auto [prompt, path] = Doubt();
    return prompt == platform::kNoString ||
           platform::MessageBox(prompt, MB_YESNO | MB_ICONEXCLAMATION, path,
                                platform::PromptSubject{path}) == IDYES;
}

std::string CPieceSet::PiecePath(int n) const {
    return m_strFolder + m_strStem + engine::PieceExtension(n);
}

CPieceSet::Status CPieceSet::Gather() {
    m_pieces.clear();
    std::vector<std::string> names;
    if (platform::ListDirectory(m_strFolder, names) != platform::Error::kNone) {
        return Status::kUnreadable;
    }
    std::vector<int> numbers;
    for (const std::string& name : names) {
        if (name.size() > m_strStem.size() + 1 &&
            name.compare(0, m_strStem.size(), m_strStem) == 0 && name[m_strStem.size()] == '.') {
            if (const auto n =
                    engine::PieceNumber(std::string_view(name).substr(m_strStem.size() + 1))) {
                numbers.push_back(*n);
            }
        }
    }
    std::sort(numbers.begin(), numbers.end());
    if (numbers.empty() || numbers.front() > 1) return Status::kNoFirst;
    int expected = numbers.front();
    for (const int n : numbers) {
        if (n != expected) {
            m_nNumber = expected;
            m_nHighest = numbers.back();
            m_pieces.clear();
            return Status::kGap;
        }
        m_pieces.push_back(PiecePath(n));
        ++expected;
    }
    m_nNumber = numbers.back();
    return Status::kComplete;
}

std::unique_ptr<CAppendFile> CPieceSet::MakeJob(const std::string& name) const {
    auto job = std::make_unique<CAppendFile>();
    job->SetName(name);
    job->SetLogDir(m_strFolder);
    job->SetPieces(m_pieces);
    return job;
}
