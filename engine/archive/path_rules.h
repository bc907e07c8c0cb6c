#pragma once

#include <optional>
#include <string>
#include <string_view>

// The rules that name every file a cut or a join writes or reads. Pure string functions:
// paths are only cut and joined, never canonicalised. Positions count bytes; in UTF-8 the
// bytes of '.', '/', '\\' and ':' only ever stand for themselves.
namespace engine {

// POSIX style: '/', absolute when it starts with '/'. The one style the program runs; the rules
// take it so that their callers say which paths they cut.
enum class PathStyle { kPosix };

inline constexpr PathStyle kNativeStyle = PathStyle::kPosix;

char Separator(PathStyle style);
bool IsAbsolute(PathStyle style, std::string_view folder);

// path as it stands when it is absolute, else below currentDir (given without or with its
// trailing separator). No canonicalisation.
std::string AbsolutePath(PathStyle style, std::string_view path, std::string_view currentDir);

// Everything after the last separator (the whole path when it has none).
std::string_view FileNamePart(PathStyle style, std::string_view path);
// Everything up to and including the last separator (empty when it has none).
std::string_view FolderPart(PathStyle style, std::string_view path);

// An output folder as stored: unchanged, plus one separator when it is non-empty and does not
// end with one.
std::string NormalizeWriteDir(PathStyle style, std::string_view folder);

// The path up to its extension's dot, then extension; the path followed by extension when it
// has no extension: the last '.' of the file name itself, not its first character (so
// ~/.cache/README and ~/.bashrc have no extension): every hidden folder holds a dot.
std::string ReplaceExtension(PathStyle style, std::string_view path, std::string_view extension);

// ".%03d": three digits with leading zeros up to 999, as many as needed from 1000 on.
std::string PieceExtension(int number);
// The number an extension (after its dot) stands for when it is exactly as PieceExtension
// writes it; nullopt for any other.
std::optional<int> PieceNumber(std::string_view digits);

// The log file of a set: the path of its source or of one of its pieces with ".kpl" for its
// extension (movie.kpl for movie.avi and movie.000).
std::string LogPathOf(PathStyle style, std::string_view path);
// A log file's name without ".kpl" (any case): the name of its set; and back.
std::string_view SetNameOfLog(std::string_view name);
std::string LogNameOfSet(std::string_view set);

// What a file given to a join stands for by its name: a log file (HasLogExtension), a
// numbered piece (a file name with a piece number for its extension, never a hidden file's
// ".000"), or neither.
enum class NameKind { kLog, kPiece, kOther };
NameKind KindOfName(PathStyle style, std::string_view path);

// A path and the one folder level to create before writing it (empty: create none).
struct OutputPath {
    std::string path;
    std::string folder;
};

// Where a cut writes a file whose name (with its new extension) is path, under the output
// folder writeDir (stored form).
OutputPath CutOutputPath(PathStyle style, std::string_view path, std::string_view writeDir);

// The file a join writes: target name, the job's log folder (with its separator) and the join
// folder (stored form). The folder to create keeps its trailing separator.
OutputPath JoinTargetPath(PathStyle style, std::string_view name, std::string_view logDir,
                          std::string_view appendDir);

// The target as the join's progress text shows it: the join folder is used as it stands, also
// when it is relative.
std::string JoinShownPath(std::string_view name, std::string_view logDir,
                          std::string_view appendDir);

// The log file of a join target that has none yet: join folder, then the name up to its last
// dot, then ".kpl". A bare name with no join folder is resolved against the current folder.
std::string JoinLogPath(std::string_view name, std::string_view appendDir);

// Whether a file name ends in ".kpl", in any case: a log file.
bool HasLogExtension(std::string_view path);

// The path a join reads a piece entry from: an absolute entry as it stands, otherwise below
// the log folder.
std::string JoinPiecePath(PathStyle style, std::string_view entry, std::string_view logDir);

}  // namespace engine
