#!/usr/bin/env bash
# wine_chooser_test.sh -- anim.exe, the four shows in one window, under
# wine on Xvfb, in the wine prefix that wine_test.sh makes: the chooser
# opens, a digit plays that show in the same window, Esc and a key bring
# the chooser back, a click plays another, a folder of a show's pictures
# dropped on the window (by xdnd_drop, through wine's XDND) plays that show,
# a close at the chooser ends it.  And an animated GIF dropped on anim1.exe:
# the program itself imports it for the show with that many frames, into
# the user's %LOCALAPPDATA%, and plays it in the same window, with the
# import's report over the picture and on standard error.
# The chooser and a show are known by the window's title.
#
# usage: wine_chooser_test.sh CASE PREFIX WINDOWS_BUILD SCREEN_CHECK CLOSE_WINDOW XDND_DROP PICTOOL
#   CASE: chooser, drop-gif
set -euo pipefail

test_case=$1
export WINEPREFIX=$2
windows=$3
check=$4
closer=$5
dropper=$6
pictool=$7

source "$(dirname "$0")/../support/wine_x_test.sh"

start_x
fixture_sets

# start DIR PROGRAM.exe [ARG...]: the program under wine in DIR.
start() {
  local dir=$1 program=$2
  shift 2
  (cd "$dir" && exec wine "$windows/$program" "$@" >"$work/out" 2>"$work/err" </dev/null) &
  program_pid=$!
}

# expect_title TITLE: the window of that title shows (window is its id).
expect_title() {
  await_window "^$1\$" "the program titled $1"
}

# expect_status N: standard output gets show N's status line (the
# program's lines end in CR LF there).
expect_status() {
  for _ in $(seq 100); do
    tr -d '\r' <"$work/out" | grep -qxF "anim$1: exit status 0" && return 0
    sleep 0.1
  done
  fail "no status of anim$1 on standard output"
}

case $test_case in
  chooser)
    start "$work" anim.exe --dir "$(winepath --windows "$work/sets")"
  expect_title anim
  press 2
  expect_title anim2
  expect_screen frame 2 4
  press Escape
  expect_screen closing 2
  press space
  expect_title anim
  expect_status 2
  # A click in the middle of the bottom right quarter of the picture, which
  # fills the 640 x 480 window.
  xdotool mousemove --window "$window" 480 360 click 1
  expect_title anim4
  expect_screen frame 4 4
  press Escape
  expect_screen closing 4
  press space
  expect_title anim
  expect_status 4
  "$dropper" "$window" "$work/sets/anim3" 2>"$work/why" || fail "the drop was not taken: $(cat "$work/why")"
  expect_title anim3
  expect_screen frame 3 4
  press Escape
  expect_screen closing 3
  press space
  expect_title anim
  expect_status 3
  "$closer" "$window"
  expect_end 0
    ;;

  drop-gif)
    # anim4's 36 frames as a GIF, which anim1.exe (9 frames) imports for
    # anim4, into the prefix's %LOCALAPPDATA% (none there from an earlier
    # run).
    "$pictool" export anim4 "$work/sets/anim4" "$work/spin.gif" >/dev/null
    local_data=$(winepath --unix "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")
    [ -d "$local_data" ] || fail "no %LOCALAPPDATA% in the prefix ($local_data)"
    rm -rf "$local_data/anim/dropped"
    # A notice stays up until it is judged.
    export ANIM_TEST_NOTICE_MS=3600000
    start "$work/sets/anim1" anim1.exe
    expect_title anim1
    expect_screen frame 1 4
    "$dropper" "$window" "$work/spin.gif" 2>"$work/why" || fail "the drop was not taken: $(cat "$work/why")"
    expect_title anim4
    expect_screen notice-text "spin.gif imported for anim4"
    tr -d '\r' <"$work/err" | grep -q "^anim4: 36 files written to [A-Z]:/.*/anim/dropped/anim4;" ||
      fail "no report of the import on standard error: $(cat "$work/err")"
    [ -f "$local_data/anim/dropped/anim4/TORR175.img" ] || fail "no set in the user's %LOCALAPPDATA%"
    # The key puts the report away; the imported set plays.
    press space
    expect_screen frame 4 4
    press Escape
    expect_screen closing 4
    press space
    expect_end 0
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
