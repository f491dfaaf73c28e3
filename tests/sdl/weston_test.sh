#!/usr/bin/env bash
# weston_test.sh -- end-to-end tests of the real programs in their window
# on a Wayland compositor that leaves the decorations to the client, as
# GNOME's does: Debian's weston, run as an X client on a private Xvfb
# (which gives it a seat: X's pointer and keyboard), drawing in software.
# The window's title bar is libdecor's, drawn by SDL's side of the
# program; the tests find it in the compositor's output (an X window, read
# with xwd), drag it and its corner with X's pointer (xdotool) and press
# its close button.
#
# weston takes X's pointer and keys when its X connection next wakes it,
# which a key or a button does and a move alone need not: each move is
# followed by a turn of the wheel, which nothing here takes.
#
# usage: weston_test.sh CASE BUILD_DIR HELPER_DIR
#   CASE: window
set -euo pipefail

test_case=$1
build=$2
helpers=$3
check=$helpers/screen_check

source "$(dirname "$0")/../support/window_checks.sh"

work=$(mktemp -d)
server_log=$work/weston.log
program_pid="" xvfb_pid="" weston_pid=""
cleanup() {
  say_why_stopped $?
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LANG=C.UTF-8
unset SDL_VIDEODRIVER WAYLAND_DISPLAY


# start_weston: Xvfb, weston on it in a window of 1280 x 960, without a
# panel, on a plain background; sets output (weston's X window) and
# exports DISPLAY (for xdotool), WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
start_weston() {
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/number" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/number" ] && break
    sleep 0.1
  done
  [ -s "$work/number" ] || fail "no Xvfb"
  export DISPLAY=":$(cat "$work/number")"
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR=$work/runtime
  cat >"$work/weston.ini" <<EOF
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff204060
[input-method]
path=/bin/true
EOF
  weston --backend=x11-backend.so --use-pixman --width=1280 --height=960 --socket=wayland-test \
    --config="$work/weston.ini" >"$work/weston.log" 2>&1 </dev/null &
  weston_pid=$!
  output=""
  for _ in $(seq 100); do
    output=$(xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/ {print $1; exit}')
    [ -n "$output" ] && [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && break
    kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start"
    sleep 0.1
  done
  [ -n "$output" ] || fail "no weston window on $DISPLAY"
  export WAYLAND_DISPLAY=wayland-test
}

start_program() {
  local n=$1
  shift
  rm -rf "$work/set"
  mkdir "$work/set"
  "$check" fixtures "$n" "$work/set"
  # On weston only: DISPLAY is Xvfb's, for xdotool.
  (cd "$work/set" && exec env -u DISPLAY "$build/anim$n" "$@" >"$work/out" 2>"$work/err" </dev/null) &
  program_pid=$!
}

# pointer ACTION...: xdotool's pointer actions, then a turn of the wheel
# for weston to take them.
pointer() {
  xdotool "$@" click 4
}

# window_at N S WxH: waits until the desktop shows program N's window,
# WxH, in scheme S under its title bar; prints the window's top-left
# corner on the desktop.  The pointer must be off the window (weston draws
# it into the picture).
window_at() {
  for _ in $(seq 100); do
    if xwd -id "$output" -silent >"$work/shot.xwd" 2>/dev/null && judge_shot titled "$1" "$2" "$3" "$work/shot.xwd"; then
      return 0
    fi
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
    sleep 0.1
  done
  fail "the desktop never showed a $3 window of program $1 in scheme $2 under a title bar: $(cat "$work/why")"
}

# drag FROM_X FROM_Y TO_X TO_Y N S WxH WANT: presses the button at FROM,
# moves to TO until the window is WxH at WANT ("X Y"; "" for anywhere),
# lets go.  The move is repeated a pixel to and fro until then: the
# compositor starts the drag only once the program has answered the press.
drag() {
  local from_x=$1 from_y=$2 to_x=$3 to_y=$4 n=$5 s=$6 size=$7 want=$8 at="" i
  pointer mousemove "$from_x" "$from_y"
  pointer mousedown 1
  for i in $(seq 50); do
    pointer mousemove $((to_x + i % 2)) "$to_y"
    pointer mousemove "$to_x" "$to_y"
    if xwd -id "$output" -silent >"$work/shot.xwd" 2>/dev/null &&
       at=$("$check" titled "$n" "$s" "$size" "$work/shot.xwd" 2>/dev/null) && { [ -z "$want" ] || [ "$at" = "$want" ]; }; then
      pointer mouseup 1
      return 0
    fi
    sleep 0.1
  done
  pointer mouseup 1
  fail "dragged from $from_x,$from_y to $to_x,$to_y: the window is not $size${want:+ at $want} (last at '${at}')"
}

case $test_case in
  window)
    # The window has a title bar of its own and shows each frame exactly
    # under it; it takes keys; it moves with its title bar and resizes from
    # its corner, its picture following the new size; its close button
    # ends the show as Esc does, and the closing wait with it.
    start_weston
    start_program 1
    pointer mousemove 5 5
    at=$(window_at 1 4 640x480) || exit 1
    xdotool key Left
    pointer mousemove 5 5
    at=$(window_at 1 5 640x480) || exit 1
    read -r x y <<<"$at"
    # Moved by its title bar, half-way along it.
    drag $((x + 200)) $((y - 12)) $((x + 350)) $((y + 88)) 1 5 640x480 "$((x + 150)) $((y + 100))"
    x=$((x + 150)) y=$((y + 100))
    pointer mousemove 5 5
    window_at 1 5 640x480 >/dev/null || exit 1
    # Resized from its bottom right corner, where the border's corner lies
    # just outside the picture.
    drag $((x + 640 + 20)) $((y + 480 + 20)) $((x + 740 + 20)) $((y + 600 + 20)) 1 5 740x600 "$x $y"
    pointer mousemove 5 5
    window_at 1 5 740x600 >/dev/null || exit 1
    # The close button, the last at the title bar's right end.
    pointer mousemove $((x + 740 - 14)) $((y - 12))
    pointer click 1
    expect_end 0
    [ ! -s "$work/err" ] || fail "something on standard error"
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
echo "ok: $test_case"
