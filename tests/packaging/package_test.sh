#!/usr/bin/env bash
# The Debian package: built by CPack from the build, holding the installed files under /usr,
# with its dependencies read from the shared libraries.
# Usage: package_test.sh BUILD_DIR FILE_LIST hardened|unhardened
set -euo pipefail
build=$1
list=$2
hardening=${3:-hardened}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(echo "$work"/kestrup_*.deb)
[ -f "$deb" ] || fail "no package"
diff -u <(sed 's|^|usr/|' "$list") \
  <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort) ||
  fail "the packaged files differ from $list"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "2.1.0.0" ] || fail "version"
# Without Qt's Wayland plugin a Wayland session runs the window through XWayland.
[[ " $(dpkg-deb -f "$deb" Recommends)," == *" qt6-wayland,"* ]] ||
  fail "Recommends lacks qt6-wayland: $(dpkg-deb -f "$deb" Recommends)"

# Debian's own check: no error, no warning, and the hardening and stripping it reports only as
# information.
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed: the package is not checked by it (scripts/install-deps installs it)"
  exit 0
fi
report=$(lintian -I --tag-display-limit 0 "$deb" 2>/dev/null || true)
pattern='^[EW]: |binary-has-unneeded-section'
[ "$hardening" = hardened ] && pattern+='|hardening-no-'
if grep -E "$pattern" <<<"$report"; then
  fail "lintian"
fi
