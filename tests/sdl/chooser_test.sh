#!/usr/bin/env bash
# chooser_test.sh -- end-to-end tests of anim, the four shows in one
# window, under Xvfb: each case starts its own X server, runs build/anim on
# fixture sets made by screen_check (DIR/anim1 ... DIR/anim4), picks shows
# with xdotool's keys and clicks and reads the window with xwd.  The
# chooser is known by the window's title, "anim", and a show by its own.
#
# usage: chooser_test.sh CASE BUILD_DIR HELPER_DIR
#   CASE: keys, mouse, ends, reports, close, settings
set -euo pipefail

test_case=$1
build=$2
helpers=$3
check=$helpers/screen_check
closer=$helpers/close_window

source "$(dirname "$0")/../support/x_test.sh"
source "$(dirname "$0")/../support/x_title_checks.sh"

start_x
fixture_sets

# start_anim [ARG...]: anim on the fixture sets, in the background.
start_anim() {
  start_in "$work" anim --dir "$work/sets" "$@"
}

# expect_show N: show N plays in the window, its frames in the first
# colour scheme.
expect_show() {
  expect_title "anim$1"
  expect_screen frame "$1" 4
}

# expect_out_line TEXT: standard output gets the line TEXT.
expect_out_line() {
  for _ in $(seq 100); do
    grep -qxF "$1" "$work/out" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no line '$1' on standard output"
}

# back_to_chooser N: Esc ends show N, a key its closing wait; the chooser is back.
back_to_chooser() {
  press Escape
  expect_screen closing "$1"
  expect_running "the closing message waits for a key"
  expect_title "anim$1"
  press space
  expect_title anim
  expect_out_line "anim$1: exit status 0"
}

# click_show N: a click in the middle of show N's quarter of the picture,
# in a window whose picture fills it at 4:3.
click_show() {
  local w h
  read -r w h < <(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
  local vw=$w vh=$(( w * 3 / 4 ))
  if [ "$vh" -gt "$h" ]; then vh=$h vw=$(( h * 4 / 3 )); fi
  local x=$(( (w - vw) / 2 + vw / 4 + ( ($1 - 1) % 2 ) * vw / 2 ))
  local y=$(( (h - vh) / 2 + vh / 4 + ( ($1 - 1) / 2 ) * vh / 2 ))
  xdotool mousemove --window "$window" "$x" "$y" click 1
}

case $test_case in
  keys)
    # A digit plays that show; the arrow keys move in the 2 x 2 grid from
    # the one played last, Enter plays the one reached.
    start_anim
    expect_title anim
    press 3
    expect_show 3
    back_to_chooser 3
    press Right Return
    expect_show 4
    back_to_chooser 4
    press Up Return
    expect_show 2
    back_to_chooser 2
    press Left Down Down Return
    expect_show 1
    back_to_chooser 1
    # Keys that pick nothing leave the chooser as it is.
    press 5 0 a Escape
    expect_running "keys that pick nothing"
    [ "$(title)" = anim ] || fail "after keys that pick nothing the title is '$(title)'"
    "$closer" "$window"
    expect_end 0
    ;;

  mouse)
    start_anim
    expect_title anim
    for n in 2 4 1 3; do
      click_show "$n"
      expect_show "$n"
      back_to_chooser "$n"
    done
    # A click on the bars beside the picture picks nothing.
    xdotool windowsize --sync "$window" 1000 480
    xdotool mousemove --window "$window" 20 240 click 1
    expect_running "a click on the bars"
    [ "$(title)" = anim ] || fail "after a click on the bars the title is '$(title)'"
    "$closer" "$window"
    expect_end 0
    ;;

  ends)
    # Ctrl+Break ends a show at once, status 255, and the chooser is back;
    # Ctrl+Break at the chooser ends anim, as it ends a show alone.
    start_anim
    press 2
    expect_show 2
    press ctrl+Pause
    expect_title anim
    expect_out_line "anim2: exit status 255"
    press 4
    expect_show 4
    back_to_chooser 4
    press ctrl+Pause
    expect_end 255
    # A show named on the command line plays at once, then the chooser.
    start_anim anim1
    expect_show 1
    back_to_chooser 1
    "$closer" "$window"
    expect_end 0
    ;;

  reports)
    # Each show's report on standard output as when it plays alone, then
    # its status: a picture missing from anim3's set stops it with its
    # report, the line on standard error tells why, and the chooser is
    # back for the other shows.
    rm "$work/sets/anim3/BCYL4.img"
    start_anim
    press 3
    expect_title anim
    expect_out_line "anim3: exit status 2"
    grep -qE $'^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r$' "$work/out" || fail "no report of anim3"
    grep -q "anim3: cannot load BCYL4.img" "$work/err" || fail "no word on anim3's stop on standard error"
    press 1
    expect_show 1
    back_to_chooser 1
    "$closer" "$window"
    expect_end 0
    [ "$(grep -c . "$work/out")" -eq 3 ] || fail "standard output is not the report and two statuses"
    ;;

  close)
    # Closing the window at the chooser ends anim; closing it while a show
    # plays ends the show as it would end alone, and anim with it.
    start_anim
    expect_title anim
    "$closer" "$window"
    expect_end 0
    [ ! -s "$work/out" ] || fail "standard output holds $(cat "$work/out")"
    start_anim
    press 2
    expect_show 2
    "$closer" "$window"
    expect_end 0
    expect_out_line "anim2: exit status 0"
    ;;

  settings)
    # anim keeps the window's settings as the programs do, at its end and
    # not at a show's report, after which the window goes on: the size
    # given to the window after a show stopped is where the next start
    # opens.
    unset ANIM_TEST_NO_SETTINGS
    export XDG_CONFIG_HOME=$work/config
    rm "$work/sets/anim3/BCYL4.img"
    start_anim
    expect_title anim
    press 3
    expect_out_line "anim3: exit status 2"
    expect_title anim
    xdotool windowsize "$window" 800 600
    expect_window_size 800x600
    "$closer" "$window"
    expect_end 0
    grep -qx "window = 800x600" "$work/config/anim/settings" ||
      fail "the settings kept are: $(cat "$work/config/anim/settings" 2>&1)"
    start_anim
    expect_window_size 800x600
    "$closer" "$window"
    expect_end 0
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
