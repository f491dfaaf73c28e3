#!/usr/bin/env bash
# kwin_test.sh -- the real programs on KWin's virtual output, whose picture
# is read back through KWin's screenshot interface on a session bus of the
# test's own (kwin_shot), in the output's device pixels.
#
# usage: kwin_test.sh CASE BUILD_DIR HELPER_DIR
#   CASE: crisp
set -euo pipefail

test_case=$1
build=$2
helpers=$3
check=$helpers/screen_check

source "$(dirname "$0")/../support/window_checks.sh"
source "$(dirname "$0")/../support/kwin.sh"

work=$(mktemp -d)
server_log=$work/kwin.log
program_pid=""
bus_pid=""
cleanup() {
  say_why_stopped $?
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  stop_kwin
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LANG=C.UTF-8
unset DISPLAY SDL_VIDEODRIVER

# A session bus of the test's own, where KWin offers its screenshots to
# any client.
export KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null) || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
bus_pid=${bus##*$'\n'}

# A PNG's width and height.
png_size() {
  od -An -tu4 --endian=big -j16 -N8 "$1" | awk '{print $1 "x" $2}'
}

case $test_case in
  crisp)
    # At KWin's fractional scales 1.25 and 1.5, as at 1, the full-screen
    # window in whole factors shows whole blocks in the output's own
    # pixels: each pixel a picture pixel's colour, none a blend that a
    # picture drawn in the output's units and stretched by KWin would
    # leave.
    mkdir "$work/set"
    "$check" fixtures 3 "$work/set"
    for scale in 1 1.25 1.5; do
      start_kwin 1280x960 "$scale"
      device=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 1280 * s + 0.5, 960 * s + 0.5 }')
      (cd "$work/set" && exec "$build/anim3" --fullscreen --scale integer >"$work/out" 2>"$work/err" </dev/null) &
      program_pid=$!
      judged=""
      for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || fail "anim3 ended on KWin at scale $scale"
        status=0
        "$helpers/kwin_shot" "$work/shot.png" 2>"$work/why" || status=$?
        [ "$status" -le 1 ] || fail "at scale $scale: $(cat "$work/why")"
        [ "$status" -eq 0 ] || { sleep 0.1; continue; }
        size=$(png_size "$work/shot.png")
        [ "$size" = "$device" ] || fail "KWin's picture at scale $scale is $size, not the output's $device pixels"
        if judge_shot frame 3 4 --scale integer "$work/shot.png" &&
          judge_shot unblended 3 4 --scale integer "$work/shot.png"; then
          judged=yes
          break
        fi
        sleep 0.1
      done
      [ -n "$judged" ] || fail "at scale $scale the output does not show whole blocks: $(cat "$work/why")"
      kill "$program_pid"
      wait "$program_pid" || true
      program_pid=""
      [ ! -s "$work/err" ] || fail "anim3 on KWin at scale $scale said something"
      stop_kwin
    done
    ;;

  *)
    echo "kwin_test.sh: no case $test_case" >&2
    exit 2
    ;;
esac
