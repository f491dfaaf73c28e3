#!/usr/bin/env bash
# wine_drop_test.sh -- an animated GIF dropped on anim1.exe under wine on
# Xvfb (by xdnd_drop, through wine's XDND), in the wine prefix that
# wine_test.sh makes: the program itself imports it for the show with that
# many frames, into the user's %LOCALAPPDATA%, and plays it in the same
# window; the import's report is over the picture and on standard error.
#
# usage: wine_drop_test.sh PREFIX WINDOWS_BUILD SCREEN_CHECK CLOSE_WINDOW XDND_DROP PICTOOL
set -euo pipefail

export WINEPREFIX=$1
windows=$2
check=$3
closer=$4
dropper=$5
pictool=$6

source "$(dirname "$0")/../../scripts/xvfb.sh"
source "$(dirname "$0")/../support/window_checks.sh"
source "$(dirname "$0")/../support/x_window_checks.sh"

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv="
# A notice stays up until it is judged.
export ANIM_TEST_NOTICE_MS=3600000

work=$(mktemp -d)
program_pid=""
cleanup() {
  say_why_stopped $?
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  wineserver --kill 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1920x1200 "$work/xvfb.log" || fail "no X server"
for n in 1 4; do
  mkdir -p "$work/sets/anim$n"
  "$check" fixtures "$n" "$work/sets/anim$n"
done
# anim4's 36 frames as a GIF, which anim1.exe (9 frames) imports for anim4.
"$pictool" export anim4 "$work/sets/anim4" "$work/spin.gif" >/dev/null
# Where the prefix's user keeps an import: none there from an earlier run.
local_data=$(winepath --unix "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")
[ -d "$local_data" ] || fail "no %LOCALAPPDATA% in the prefix ($local_data)"
rm -rf "$local_data/anim/dropped"

(cd "$work/sets/anim1" && exec wine "$windows/anim1.exe" >"$work/out" 2>"$work/err" </dev/null) &
program_pid=$!

# expect_title TITLE: the window of that title shows (window is its id).
expect_title() {
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "anim1.exe ended, expected a window titled $1"
    sleep 0.1
  done
  fail "no window titled $1"
}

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
