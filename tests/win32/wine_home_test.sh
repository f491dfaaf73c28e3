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

settings=""
wine_cleanup() {
  [ -z "$settings" ] || rm -rf "$(dirname "$settings")"
}
source "$(dirname "$0")/../support/wine_x_test.sh"

case $test_case in
  settings)
    start_x
    unset ANIM_TEST_NO_SETTINGS
    appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
    [ -n "$appdata" ] && [ "$appdata" != "%APPDATA%" ] || fail "wine gives no APPDATA"
    folder=$(winepath --unix "$appdata" 2>/dev/null)
    [ -d "$folder" ] || fail "no folder for $appdata"
    settings="$folder/anim/settings"
    rm -rf "$folder/anim"

    show_program 1
    expect_window_size 640x480
    xdotool windowsize "$window" 800 600
    expect_window_size 800x600
    end_show 1
    grep -qx "window = 800x600" "$settings" 2>/dev/null || fail "no 'window = 800x600' kept in $settings"

    # Written again over the file that is there.
    show_program 1
    expect_window_size 800x600
    press alt+m
    expect_screen notice 1 4 "Sound off"
    end_show 1
    grep -qx "sound = off" "$settings" || fail "the settings were not replaced: $(tr '\n' '|' <"$settings")"
    [ "$(ls "$folder/anim")" = settings ] || fail "more than the settings in $folder/anim: $(ls "$folder/anim")"

    cp "$settings" "$work/kept"
    show_program 1 --no-settings
    expect_window_size 640x480
    end_show 1
    cmp -s "$settings" "$work/kept" || fail "--no-settings changed the settings kept"
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
