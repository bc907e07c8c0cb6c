#!/usr/bin/env bash
# The window native on Wayland, under a headless weston: started with a file, cut from its tool
# bar, quit from its menu, started again with the log, joined, quit, and the joined bytes
# compared with the source. xdotool cannot reach a Wayland client, so the window is driven
# through at-spi on a session bus of the test's own, as a screen reader's user drives it.
# Usage: e2e_wayland_test.sh KESTRUP
set -euo pipefail
kestrup=$(realpath "$1")
query=$(dirname "$(realpath "$0")")/atspi_query.py
command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
# shellcheck source-path=SCRIPTDIR source=e2e_lib.sh
. "$(dirname "$(realpath "$0")")/e2e_lib.sh"
q() { /usr/bin/python3 "$query" "$@"; }
/usr/bin/python3 -c 'import pyatspi' || fail "pyatspi is missing (scripts/install-deps brings it)"

own_home
unset DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=
export WAYLAND_DISPLAY=kestrup-test QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 \
  >"$work/weston.log" 2>&1 &
pids+=($!)
if ! await test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"; then
  echo "SKIP: weston did not start: $(tail -n 3 "$work/weston.log")"
  exit 77
fi
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
pids+=("${bus##*$'\n'}")

# Pieces of 640 KB, the first of the presets.
mkdir -p "$XDG_CONFIG_HOME/Orlenby"
printf '[Settings]\nSize=0\n' >"$XDG_CONFIG_HOME/Orlenby/Kestrup.conf"
cd "$work"
head -c 2000000 /dev/urandom >movie.avi

# Runs the program with the file and waits for its page to show it.
start() {
  "$kestrup" "$1" >>"$work/kestrup.log" 2>&1 &
  program=$!
  pids+=($program)
  q wait Kestrup 'page tab list' "$2" || fail "no window on page $2: $(cat "$work/kestrup.log")"
  q wait Kestrup 'table cell' "$3" || fail "the page does not show $3"
}
quit() {
  q do Kestrup 'menu item' '終了(X)' || fail "no Exit in the menu"
  wait "$program" || fail "the program did not end cleanly: $(cat "$work/kestrup.log")"
}

start movie.avi 分割 "$work/movie.avi"
q do Kestrup 'push button' '分割' || fail "no Cut button"
await test -s movie.kpl || fail "the cut wrote no log file"
[ "$(stat -c %s movie.000 movie.003 | tr '\n' ' ')" = "637952 86144 " ] ||
  fail "the pieces are not as cut: $(ls -l)"
quit

mv movie.avi expected.avi
start movie.kpl 結合 "$work/movie.003"
q do Kestrup 'push button' '結合' || fail "no Join button"
await cmp -s movie.avi expected.avi || fail "the joined file differs from the source"
quit
echo "PASS"
