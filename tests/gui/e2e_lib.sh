# Sourced by the end-to-end checks: a folder of the check's own, every process it starts ended
# with it, polling, and a display of its own.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${E2E_SHOTS:-}" ] && [ -n "${DISPLAY:-}" ]; then
    import -window root "$E2E_SHOTS/failed.png" 2>/dev/null || true
  fi
  exit 1
}
# Polls a command for up to 20 seconds.
await() { for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }

# A home, data, configuration and runtime folder of the check's own.
own_home() {
  export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
  export XDG_RUNTIME_DIR=$work/run
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# An X server on the first free display, with openbox managing its windows.
x_with_openbox() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  await xdotool getdisplaygeometry || fail "Xvfb did not come up on $DISPLAY"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  await xdotool search --class openbox || true
}
