#!/usr/bin/env bash
# window_test.sh -- end-to-end tests of the real programs in their window:
# each case starts its own Xvfb, runs build/animN on fixture pictures made
# by screen_check, types with xdotool and reads the window with xwd.
#
# usage: window_test.sh CASE BUILD_DIR HELPER_DIR
#   CASE: anim1 .. anim4, missing-file, no-display, break, close, resize,
#         silent-display, stopped-display, refused-display, few-descriptors,
#         destroyed, closed-pipe
set -euo pipefail

test_case=$1
build=$2
helpers=$3
check=$helpers/screen_check
closer=$helpers/close_window
silent=$helpers/silent_display

source "$(dirname "$0")/../../scripts/xvfb.sh"

work=$(mktemp -d)
program_pid=""
helper_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  [ -n "$helper_pid" ] && kill -KILL "$helper_pid" 2>/dev/null || true
  # A stopped server would not see the signal that ends it.
  [ -n "$xvfb_pid" ] && kill -CONT "$xvfb_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# Under the sanitizers: the programs allocate nothing themselves, but the
# display and sound libraries that SDL loads keep allocations and are unloaded at
# exit, where the leak checker can no longer tell whose they were.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

fail() {
  echo "FAIL: $*" >&2
  for f in out err; do
    [ -s "$work/$f" ] && { echo "--- program std$f:" >&2; cat "$work/$f" >&2; }
  done
  exit 1
}

start_x() {
  start_xvfb 1920x1200 "$work/xvfb.log" || fail "no X server"
}

# start_program N: program N on its fixture set, in the background.
start_program() {
  local n=$1
  rm -rf "$work/set"
  mkdir "$work/set"
  "$check" fixtures "$n" "$work/set"
  (cd "$work/set" && exec "$build/anim$n" >"$work/out" 2>"$work/err" </dev/null) &
  program_pid=$!
}

# find_window N: sets window to the id of program N's mapped window.
find_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^anim$1\$" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "anim$1 ended before its window showed"
    sleep 0.1
  done
  fail "no window of anim$1"
}

# expect_screen WHAT ARGS...: screenshots until screen_check WHAT agrees.
expect_screen() {
  for _ in $(seq 100); do
    if xwd -id "$window" -silent >"$work/shot.xwd" 2>/dev/null &&
       "$check" "$@" "$work/shot.xwd" 2>"$work/why"; then
      return 0
    fi
    sleep 0.1
  done
  fail "the window never showed $*: $(cat "$work/why")"
}

press() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key "$@"
}

# expect_end STATUS: the program ends within ten seconds with STATUS.
expect_end() {
  for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "still running, expected status $1"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq "$1" ] || fail "status $status, expected $1"
}

# expect_one_line TEXT: standard error is one line that holds TEXT.
expect_one_line() {
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF "$1" "$work/err" ||
    fail "standard error is not one line with '$1'"
}

# wait_for_line FILE TEXT: FILE gets a line TEXT within ten seconds.
wait_for_line() {
  for _ in $(seq 100); do
    grep -qx "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no '$2' in $1"
}

expect_running() {
  sleep 0.5
  kill -0 "$program_pid" 2>/dev/null || fail "ended early: $1"
}

case $test_case in
  anim[1-4])
    n=${test_case#anim}
    start_x
    start_program "$n"
    find_window "$n"
    expect_screen frame "$n" 4
    press Left
    expect_screen frame "$n" 5
    press Escape
    expect_screen closing "$n"
    expect_running "the closing message waits for a key"
    press space
    expect_end 0
    ;;

  missing-file)
    # No X server at all: the report comes before any window is needed.
    mkdir "$work/empty"
    status=0
    (cd "$work/empty" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$build/anim1" >"$work/out" 2>"$work/err") ||
      status=$?
    [ "$status" -eq 2 ] || fail "status $status, expected 2"
    grep -qE $'^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r$' "$work/out" || fail "no report"
    ;;

  no-display)
    mkdir "$work/set"
    "$check" fixtures 3 "$work/set"
    status=0
    (cd "$work/set" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$build/anim3" >"$work/out" 2>"$work/err") ||
      status=$?
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "status $status, expected a failure without hanging"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "anim3: cannot open a window" "$work/err" ||
      fail "not one clear line on standard error"
    ;;

  break)
    start_x
    # Ctrl+Break in the window, Ctrl+C (SIGINT) in the terminal: status 255.
    start_program 1
    find_window 1
    expect_screen frame 1 4
    press ctrl+Pause
    expect_end 255
    start_program 4
    find_window 4
    expect_screen frame 4 4
    kill -INT "$program_pid"
    expect_end 255
    # SIGTERM ends it at once.
    start_program 2
    find_window 2
    kill -TERM "$program_pid"
    expect_end 143
    ;;

  close)
    start_x
    # Closing the window ends the show like Esc and ends the closing wait:
    # a normal end after the beep.
    start_program 2
    find_window 2
    expect_screen frame 2 4
    "$closer" "$window"
    expect_end 0
    # A second close, during the beep, ends it at once.
    start_program 3
    find_window 3
    expect_screen frame 3 4
    "$closer" "$window"
    sleep 0.1
    "$closer" "$window"
    expect_end 255
    ;;

  resize)
    start_x
    # A wider window gets bars left and right, a taller one above and below.
    start_program 1
    find_window 1
    for size in "800 480" "640 600" "1000 700"; do
      # shellcheck disable=SC2086
      xdotool windowsize "$window" $size
      expect_screen frame 1 4
    done
    press Escape
    expect_screen closing 1
    press Return
    expect_end 0
    ;;

  silent-display)
    # A display that takes the connection and never answers: the program
    # waits in the X library, and Ctrl+C or SIGTERM still end it at once.
    "$silent" "$work/display" &
    helper_pid=$!
    for signal in INT TERM; do
      : >"$work/display"
      kill -KILL "$helper_pid" 2>/dev/null || true
      "$silent" "$work/display" &
      helper_pid=$!
      wait_for_line "$work/display" ":[0-9]*"
      DISPLAY=$(head -1 "$work/display")
      export DISPLAY
      start_program 3
      wait_for_line "$work/display" connected
      kill -"$signal" "$program_pid"
      if [ "$signal" = INT ]; then expect_end 255; else expect_end 143; fi
    done
    ;;

  stopped-display)
    # An X server stopped during the show: the program waits for its
    # answer, and the signals still end it.
    start_x
    for signal in TERM INT; do
      start_program 1
      find_window 1
      expect_screen frame 1 4
      kill -STOP "$xvfb_pid"
      # Long enough for the next frames to wait on the server.
      sleep 1
      kill -"$signal" "$program_pid"
      if [ "$signal" = INT ]; then expect_end 255; else expect_end 143; fi
      kill -CONT "$xvfb_pid"
    done
    ;;

  refused-display)
    # A server that wants a key the program does not have: the X library's
    # reason, in one line.
    printf '\xff\xff\x00\x00\x00\x00\x00\x12MIT-MAGIC-COOKIE-1\x00\x10%s' "0123456789abcdef" >"$work/cookie"
    Xvfb -displayfd 3 -auth "$work/cookie" -nolisten tcp 3>"$work/number" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for_line "$work/number" "[0-9]*"
    mkdir "$work/set"
    "$check" fixtures 3 "$work/set"
    status=0
    (cd "$work/set" && DISPLAY=":$(head -1 "$work/number")" XAUTHORITY="$work/none" timeout 20 "$build/anim3" \
      >"$work/out" 2>"$work/err") || status=$?
    [ "$status" -eq 1 ] || fail "status $status, expected 1"
    expect_one_line "anim3: cannot open a window: X display :"
    grep -q "Authorization required" "$work/err" || fail "not the X library's reason"
    ;;

  few-descriptors)
    # Too few free descriptors for the display's connection.
    start_x
    mkdir "$work/set"
    "$check" fixtures 2 "$work/set"
    status=0
    (cd "$work/set" && exec >"$work/out" 2>"$work/err" && ulimit -n 6 && exec timeout 20 "$build/anim2") ||
      status=$?
    [ "$status" -eq 1 ] || fail "status $status, expected 1"
    expect_one_line "anim2: cannot open a window: too few free file descriptors"
    ;;

  destroyed)
    # A window destroyed by another client ends the show as a close does:
    # a normal end, and no word from the X library.
    start_x
    start_program 2
    find_window 2
    expect_screen frame 2 4
    "$closer" --destroy "$window"
    expect_end 0
    [ ! -s "$work/err" ] || fail "something on standard error"
    ;;

  closed-pipe)
    # The report goes into a pipe whose reader is gone: the write fails and
    # the program still ends with the report's code.
    mkdir "$work/empty"
    exec {pipe}> >(exec true)
    wait $! 2>/dev/null || true
    status=0
    (cd "$work/empty" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$build/anim1" >&"$pipe" 2>"$work/err") ||
      status=$?
    exec {pipe}>&-
    [ "$status" -eq 2 ] || fail "status $status, expected 2"
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
echo "ok: $test_case"
