/*
 * Finds the numbered pieces of a name by listing their folder. Named splits a path into folder and
 * stem, Gather collects the numbers in the listing and turns an unbroken run into full paths, and
 * MakeJob copies those into a join job. Gather therefore has to run before MakeJob; after any
 * status but kComplete the list of pieces is empty.
 */
#include "engine/piece_set.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/append_file.h"
#include "engine/path_rules.h"
#include "platform/file_system.h"

namespace {

// The number of a piece extension (after the dot) exactly as the naming rule writes it.
std::optional<int> PieceNumber(std::string_view digits) {
    // Ten digits is the length of the largest int, 2147483647, and cannot overflow n, so the range
    // is checked once after the loop.
    if (digits.size() < 3 || digits.size() > 10) return std::nullopt;
    long long n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > std::numeric_limits<int>::max()) return std::nullopt;
    const int number = static_cast<int>(n);
    // Writing the number back and comparing leaves one spelling for each number: 0100 reads as
    // 100, which is written 100, and is turned down.
    if (engine::PieceExtension(number).substr(1) != digits) return std::nullopt;
    return number;
}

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
    const std::string_view name = engine::FileNamePart(kNativeStyle, path);
    const std::size_t dot = name.rfind('.');
    // A name such as .001 has nothing before its dot and so no stem.
    if (dot == std::string_view::npos || dot == 0 || !PieceNumber(name.substr(dot + 1))) {
        return std::nullopt;
    }
    return CPieceSet(AbsoluteFolder(path), std::string(name.substr(0, dot)));
}

bool CPieceSet::SharesName(std::string_view path) const {
    const std::string_view name = engine::FileNamePart(engine::kNativeStyle, path);
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && name.substr(0, dot) == m_strStem &&
           AbsoluteFolder(path) == m_strFolder;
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
            if (const auto n = PieceNumber(std::string_view(name).substr(m_strStem.size() + 1))) {
                numbers.push_back(*n);
            }
        }
    }
    std::sort(numbers.begin(), numbers.end());
    // The numbers are sorted by now, so the front is the lowest; a run may begin at 0 or 1.
    if (numbers.empty() || numbers.front() > 1) return Status::kNoFirst;
    int expected = numbers.front();
    for (const int n : numbers) {
        if (n != expected) {
            // With 0, 1 and 3 found, expected is 2 when 3 comes up: 2 is reported missing and 3 as
            // the highest.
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
    job->m_strName = name;
    job->m_strLogDir = m_strFolder;
    job->m_PieceList.assign(m_pieces.begin(), m_pieces.end());
    return job;
}
