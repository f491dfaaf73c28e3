#!/usr/bin/env bash
# wine_pad_test.sh -- a gamepad in the Windows program under wine, where no
# pad is: anim1.exe in a folder of its own beside xinput_stand_in.cpp's
# xinput1_4.dll, whose pad the test plugs in during the show and plays
# through pad.txt, holding each state until the program has read it.
#
# usage: wine_pad_test.sh PREFIX WINDOWS_BUILD SCREEN_CHECK WINE_CHECK CLOSE_WINDOW
set -euo pipefail

export WINEPREFIX=$1
windows=$2
check=$3

source "$(dirname "$0")/../support/wine_x_test.sh"

# The program's own xinput1_4.dll before wine's.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;xinput1_4=n"

[ -f "$windows/pad/xinput1_4.dll" ] || fail "no stand-in $windows/pad/xinput1_4.dll"
start_x
mkdir "$work/program" "$work/set"
cp "$windows/anim1.exe" "$windows/pad/xinput1_4.dll" "$work/program/"
"$check" fixtures 1 "$work/set"
(cd "$work/set" && exec wine "$work/program/anim1.exe" >"$work/out" 2>"$work/err" </dev/null) &
program_pid=$!
find_window 1

# pad BUTTONS [X Y]: the pad's next state (XInput's bits), held until the
# program has read it.
sequence=0
seen() { [ "$(cat "$work/set/pad_seen.txt" 2>/dev/null)" = "$sequence" ]; }
pad() {
  sequence=$((sequence + 1))
  echo "$sequence $1 ${2:-0} ${3:-0}" >"$work/set/pad.part"
  mv "$work/set/pad.part" "$work/set/pad.txt"
  for _ in $(seq 100); do
    seen && return 0
    kill -0 "$program_pid" 2>/dev/null || seen || fail "the program ended before it read the pad's state $sequence"
    sleep 0.1
  done
  fail "the program never read the pad's state $sequence ($*)"
}
left=4 right=8 start=16 a=4096 b=8192

# The pad plugged in during the show: the d-pad and the stick recolour,
# a held direction repeats, Start pauses and goes on, B ends the show and A
# the closing wait.
expect_screen frame 1 4
pad $left
pad 0
expect_screen frame 1 5
pad 0 -32768 0
pad 0
expect_screen frame 1 6
pad $right
expect_screen frame 1 1
pad 0
pad $start
pad 0
expect_screen notice 1 1 "Paused - Alt+P to go on"
pad $start
pad 0
pad $left
pad 0
expect_screen frame 1 2
pad $b
pad 0
expect_screen closing 1
expect_running "the closing message waits for a key"
# The program ends with A held.
pad $a
expect_end 0
