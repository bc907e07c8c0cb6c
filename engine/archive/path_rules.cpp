/*
 * Derives the paths of logs, pieces and outputs by string operations alone. The small helpers
 * split a path at its last separator, swap the extension and format or parse a piece number; the
 * cut and join rules are built from them. Output folders are expected as NormalizeWriteDir leaves
 * them, empty or ending in a separator, because they are put in front of names without adding one.
 */
#include "engine/archive/path_rules.h"

#include <cstdio>
#include <limits>

#include "engine/archive/ascii_case.h"

namespace engine {

char Separator(PathStyle) {
    return '/';
}

bool IsAbsolute(PathStyle, std::string_view folder) {
    return !folder.empty() && folder.front() == '/';
}

std::string AbsolutePath(PathStyle style, std::string_view path, std::string_view currentDir) {
    if (IsAbsolute(style, path)) return std::string(path);
    return NormalizeWriteDir(style, currentDir) + std::string(path);
}

std::string_view FileNamePart(PathStyle style, std::string_view path) {
    const auto last = path.rfind(Separator(style));
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view FolderPart(PathStyle style, std::string_view path) {
    const auto last = path.rfind(Separator(style));
    return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

std::string NormalizeWriteDir(PathStyle style, std::string_view folder) {
    std::string stored(folder);
    // Empty stays empty: the cut and join rules read that as no output folder, while a lone
    // separator would mean the root.
    if (!stored.empty() && stored.back() != Separator(style)) stored += Separator(style);
    return stored;
}

std::string ReplaceExtension(PathStyle style, std::string_view path, std::string_view extension) {
    auto dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        const auto name = path.rfind(Separator(style));
        const std::size_t nameStart = name == std::string_view::npos ? 0 : name + 1;
        // In /a.b/c the last dot (2) lies before the name (5), and in .bashrc it is the name's
        // first character: neither starts an extension, and npos makes substr keep the whole path.
        if (dot <= nameStart) dot = std::string_view::npos;
    }
    std::string result(path.substr(0, dot));
    result += extension;
    return result;
}

std::string PieceExtension(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, ".%03d", number);
    return buffer;
}

std::optional<int> PieceNumber(std::string_view digits) {
    // Three digits are the least PieceExtension writes; ten are enough for a 32-bit int and cannot
    // overflow n.
    if (digits.size() < 3 || digits.size() > 10) return std::nullopt;
    long long n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > std::numeric_limits<int>::max()) return std::nullopt;
    const int number = static_cast<int>(n);
    // Writing the number back rejects surplus zeros: 0012 reads as 12, which is written 012.
    if (PieceExtension(number).substr(1) != digits) return std::nullopt;
    return number;
}

std::string LogPathOf(PathStyle style, std::string_view path) {
    return ReplaceExtension(style, path, ".kpl");
}

std::string_view SetNameOfLog(std::string_view name) {
    return HasLogExtension(name) ? name.substr(0, name.size() - 4) : name;
}

std::string LogNameOfSet(std::string_view set) {
    return std::string(set) + ".kpl";
}

NameKind KindOfName(PathStyle style, std::string_view path) {
    if (HasLogExtension(path)) return NameKind::kLog;
    const std::string_view name = FileNamePart(style, path);
    const std::size_t dot = name.rfind('.');
    // movie.003 is a piece; .000 is not, since its dot is the name's first character, and neither
    // is movie.03.
    if (dot == std::string_view::npos || dot == 0 || !PieceNumber(name.substr(dot + 1))) {
        return NameKind::kOther;
    }
    return NameKind::kPiece;
}

OutputPath CutOutputPath(PathStyle style, std::string_view path, std::string_view writeDir) {
    if (writeDir.empty()) return {std::string(path), {}};
    const char separator = Separator(style);
    OutputPath out;
    // With writeDir "out/", a bare movie.001 becomes out/movie.001 and /data/movie.001 becomes
    // /data/out/movie.001; with "/tmp/" the latter becomes /tmp/movie.001.
    if (path.find(separator) == std::string_view::npos) {
        out.path = std::string(writeDir) + std::string(path);
    } else if (IsAbsolute(style, writeDir)) {
        out.path = std::string(writeDir) + std::string(FileNamePart(style, path));
    } else {
        out.path = std::string(FolderPart(style, path)) + std::string(writeDir) +
                   std::string(FileNamePart(style, path));
    }
    // writeDir ends in a separator, so rfind finds one: /data/out/movie.001 gives the folder
    // /data/out.
    out.folder = out.path.substr(0, out.path.rfind(separator));
    // A file right below the root: its folder is the root itself, which always exists.
    if (out.folder.empty()) out.folder = std::string(1, separator);
    return out;
}

OutputPath JoinTargetPath(PathStyle style, std::string_view name, std::string_view logDir,
                          std::string_view appendDir) {
    OutputPath out;
    // With no join folder the target lands in the log's folder, and out.folder stays empty:
    // nothing to create.
    if (appendDir.empty()) {
        out.path = std::string(logDir) + std::string(name);
    } else if (IsAbsolute(style, appendDir)) {
        out.folder = std::string(appendDir);
        out.path = out.folder + std::string(name);
    } else {
        out.folder = std::string(logDir) + std::string(appendDir);
        out.path = out.folder + std::string(name);
    }
    return out;
}

std::string JoinShownPath(std::string_view name, std::string_view logDir,
                          std::string_view appendDir) {
    return std::string(appendDir.empty() ? logDir : appendDir) + std::string(name);
}

std::string JoinLogPath(std::string_view name, std::string_view appendDir) {
    // Only the name's extension is replaced: join/ and movie.avi give join/movie.kpl.
    return std::string(appendDir) + LogPathOf(kNativeStyle, name);
}

std::string JoinPiecePath(PathStyle style, std::string_view entry, std::string_view logDir) {
    if (IsAbsolute(style, entry)) return std::string(entry);
    return std::string(logDir) + std::string(entry);
}

bool HasLogExtension(std::string_view path) {
    return EndsWithIgnoringAsciiCase(path, ".kpl");
}

}  // namespace engine
