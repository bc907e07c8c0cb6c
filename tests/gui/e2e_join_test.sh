#!/usr/bin/env bash
# The window as a person drives it, under a real X server with a window manager: the program
# started with a log file on its command line, Ctrl+P, the overwrite question answered from
# the keyboard, and the joined bytes compared. E2E_SHOTS=DIR keeps a screenshot of the screen
# with the window up and one with the question. Usage: e2e_join_test.sh KESTRUP KESTRUP_CLI
set -euo pipefail
kestrup=$(realpath "$1")
cli=$(realpath "$2")
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# shellcheck source-path=SCRIPTDIR source=e2e_lib.sh
. "$(dirname "$(realpath "$0")")/e2e_lib.sh"

own_home
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
x_with_openbox

# A set and its log; an older, different file stands where the join writes.
cd "$work"
head -c 700000 /dev/urandom >movie.avi
"$cli" cut --size 200K --yes movie.avi >/dev/null || fail "kestrup-cli cut"
mv movie.avi expected.avi
echo "an older movie.avi" >movie.avi

"$kestrup" movie.kpl >"$work/kestrup.log" 2>&1 &
program=$!
pids+=($program)
await xdotool search --onlyvisible --class '^kestrup$' || fail "no window"
main=$(xdotool search --onlyvisible --class '^kestrup$' | head -n 1)
xdotool windowactivate --sync "$main" 2>/dev/null || true
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/window.png"

# The question is a window of its own, given the focus: answered there with はい(&Y).
question() {
  local id
  for id in $(xdotool search --onlyvisible --class '^kestrup$'); do
    [ "$id" != "$main" ] && [ "$(xdotool getwindowname "$id")" = Kestrup ] && echo "$id" && return 0
  done
  return 1
}
# A window shown before it takes keys (a loaded machine) loses the first press: pressed again
# while no question has come.
asked=
for _ in 1 2 3 4; do
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+p
  for _ in $(seq 50); do question >/dev/null 2>&1 && asked=1 && break; sleep 0.1; done
  [ -n "$asked" ] && break
done
[ -n "$asked" ] || fail "no overwrite question after Ctrl+P"
box=$(question)
await test "$(xdotool getactivewindow)" = "$box" || fail "the question does not have the focus"
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/question.png"
xdotool key --clearmodifiers alt+y

await cmp -s movie.avi expected.avi || fail "the joined file differs from the source"
kill -TERM "$program"
wait "$program" || fail "the program did not end cleanly on SIGTERM: $(cat "$work/kestrup.log")"
echo "PASS"
