#!/bin/bash
# Every path ARCHITECTURE.md names in backquotes exists in the tree: a file, a folder, a glob
# that matches, or a file pair named without its extension (framework/command_actions).
# Words in capitals (LANG, NAME) stand for what the reader chooses and are not checked.
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2
tops='app|bench|cli|controls|document|engine|framework|packaging|platform|res|scripts|settings|tests|translations'
missing=0
while read -r path; do
    [[ $path =~ [A-Z]{3,} ]] && continue
    # compgen -G gives back a pattern without wildcards as it stands.
    if [[ -e $path ]] || compgen -G "$path.*" >/dev/null ||
        { [[ $path == *[*?[]* ]] && compgen -G "$path" >/dev/null; }; then
        continue
    fi
    echo "ARCHITECTURE.md names $path, which does not exist"
    missing=1
done < <(grep -o '`[^`]*`' ARCHITECTURE.md | tr -d '`' | tr ' ' '\n' |
    sed 's/[,.:;()]*$//' | grep -E "^($tops)/" | sort -u)
exit $missing
