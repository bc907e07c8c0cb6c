#!/usr/bin/env bash
# `cmake --install` into a fresh prefix as a user would: every file in its place, the desktop
# entry, the metainfo and the MIME package valid, both manual pages rendered without a warning,
# the completion answering, and the installed program finding its template in
# ../share/kestrup/.
# Usage: install_test.sh BUILD_DIR FILE_LIST
set -euo pipefail
build=$1
list=$2
work=$(mktemp -d)
pid=
# A program ended by SIGTERM writes its settings on the way out: waited for before the removal.
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null && { wait "$pid" || true; }; rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
diff -u "$list" <(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the installed files differ from $list"

desktop-file-validate "$prefix/share/applications/kestrup.desktop" ||
  fail "desktop entry"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/com.orlenby.kestrup.metainfo.xml" >/dev/null ||
  fail "metainfo"

for page in kestrup kestrup-cli; do
  file=$prefix/share/man/man1/$page.1.gz
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  # A terminal that is not UTF-8 gets the page too, without the Japanese.
  warnings=$(LANG=C LC_ALL=C MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1 under LANG=C: $warnings"
  MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "$page.1 does not render"
done

LANG=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/kestrup.1.gz" 2>/dev/null |
  grep -q "Cut (分割) and Join (結合)" || fail "kestrup.1 without its Japanese in UTF-8"

# The completion, as bash calls it while a line is typed.
complete_line() {
  bash -c 'compopt() { :; }; source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
           _kestrup_cli; printf "%s\n" "${COMPREPLY[@]}"' _ \
    "$prefix/share/bash-completion/completions/kestrup-cli" "$@"
}
[ "$(complete_line kestrup-cli j)" = join ] || fail "completion of the command"
[ "$(complete_line kestrup-cli cut --si)" = --size ] || fail "completion of an option"
[ "$(complete_line kestrup-cli cut --size 1 | tr '\n' ' ')" = "1.2MB 1.44MB " ] ||
  fail "completion of a size"
[ "$(complete_line kestrup-cli cut --size = 1 | tr '\n' ' ')" = "1.2MB 1.44MB " ] ||
  fail "completion of --size=1"
[ "$(complete_line kestrup-cli cut --size = | tr '\n' ' ')" = "640KB 720KB 1.2MB 1.44MB " ] ||
  fail "completion of --size="
[ "$(complete_line kestrup-cli cut --start = 1)" = 1 ] || fail "completion of --start=1"
[ "$(complete_line kestrup-cli --v)" = --version ] || fail "completion of --version"
mkdir "$work/logs" && touch "$work/logs/a.KPL" "$work/logs/b.txt"
[ "$(complete_line kestrup-cli show "$work/logs/")" = "$work/logs/a.KPL" ] ||
  fail "completion of a log file"

export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export QT_QPA_PLATFORM=offscreen
[ "$("$prefix/bin/kestrup" --version)" = "Kestrup 2.1.0.0" ] || fail "kestrup --version"
"$prefix/bin/kestrup-cli" --help | grep -q "^usage: kestrup-cli" || fail "kestrup-cli --help"
[ "$("$prefix/bin/kestrup-cli" --version | head -1)" = "kestrup-cli (Kestrup) 2.1.0.0" ] ||
  fail "kestrup-cli --version"

# The MIME package as the MIME database reads it: no complaint, the English name by default.
mkdir -p "$work/mime/packages"
cp "$prefix/share/mime/packages/kestrup.xml" "$work/mime/packages/"
complaints=$(XDG_DATA_HOME=$work update-mime-database "$work/mime" 2>&1) || fail "update-mime-database: $complaints"
[ -z "$complaints" ] || fail "update-mime-database: $complaints"
grep -q '<comment>Kestrup log file</comment>' "$work/mime/application/x-kestrup-log.xml" ||
  fail "the MIME type's English name"

# A start of the installed program, its prefix listed where the desktop looks: it offers its
# template in the user's templates folder and is the default for log files, and copies
# nothing of what the system already serves.
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Templates"
echo 'XDG_TEMPLATES_DIR="$HOME/Templates"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
template="$HOME/Templates/Kestrup ﾛｸﾞﾌｧｲﾙ.kpl"
# In a ThreadSanitizer build Qt's own threads (Qt is not built with it) would be reported and
# end the window before it starts; the widget tests are left out of that run for the same reason.
XDG_DATA_DIRS="$prefix/share:/usr/share" TSAN_OPTIONS=report_bugs=0 "$prefix/bin/kestrup" 2>/dev/null &
pid=$!
for _ in $(seq 300); do
  [ -f "$template" ] && break
  sleep 0.1
done
cmp -s "$template" "$prefix/share/kestrup/kestrup.kpl" || fail "no template after a start"
grep -qx "application/x-kestrup-log=kestrup.desktop" "$XDG_CONFIG_HOME/mimeapps.list" ||
  fail "not the default for log files"
[ ! -e "$XDG_DATA_HOME/applications" ] && [ ! -e "$XDG_DATA_HOME/mime" ] &&
  [ ! -e "$XDG_DATA_HOME/icons" ] && [ ! -e "$XDG_DATA_HOME/templates" ] ||
  fail "the installed program copied its files for the user: $(find "$XDG_DATA_HOME")"
