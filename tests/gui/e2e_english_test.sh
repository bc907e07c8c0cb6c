#!/usr/bin/env bash
# The window under LANG=en_US.UTF-8, driven as a person would under a real X server with a
# window manager: its menus read through at-spi are English, and a cut made with Ctrl+C and
# joined again with Ctrl+P gives back the same bytes. E2E_SHOTS=DIR keeps screenshots of both
# pages. Usage: e2e_english_test.sh KESTRUP
set -euo pipefail
kestrup=$(realpath "$1")
for tool in Xvfb openbox xdotool dbus-daemon /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: no pyatspi"; exit 77; }
# shellcheck source-path=SCRIPTDIR source=e2e_lib.sh
. "$(dirname "$(realpath "$0")")/e2e_lib.sh"

own_home
unset QT_QPA_PLATFORM WAYLAND_DISPLAY LANGUAGE LC_ALL LC_MESSAGES
export LANG=en_US.UTF-8
x_with_openbox
# A private session bus, where the accessibility bus starts on demand.
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
  { read -r address; read -r pid; echo "export DBUS_SESSION_BUS_ADDRESS='$address'; bus=$pid"; })"
pids+=("$bus")
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

window() { xdotool search --onlyvisible --class '^kestrup$' | head -n 1; }
# The names of the window's menu bar and of its File menu's items, one a line.
menu_names() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, pyatspi
pid = int(sys.argv[1])
for app in pyatspi.Registry.getDesktop(0):
    if app is None or app.get_process_id() != pid:
        continue
    def walk(node, depth=0):
        for child in node:
            if child is None:
                continue
            if child.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM):
                print(child.name)
            if depth < 8:
                walk(child, depth + 1)
    walk(app)
PY
}

cd "$work"
head -c 3000000 /dev/urandom >movie.avi
cp movie.avi expected.avi

"$kestrup" movie.avi >"$work/kestrup.log" 2>&1 &
program=$!
pids+=($program)
await window || fail "no window"
main=$(window)
xdotool windowactivate --sync "$main" 2>/dev/null || true
await test -n "$(menu_names "$program")" || fail "at-spi shows no menus: $(cat "$work/kestrup.log")"
# Up to a tab: an accelerator's label may follow it.
names=$(menu_names "$program" | cut -f1)
for name in File View Tools Help Cut "Add Files..." "Remove Files" Exit; do
  grep -qxF "$name" <<<"$names" || fail "no English menu item '$name' among: $names"
done
if LC_ALL=C.UTF-8 grep -qP '[\x{3000}-\x{30FF}\x{4E00}-\x{9FFF}\x{FF00}-\x{FFEF}]' <<<"$names"; then
  fail "Japanese menu items: $names"
fi
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/english_cut.png"
xdotool key --clearmodifiers ctrl+c
await test -e movie.kpl || fail "Ctrl+C wrote no log file"
await test "$(xdotool search --onlyvisible --class '^kestrup$' | wc -l)" -eq 1 ||
  fail "the cut's dialog did not close"
kill -TERM "$program"
wait "$program" || fail "the program did not end cleanly on SIGTERM: $(cat "$work/kestrup.log")"
ls movie.0* >/dev/null 2>&1 || fail "no pieces"
rm movie.avi

"$kestrup" movie.kpl >"$work/kestrup.log" 2>&1 &
program=$!
pids+=($program)
await window || fail "no window for the join"
main=$(window)
xdotool windowactivate --sync "$main" 2>/dev/null || true
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/english_join.png"
xdotool key --clearmodifiers ctrl+p
await cmp -s movie.avi expected.avi || fail "the joined file differs from the source"
kill -TERM "$program"
wait "$program" || fail "the program did not end cleanly on SIGTERM: $(cat "$work/kestrup.log")"
echo "PASS"
