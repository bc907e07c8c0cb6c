#!/usr/bin/env bash
# "Cut with Kestrup" and "Join with Kestrup" as a person meets them in pcmanfm-qt under a real
# X server with openbox: a right click (xdotool) on a file, a piece and a log, the menu walked
# with the arrow keys and read through at-spi (Qt leaves popup menus out of the tree), the
# item chosen with Return, and the window that comes up read through at-spi: its page and the
# file on it. Once with the actions the program registers for the user, once with those of an
# installation. E2E_SHOTS=DIR keeps a screenshot of each menu.
# Usage: pcmanfm_actions_test.sh BUILD_DIR KESTRUP KESTRUP_CLI
set -euo pipefail
build=$(realpath "$1")
kestrup=$(realpath "$2")
cli=$(realpath "$3")
query=$(dirname "$(realpath "$0")")/atspi_query.py
for tool in Xvfb openbox xdotool pcmanfm-qt dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: pyatspi is not installed"; exit 77; }
[ -e /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
# shellcheck source-path=SCRIPTDIR source=e2e_lib.sh
. "$(dirname "$(realpath "$0")")/e2e_lib.sh"
q() { /usr/bin/python3 "$query" "$@"; }

unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# The window's texts as at-spi reads them are the Japanese ones.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
x_with_openbox

# A name that a shell would take apart, its pieces and its log.
files=$work/files
mkdir -p "$files"
source="my movie's \$x \"1\".avi"
head -c 300000 /dev/urandom >"$files/$source"
(cd "$files" && "$cli" cut --size 100K --yes "$source" >/dev/null) ||
  fail "kestrup-cli cut"
stem=${source%.avi}

# Right-clicks the file's icon and prints the menu's items.
menu_of() {
  local at
  at=$(q center pcmanfm-qt 'list item' "$1") || fail "pcmanfm-qt does not show $1"
  xdotool mousemove $at click 3
  sleep 0.5
  [ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/$setup-menu-${1##*.}.png"
  q menu pcmanfm-qt
  xdotool key --clearmodifiers Escape
}

# Chooses the item on the file's menu; the window must then show the page with the file.
choose() {
  local file=$1 item=$2 page=$3 shown=$4 at pid
  at=$(q center pcmanfm-qt 'list item' "$file") || fail "pcmanfm-qt does not show $file"
  xdotool mousemove $at click 3
  sleep 0.5
  q choose pcmanfm-qt x "$item" >/dev/null || fail "no '$item' on the menu of $file ($setup)"
  q wait Kestrup 'page tab list' "$page" ||
    fail "'$item' on $file did not bring up the window on page $page ($setup)"
  q wait Kestrup 'table cell' "$shown" || fail "'$item' on $file: the page does not show $shown"
  pid=$(q pid Kestrup) || fail "no process for the window"
  kill -TERM "$pid"
  await q absent Kestrup 'page tab list' "$page" || fail "the window did not end"
}

run_setup() {
  setup=$1
  export HOME=$work/$setup XDG_RUNTIME_DIR=$work/$setup/run
  export XDG_DATA_HOME=$HOME/data XDG_CONFIG_HOME=$HOME/config
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
  local bus_pid=${bus##*$'\n'}
  pids+=("$bus_pid")
  pcmanfm-qt "$files" >"$HOME/pcmanfm.log" 2>&1 &
  local manager=$!
  pids+=("$manager")
  await q wait pcmanfm-qt 'list item' "$source" || fail "pcmanfm-qt did not show the folder"

  local menu
  menu=$(menu_of "$source")
  grep -qx 'Cut with Kestrup' <<<"$menu" || fail "no 'Cut with Kestrup' for a file ($setup): $menu"
  grep -qx 'Join with Kestrup' <<<"$menu" && fail "'Join with Kestrup' for a file that is no piece"
  for file in "$stem.001" "$stem.kpl"; do
    menu=$(menu_of "$file")
    grep -qx 'Join with Kestrup' <<<"$menu" || fail "no 'Join with Kestrup' for $file ($setup)"
  done

  choose "$source" 'Cut with Kestrup' 分割 "$files/$source"
  choose "$stem.001" 'Join with Kestrup' 結合 "$files/$stem.000"
  choose "$stem.kpl" 'Join with Kestrup' 結合 "$files/$stem.002"
  # Its accessibility bus ends with it, before the next one is named on the root window.
  kill "$manager" "$bus_pid"
}

# The user's own: the program registers its actions at a start.
(
  export HOME=$work/registered XDG_DATA_HOME=$work/registered/data
  export XDG_CONFIG_HOME=$work/registered/config XDG_DATA_DIRS=/usr/share
  QT_QPA_PLATFORM=offscreen timeout -s TERM 5 "$kestrup" >/dev/null 2>&1 || true
)
[ -x "$work/registered/data/kio/servicemenus/kestrup-cut.desktop" ] ||
  fail "the user's service menu for Dolphin is missing or not executable"
XDG_DATA_DIRS=/usr/share run_setup registered

# An installation's, with the program found on the PATH as a package has it.
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install"
PATH=$work/prefix/bin:$PATH XDG_DATA_DIRS=$work/prefix/share:/usr/share run_setup installed
echo "PASS"
