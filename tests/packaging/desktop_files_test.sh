#!/usr/bin/env bash
# Every .desktop file an installation holds, through desktop-file-validate: the desktop entry
# with nothing said at all; the file managers' actions, which are formats of their own
# (Type=Action, Type=Service) the validator does not know, with nothing said but that. Their
# commands pass the files as field codes, never through a shell, and as a package has them
# none is executable (lintian would say so).
# Usage: desktop_files_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v desktop-file-validate >/dev/null || { echo "SKIP: desktop-file-validate"; exit 77; }
cmake --install "$build" --prefix "$work/prefix" >/dev/null
share=$work/prefix/share

said=$(desktop-file-validate "$share/applications/kestrup.desktop" 2>&1) ||
  fail "the desktop entry: $said"
[ -z "$said" ] || fail "the desktop entry: $said"

foreign='is not a registered type value|keys extending the format should start with "X-"|but the type is "Service" while this key is only valid for type "Application"|"all" is an unregistered media type'
count=0
for file in "$share"/file-manager/actions/*.desktop "$share"/kio/servicemenus/*.desktop; do
  count=$((count + 1))
  rest=$(desktop-file-validate "$file" 2>&1 | grep -vE "$foreign" || true)
  [ -z "$rest" ] || fail "$file: $rest"
done
[ "$count" -eq 4 ] || fail "expected 4 action files, found $count"

for file in "$share"/applications/kestrup.desktop "$share"/file-manager/actions/* \
  "$share"/kio/servicemenus/* "$share"/nemo/actions/*; do
  [ -x "$file" ] && fail "$file is executable"
  while IFS= read -r line; do
    case $line in
      'Exec=kestrup --cut -- %F' | 'Exec=kestrup --join -- %F' | 'Exec=kestrup %F' | \
        'Exec=kestrup --cut' | 'Exec=kestrup --join') ;;
      *) fail "$file: $line" ;;
    esac
  done < <(grep '^Exec=' "$file")
done
# Each action in English and Japanese.
for file in "$share"/file-manager/actions/* "$share"/kio/servicemenus/* "$share"/nemo/actions/*; do
  grep -qE '^Name=(Cut|Join) with Kestrup$' "$file" || fail "$file: no English name"
  grep -qE '^Name\[ja\]=Kestrupで(分割|結合)$' "$file" || fail "$file: no Japanese name"
done
echo PASS
