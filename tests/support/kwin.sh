# kwin.sh -- KWin's virtual output for the Wayland tests; sourced, after
# window_checks.sh.  The caller sets work; a caller that reads the output
# back exports KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 first.
#
# start_kwin WxH SCALE: KWin's virtual output of that size in its units
# (WxH times SCALE device pixels) and of that scale, no
# XWayland; exports WAYLAND_DISPLAY and XDG_RUNTIME_DIR.  Debian's
# kwin_wayland carries a file capability, which a container may refuse to
# start: a copy of it (which has none) starts in its place, under its own
# name, which KWin looks for.
kwin_pid=""
start_kwin() {
  local mode=$1
  mkdir -p "$work/kwin"
  cp /usr/bin/kwin_wayland "$work/kwin/kwin_wayland"
  rm -rf "$work/kwin-runtime"
  mkdir -m 700 "$work/kwin-runtime"
  export XDG_RUNTIME_DIR=$work/kwin-runtime
  "$work/kwin/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts --no-kactivities \
    --width "${mode%x*}" --height "${mode#*x}" --scale "$2" --socket wayland-test >"$work/kwin.log" 2>&1 </dev/null &
  kwin_pid=$!
  for _ in $(seq 150); do
    [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && break
    kill -0 "$kwin_pid" 2>/dev/null || fail "KWin did not start: $(tail -3 "$work/kwin.log")"
    sleep 0.1
  done
  [ -S "$XDG_RUNTIME_DIR/wayland-test" ] || fail "KWin did not start"
  export WAYLAND_DISPLAY=wayland-test
}

stop_kwin() {
  [ -n "$kwin_pid" ] && { kill "$kwin_pid" 2>/dev/null || true; wait "$kwin_pid" 2>/dev/null || true; }
  kwin_pid=""
}
