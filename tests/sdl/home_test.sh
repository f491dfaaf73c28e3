#!/usr/bin/env bash
# home_test.sh -- the window as a home, on X: F1's keys over the picture,
# the closing wait's word that a key ends it, and the window's settings
# kept from one start to the next.  Each case starts its own Xvfb, runs
# build/animN on fixture pictures made by screen_check, types with xdotool
# and reads the window with xwd.  The settings live in a folder of the
# test's own, never the user's.
#
# usage: home_test.sh CASE BUILD_DIR HELPER_DIR
#   CASE: keys, closing-notice, settings, damaged-settings
set -euo pipefail

test_case=$1
build=$2
helpers=$3
check=$helpers/screen_check

source "$(dirname "$0")/../support/x_test.sh"
source "$(dirname "$0")/../support/window_cases.sh"

export XDG_CONFIG_HOME=$work/config
settings=$XDG_CONFIG_HOME/anim/settings

# expect_kept LINE...: the settings file holds each line.
expect_kept() {
  [ -s "$settings" ] || fail "no settings kept in $settings"
  for line in "$@"; do
    grep -qxF "$line" "$settings" || fail "the settings have no '$line': $(tr '\n' '|' <"$settings")"
  done
}

case $test_case in
  # The cases every window runs (window_cases.sh).
  keys)
    start_x
    case_keys
    [ ! -s "$work/err" ] || fail "something on standard error"
    ;;

  closing-notice)
    start_x
    case_closing_notice
    ;;

  settings)
    # The window's size, sound and full screen as the last show left them
    # are where the next one starts, unless its command line says
    # otherwise; --no-settings (and the tests' ANIM_TEST_NO_SETTINGS) starts
    # from the defaults and keeps nothing.
    start_x
    unset ANIM_TEST_NO_SETTINGS
    show_program 1
    expect_window_size 640x480
    xdotool windowsize "$window" 800 600
    expect_window_size 800x600
    press alt+m
    expect_screen notice 1 4 "Sound off"
    end_show 1
    expect_kept "window = 800x600" "sound = off" "fullscreen = no" "scale = sharp"
    [ ! -s "$work/err" ] || fail "something on standard error"

    show_program 1
    expect_window_size 800x600
    press alt+m
    expect_screen notice 1 4 "Sound on"
    press alt+Return
    expect_window_size "$screen_size"
    end_show 1
    expect_kept "window = 800x600" "sound = on" "fullscreen = yes"

    # In full screen at once, and back to the size kept.
    show_program 1
    expect_window_size "$screen_size"
    press alt+Return
    expect_window_size 800x600
    end_show 1
    expect_kept "window = 800x600" "fullscreen = no"

    # An option wins over what is kept, for its own start: what it set is
    # kept only where the window changed it afterwards.
    show_program 1 --window 1024x768 --scale integer --mute
    expect_window_size 1024x768
    end_show 1 --scale integer
    expect_kept "window = 800x600" "scale = sharp" "sound = on"
    show_program 1 --window 1024x768
    expect_window_size 1024x768
    xdotool windowsize "$window" 720 540
    expect_window_size 720x540
    end_show 1
    expect_kept "window = 720x540"

    # --no-settings: the defaults, and the file as it was.
    cp "$settings" "$work/kept"
    show_program 1 --no-settings
    expect_window_size 640x480
    xdotool windowsize "$window" 900 700
    expect_window_size 900x700
    end_show 1
    cmp -s "$settings" "$work/kept" || fail "--no-settings changed the settings kept"
    ANIM_TEST_NO_SETTINGS=1 show_program 1
    expect_window_size 640x480
    end_show 1
    cmp -s "$settings" "$work/kept" || fail "ANIM_TEST_NO_SETTINGS changed the settings kept"
    ;;

  damaged-settings)
    # A file that is not settings is passed over whole, in one line, and
    # the show starts from the defaults; the file is then written afresh.
    start_x
    unset ANIM_TEST_NO_SETTINGS
    mkdir -p "$(dirname "$settings")"
    printf 'window = 800x600\nscale = blurry\n' >"$settings"
    show_program 3
    expect_window_size 640x480
    expect_screen frame 3 4
    expect_one_line "anim3: passing over the settings in $settings: line 2: scale is"
    end_show 3
    expect_kept "window = 640x480" "scale = sharp"
    head -c 3000 /dev/urandom >"$settings"
    show_program 3
    expect_window_size 640x480
    end_show 3
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF "anim3: passing over the settings in $settings" "$work/err" ||
      fail "a file of noise is not one line on standard error"
    # A folder where the settings cannot be written costs the show nothing
    # but one line at its end.
    rm -rf "$XDG_CONFIG_HOME"
    mkdir "$XDG_CONFIG_HOME"
    echo "a file where the folder goes" >"$XDG_CONFIG_HOME/anim"
    show_program 3
    expect_screen frame 3 4
    xdotool windowsize "$window" 800 600
    expect_window_size 800x600
    end_show 3
    expect_one_line "anim3: cannot keep the window's settings: $XDG_CONFIG_HOME/anim"
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
