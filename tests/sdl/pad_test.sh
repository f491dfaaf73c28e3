#!/usr/bin/env bash
# pad_test.sh -- a gamepad in the real program's window: pad_show (anim1
# with SDL's virtual game controller) under Xvfb, its pad plugged in during
# the show and played through a named pipe, the window read with xwd.
#
# usage: pad_test.sh CASE BUILD_DIR HELPER_DIR
#   CASE: show
set -euo pipefail

test_case=$1
build=$2
helpers=$3
check=$build/tests/sdl/screen_check

cleanup_more() {
  exec 3>&- 2>/dev/null || true
}
source "$(dirname "$0")/../support/x_test.sh"

# pad WORDS...: one line of the pad's script.
pad() {
  echo "$*" >&3
}

start_show() {
  start_x
  mkdir "$work/set"
  "$check" fixtures 1 "$work/set"
  mkfifo "$work/pad"
  (cd "$work/set" && exec "$helpers/pad_show" "$work/pad" "$@" >"$work/out" 2>"$work/err" </dev/null) &
  program_pid=$!
  exec 3>"$work/pad"
  find_window 1
}

case $test_case in
  show)
    # The pad is plugged in during the show and works at once: the d-pad
    # and the stick recolour one scheme per push, a held direction repeats,
    # Start pauses and goes on, a pad unplugged and plugged in again still
    # plays, B ends the show and any button the closing wait.
    start_show
    expect_screen frame 1 4
    pad attach
    # Taps, pressed and let go at once, which the program sees however
    # seldom it looks.
    pad press dpleft
    pad release dpleft
    expect_screen frame 1 5
    pad axis leftx -32767
    pad axis leftx 0
    expect_screen frame 1 6
    # Held: the push and its repeats, from scheme 6 down to 1, where more
    # change nothing.
    pad press dpright
    expect_screen frame 1 1
    pad release dpright
    pad press start
    pad release start
    expect_screen notice 1 1 "Paused - Alt+P to go on"
    pad press start
    pad release start
    pad detach
    pad attach
    pad axis leftx -32767
    pad axis leftx 0
    expect_screen frame 1 2
    pad press b
    pad release b
    expect_screen closing 1
    expect_running "the closing message waits for a key"
    pad press a
    pad release a
    expect_end 0
    ;;
  *) fail "no case $test_case" ;;
esac
