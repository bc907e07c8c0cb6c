#!/usr/bin/env bash
# The window with no display to open says so and exits 1, for X and Wayland alike and with no
# display set at all, instead of Qt's abort; --version still answers without one, and a
# platform that needs no display is not refused. Usage: no_display_test.sh KESTRUP
set -uo pipefail
kestrup=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_SOCKET DBUS_SESSION_BUS_ADDRESS
n=99
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
said="no X server or Wayland compositor answered); kestrup-cli works without one"

# expect STATUS TEXT [NAME=VALUE...] [-- ARGUMENT...]: the window run with those variables
# and arguments, and none of the caller's displays.
expect() {
  local status=$1 text=$2 vars=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "${vars[@]}" "$kestrup" "$@" >"$work/out" 2>&1
  local got=$?
  [ "$got" = "$status" ] || fail "${vars[*]} $* exited $got, not $status: $(cat "$work/out")"
  grep -qF -- "$text" "$work/out" || fail "${vars[*]} $* said: $(cat "$work/out")"
}
expect 1 "kestrup: cannot open the display ':$n' ($said" DISPLAY=":$n"
expect 1 "kestrup: cannot open the display 'unix:$n.0' ($said" DISPLAY="unix:$n.0"
expect 1 "kestrup: cannot open the display 'wayland-$n' ($said" WAYLAND_DISPLAY="wayland-$n"
expect 1 "kestrup: cannot open the display 'wayland-$n' ($said" WAYLAND_DISPLAY="wayland-$n" \
  QT_QPA_PLATFORM=wayland
expect 1 "kestrup: no display is set (DISPLAY or WAYLAND_DISPLAY); kestrup-cli works without one"
expect 1 "kestrup: cannot open the display ':$n'" DISPLAY=":$n" QT_QPA_PLATFORM=offscreen \
  -- -platform xcb
expect 0 "Kestrup " DISPLAY=":$n" -- --version

# offscreen needs no display: the window comes up and is still there after a moment.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$kestrup" >"$work/out" 2>&1 &
pid=$!
sleep 1
kill -0 "$pid" 2>/dev/null || fail "offscreen refused: $(cat "$work/out")"
kill "$pid"
wait "$pid" 2>/dev/null
grep -q "cannot open the display" "$work/out" && fail "offscreen told of a display"
echo PASS
