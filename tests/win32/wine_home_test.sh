#!/usr/bin/env bash
# wine_home_test.sh -- the Windows programs' window settings kept under
# wine, in %APPDATA%\anim\settings of the tests' wine prefix: a window
# resized to 800x600 opens so the next time, a file already there is
# replaced whole, and --no-settings starts from the defaults and leaves the
# file as it was.  Takes turns at the prefix with wine_test.sh.
#
# usage: wine_home_test.sh CASE PREFIX WINDOWS_BUILD SCREEN_CHECK
#   CASE: settings
set -euo pipefail

test_case=$1
export WINEPREFIX=$2
windows=$3
check=$4

source "$(dirname "$0")/../../scripts/xvfb.sh"
source "$(dirname "$0")/../support/window_checks.sh"
source "$(dirname "$0")/../support/x_window_checks.sh"

# As wine_test.sh: no message of wine's own, no installers, no sound drivers.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv="

work=$(mktemp -d)
program_pid=""
settings=""
cleanup() {
  say_why_stopped $?
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  [ -n "$settings" ] && rm -rf "$(dirname "$settings")"
  wineserver --kill 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# start_program N [OPTION...]: program N on its fixtures, in the
# background, and its window once it shows.
start_program() {
  local n=$1
  shift
  rm -rf "$work/set"
  mkdir "$work/set"
  "$check" fixtures "$n" "$work/set"
  (cd "$work/set" && exec wine "$windows/anim$n.exe" "$@" >"$work/out" 2>"$work/err" </dev/null) &
  program_pid=$!
  window=""
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name "^anim$n\$" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "anim$n ended before its window showed"
    sleep 0.1
  done
  fail "no window of anim$n"
}

end_show() {
  press Escape
  expect_screen closing "$1"
  press space
  expect_end 0
}

case $test_case in
  settings)
    start_xvfb 1920x1200 "$work/xvfb.log" || fail "no X server"
    unset ANIM_TEST_NO_SETTINGS
    appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
    [ -n "$appdata" ] && [ "$appdata" != "%APPDATA%" ] || fail "wine gives no APPDATA"
    folder=$(winepath --unix "$appdata" 2>/dev/null)
    [ -d "$folder" ] || fail "no folder for $appdata"
    settings="$folder/anim/settings"
    rm -rf "$folder/anim"

    start_program 1
    expect_window_size 640x480
    xdotool windowsize "$window" 800 600
    expect_window_size 800x600
    end_show 1
    grep -qx "window = 800x600" "$settings" 2>/dev/null || fail "no 'window = 800x600' kept in $settings"

    # Written again over the file that is there.
    start_program 1
    expect_window_size 800x600
    press alt+m
    expect_screen notice 1 4 "Sound off"
    end_show 1
    grep -qx "sound = off" "$settings" || fail "the settings were not replaced: $(tr '\n' '|' <"$settings")"
    [ "$(ls "$folder/anim")" = settings ] || fail "more than the settings in $folder/anim: $(ls "$folder/anim")"

    cp "$settings" "$work/kept"
    start_program 1 --no-settings
    expect_window_size 640x480
    end_show 1
    cmp -s "$settings" "$work/kept" || fail "--no-settings changed the settings kept"
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
