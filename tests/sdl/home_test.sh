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

export XDG_CONFIG_HOME=$work/config
settings=$XDG_CONFIG_HOME/anim/settings

# expect_kept LINE...: the settings file holds each line.
expect_kept() {
  [ -s "$settings" ] || fail "no settings kept in $settings"
  for line in "$@"; do
    grep -qxF "$line" "$settings" || fail "the settings have no '$line': $(tr '\n' '|' <"$settings")"
  done
}

# What F1 shows, as a user should read it.
keys=$'Keys of the show\n  Up    Ctrl+E  slower\n  Down  Ctrl+X  faster\n  Left  Ctrl+S  recolour
  Right Ctrl+D  recolour back\n  Esc           end the show\nKeys of the window\n  Alt+Enter     full screen
  Ctrl+F5       screenshot\n  Alt+P         pause\n  Alt+M Ctrl+F8 sound off, on\n  Ctrl+Break    end at once
Any key or F1 closes this'
hint="Press any key to end"

case $test_case in
  keys)
    # F1 puts the keys over the picture; the next key puts them away and
    # does nothing else: Esc does not end the show, which goes on and
    # takes the keys that follow.
    start_x
    shots="$work/shots"
    mkdir "$shots"
    show_program 1 --capture-dir "$shots"
    expect_screen frame 1 4
    press F1
    expect_screen notice 1 4 "$keys"
    press Escape
    expect_screen frame 1 4
    press Left
    expect_screen frame 1 5
    # F1 again puts them away too.
    press F1
    expect_screen notice 1 5 "$keys"
    press F1
    expect_screen frame 1 5
    # They are the window's, never the PC's: a screenshot taken while they
    # are up holds the frame alone.
    press F1
    expect_screen notice 1 5 "$keys"
    press ctrl+F5
    expect_file "$shots/anim1_0001.png"
    "$check" saved-frame 1 5 "$shots/anim1_0001.png" >/dev/null 2>"$work/why" ||
      fail "the screenshot is not the frame alone: $(cat "$work/why")"
    # In a larger window they grow with the picture.
    xdotool windowmove "$window" 0 0 windowsize "$window" 1280 960
    expect_window_size 1280x960
    press F1
    expect_screen notice 1 5 "$keys" --dot 2
    press Escape
    expect_screen frame 1 5
    end_show 1
    [ ! -s "$work/err" ] || fail "something on standard error"
    ;;

  closing-notice)
    # At the closing wait a notice says, once its time has passed, that a
    # key ends it; with an hour's time it stays away.
    start_x
    ANIM_TEST_KEY_HINT_MS=3600000 show_program 3
    expect_screen frame 3 4
    press Escape
    expect_screen closing 3
    press F1
    expect_screen closing-notice 3 "$keys"
    press space
    expect_screen closing 3
    expect_running "the key that put the keys away ended the closing wait"
    press space
    expect_end 0
    # With the time a user waits for it.
    show_program 2
    expect_screen frame 2 4
    press Escape
    expect_screen closing-notice 2 "$hint"
    # F1 over it, and back to it when the keys go.
    press F1
    expect_screen closing-notice 2 "$keys"
    press Down
    expect_screen closing-notice 2 "$hint"
    expect_running "the key that put the keys away ended the closing wait"
    press space
    expect_end 0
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
