/*
 * Builds a shell script from a target name, a checksum file's name and a list of pieces, and
 * stores it as a file. Reset begins a set, Add appends the pieces in joining order, and Text puts
 * the script together for Write. In the script, the function pieces calls each once per piece, and
 * the variable phase picks what that does: compare sizes, compare digests, or append to the
 * temporary. The parts must keep their order, as the tail runs at once and needs the variables and
 * functions set up before it.
 */
#include "engine/jobs/join_script.h"

#include <utility>

#include "engine/archive/log_file_store.h"
#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_file.h"
#include "platform/file.h"

namespace {

// Nothing in it names the set: the set's facts follow as assignments, then the pieces.
constexpr std::string_view kHead = R"sh(#!/bin/sh
# Joins the pieces beside this script, cut by Kestrup, into one file in the folder it is run
# from. Any POSIX shell runs it:
#
#     sh THIS-SCRIPT        (-f replaces a file of the joined file's name)
#
# Before a byte is written every piece must be there with its size, and match its SHA-256 in
# the checksum file beside it when there is one and sha256sum or shasum can be run. The file is
# written under a temporary name and takes its own once whole.

)sh";

// Names reach the shell only as quoted words and through "$var": never as code, never as an
// option (each path starts with ./ or /).
constexpr std::string_view kBody = R"sh(
LC_ALL=C
export LC_ALL

fail() {
    printf 'join: %s\n' "$1" >&2
    exit 1
}

usage() {
    printf 'usage: sh %s [-f]\n' "$0"
    printf 'Joins the pieces beside it into %s in the current folder.\n' "$target"
    printf '  -f  replace a file of that name\n'
}

force=0
for arg do
    case $arg in
        -f | --force) force=1 ;;
        -h | --help)
            usage
            exit 0
            ;;
        *)
            usage >&2
            exit 2
            ;;
    esac
done

case $0 in
    */*) dir=${0%/*}/ ;;
    *) dir=./ ;;
esac
case $dir in
    /* | ./*) ;;
    *) dir=./$dir ;;
esac
out=./$target
tmp=

refuse_target() {
    if [ -d "$out" ]; then
        fail "$target is a folder: it is not replaced"
    fi
    if [ "$force" = 0 ] && { [ -e "$out" ] || [ -h "$out" ]; }; then
        fail "$target already exists (run again with -f to replace it)"
    fi
}

each() {
    piece=$dir$1
    case $phase in
        size)
            if [ ! -e "$piece" ]; then
                fail "piece $1 is missing"
            fi
            if [ ! -f "$piece" ]; then
                fail "piece $1 is not a file"
            fi
            bytes=$(wc -c <"$piece") || fail "piece $1 cannot be read"
            bytes=${bytes##*[!0-9]}
            if [ "$bytes" != "$2" ]; then
                fail "piece $1 holds $bytes bytes, not $2"
            fi
            ;;
        sum)
            if [ "$tool" = sha256sum ]; then
                digest=$(sha256sum <"$piece") || fail "piece $1 cannot be read"
            else
                digest=$(shasum -a 256 <"$piece") || fail "piece $1 cannot be read"
            fi
            digest=${digest%%[!0-9a-f]*}
            mark=
            if [ "$3" = escaped ]; then
                mark=\\
            fi
            if ! grep -F -x -q -e "$mark$digest  $4" -e "$mark$digest *$4" -- "$dir$sums"; then
                fail "piece $1 does not match its SHA-256 in $sums"
            fi
            ;;
        *)
            cat -- "$piece" >>"$tmp" || fail "piece $1 could not be copied into $tmp"
            ;;
    esac
}
)sh";

// The traps are set while tmp is empty, and tmp gets its name only after set -C has let the part
// file be created, so a file already there under that name is neither overwritten nor removed at
// exit. The signal traps just exit, which leaves the cleaning up to the EXIT trap. refuse_target
// is asked again before the rename because the target may have appeared during the copy. tmp is
// emptied after the rename, when there is no temporary left to remove.
constexpr std::string_view kTail = R"sh(
refuse_target

phase=size
pieces
tool=
if [ -f "$dir$sums" ]; then
    if command -v sha256sum >/dev/null 2>&1; then
        tool=sha256sum
    elif command -v shasum >/dev/null 2>&1; then
        tool=shasum
    else
        printf 'join: no sha256sum or shasum: the pieces are not checked against %s\n' "$sums" >&2
    fi
fi
if [ -n "$tool" ]; then
    phase=sum
    pieces
fi

trap 'if [ -n "$tmp" ]; then rm -f -- "$tmp"; fi' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
part=./$stem.$$.part
set -C
if ! { : >"$part"; } 2>/dev/null; then
    fail "cannot create $part in this folder"
fi
set +C
tmp=$part
phase=copy
pieces
bytes=$(wc -c <"$tmp") || fail "cannot read $tmp"
bytes=${bytes##*[!0-9]}
if [ "$bytes" != "$total" ]; then
    fail "$tmp holds $bytes bytes, not $total: a piece changed while it was joined"
fi
refuse_target
mv -f -- "$tmp" "$out" || fail "cannot rename $tmp to $target"
tmp=
printf 'join: %s joined from %s pieces\n' "$target" "$count"
)sh";

// The temporary's name: "." + target + "." + pid + ".part" must fit in a file name (255
// bytes, a pid of up to 7 digits), so a long target is cut, at a character's start.
std::string TemporaryStem(std::string_view target) {
    // At the limit the name takes 1 + 240 + 1 + 7 + 5 = 254 bytes.
    constexpr std::size_t kMost = 240;
    if (target.size() > kMost) {
        // target[end] is the first byte dropped. While it is a UTF-8 continuation byte the cut
        // would split a character, so it moves back: with a three-byte character at 239 to 241,
        // end goes from 240 to 239 and the whole character is dropped.
        std::size_t end = kMost;
        while (end > 0 && (static_cast<unsigned char>(target[end]) & 0xC0) == 0x80) --end;
        target = target.substr(0, end);
    }
    return "." + std::string(target);
}

}  // namespace

std::string CJoinScript::PathFor(const std::string& logPath) {
    return engine::ReplaceExtension(engine::kNativeStyle, logPath, ".join.sh");
}

void CJoinScript::Reset(std::string target, std::string checksums) {
    m_strTarget = std::move(target);
    m_strChecksums = std::move(checksums);
    m_pieces.clear();
}

void CJoinScript::Add(std::string piece, std::uint64_t size) {
    m_pieces.push_back({std::move(piece), size});
}

std::string CJoinScript::Quoted(std::string_view text) {
    // A quote, and what a reader (or shellcheck) might take for an expansion or an escape
    // within quotes, stand outside them, each after a backslash.
    std::string quoted;
    bool open = false;
    for (const char c : text) {
        const bool alone = c == '\'' || c == '$' || c == '`' || c == '\\';
        // An ordinary byte needs the quotes open and a special one needs them closed, so alone
        // equals open just when the state is wrong for c, and one quote mark switches it. it's
        // becomes 'it'\''s', and a$$ becomes 'a'\$\$ with no empty quotes between the two.
        if (alone == open) {
            quoted += '\'';
            open = !open;
        }
        if (alone) quoted += '\\';
        quoted += c;
    }
    // Empty text must still give a word, '', or the arguments after it in a call of each would
    // move up by one.
    if (open || quoted.empty()) quoted += open ? "'" : "''";
    return quoted;
}

std::string CJoinScript::Text() const {
    std::uint64_t total = 0;
    for (const Piece& piece : m_pieces) total += piece.size;
    std::string text(kHead);
    text += "target=" + Quoted(m_strTarget) + "\n";
    text += "sums=" + Quoted(m_strChecksums) + "\n";
    text += "stem=" + Quoted(TemporaryStem(m_strTarget)) + "\n";
    text += "total=" + std::to_string(total) + "\n";
    text += "count=" + std::to_string(m_pieces.size()) + "\n";
    text += kBody;
    // Each piece with its size and its line in the checksum file as sha256sum writes it: whether
    // a backslash escapes the line, and the name after the digest.
    text += "\npieces() {\n";
    // A shell function with an empty body is a syntax error, so a set without pieces gets the null
    // command.
    if (m_pieces.empty()) text += "    :\n";
    for (const Piece& piece : m_pieces) {
        // Only the layout of the line and the written form of the name are wanted here, so the
        // digest is left at its default; the script computes the real one from the piece.
        const std::string line = CChecksumFile::FormatLine({piece.name, {}});
        const bool escaped = line.front() == '\\';
        // The name follows an optional backslash, two hex digits for each digest byte and two
        // separating characters: at 64 + 2 = 66 in a plain line, at 67 in an escaped one.
        const std::size_t nameAt = (escaped ? 1 : 0) + 2 * sizeof(CSha256::Digest) + 2;
        // These are the arguments $1 to $4 of each. The last character of the line, its line end,
        // is left off the name because grep -x compares whole lines without it.
        text += "    each " + Quoted(piece.name) + " " + std::to_string(piece.size) + " " +
                (escaped ? "escaped " : "plain ") +
                Quoted(std::string_view(line).substr(nameAt, line.size() - nameAt - 1)) + "\n";
    }
    text += "}\n";
    text += kTail;
    return text;
}

bool CJoinScript::Write(const std::string& path) const {
    const std::string text = Text();
    // A failed write makes the callback return false, which tells the store that the content is
    // not complete.
    return engine::StoreFileWhole(path, [&](platform::File& file) {
        return file.WriteAll(text.data(), text.size()) == platform::Error::kNone;
    });
}
