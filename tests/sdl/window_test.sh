#!/usr/bin/env bash
# window_test.sh -- end-to-end tests of the real programs in their window:
# each case starts its own Xvfb, runs build/animN on fixture pictures made
# by screen_check, types with xdotool and reads the window with xwd.
#
# usage: window_test.sh CASE BUILD_DIR HELPER_DIR
#   CASE: anim1 .. anim4, missing-file, no-display, break, close, close-full,
#         resize, fullscreen-bare, fullscreen-wm, crisp, scale, capture,
#         file-limit, pause, notice, pointer-bare, pointer-wm, fit-bare,
#         fit-wm, options, diagnosis, silent-sound, silent-display,
#         stopped-display, refused-display, few-descriptors, destroyed,
#         closed-pipe, shared-pixels
set -euo pipefail

test_case=$1
build=$2
helpers=$3
check=$helpers/screen_check
closer=$helpers/close_window
silent=$helpers/silent_display
pointer=$helpers/pointer_shown

source "$(dirname "$0")/../support/x_test.sh"
source "$(dirname "$0")/../support/window_cases.sh"

# line_written FILE: FILE holds a line, written to its end.
line_written() {
  [ -s "$1" ] && [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ]
}

# wait_for_line FILE TEXT: FILE gets a line TEXT within ten seconds.
wait_for_line() {
  for _ in $(seq 100); do
    grep -qx "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no '$2' in $1"
}

case $test_case in
  # The cases every window runs (window_cases.sh), on screens of two
  # shapes, with a window manager and without one.
  anim[1-4])
    start_x
    case_show "${test_case#anim}"
    ;;
  close)
    start_x
    case_close
    ;;
  resize)
    start_x
    case_resize
    ;;
  fullscreen-bare)
    start_x 1920x1200
    case_fullscreen
    ;;
  fullscreen-wm)
    start_x 1280x1024
    start_wm
    case_fullscreen
    ;;
  held-keys)
    start_x 1280x1024
    start_wm
    case_held_keys
    ;;
  pointer-bare | pointer-wm | fit-bare | fit-wm)
    start_x 1280x1024
    [ "${test_case#*-}" = wm ] && start_wm
    case_"${test_case%-*}"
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

  close-full)
    start_x
    # The window's close is no key: at the longest pause, with the 15-key
    # buffer full of presses, the close still ends the show and the closing
    # wait, a normal end after one frame and the beep.
    start_program 1
    find_window 1
    expect_screen frame 1 4
    # Up to the longest pause (200 ms, 36 steps of 5 ms up from 20), one
    # press at a time as the show reads them, then time to read the last.
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --delay 120 $(printf 'Up %.0s' $(seq 40))
    sleep 3
    xdotool key --delay 5 $(printf 'a %.0s' $(seq 30))
    "$closer" "$window"
    expect_end 0 3
    # A second close is Ctrl+Break, full buffer or not.
    start_program 2
    find_window 2
    expect_screen frame 2 4
    press --delay 5 $(printf 'a %.0s' $(seq 30))
    "$closer" "$window"
    "$closer" "$window"
    expect_end 255 3
    ;;

  silent-sound)
    # A sound device that never opens holds nothing up: a sound server that
    # takes the connection and never answers, and the file device on a FIFO
    # that nobody reads.  Nor does one that opened and then takes no more
    # sound: the file device on a FIFO whose reader never reads, which it
    # fills at once.  Esc and a key, Ctrl+Break, --mute and the close end
    # at once with their statuses, and nothing on standard error.
    start_x
    python3 -c '
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(16)
out = open(sys.argv[1], "w", buffering=1)
out.write("%d\n" % server.getsockname()[1])
held = []
while True:
    held.append(server.accept()[0])
    out.write("connected\n")
' "$work/server" &
    helper_pid=$!
    wait_for_line "$work/server" "[0-9]*"
    mkfifo "$work/fifo" "$work/full"
    exec {reader}<>"$work/full"
    for device in server fifo full; do
      case $device in
        server) export SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="tcp:127.0.0.1:$(head -1 "$work/server")" ;;
        *) export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$device" ;;
      esac
      for run in escape break mute close; do
        options=""
        [ "$run" = mute ] && options=--mute
        connections=$(grep -c connected "$work/server" || true)
        # shellcheck disable=SC2086
        start_program 1 $options
        find_window 1
        expect_screen frame 1 4
        # The show is on, and the device still opening, or stuck.
        [ "$device" = full ] && sleep 1
        if [ "$device" = server ]; then
          for _ in $(seq 100); do
            [ "$(grep -c connected "$work/server")" -gt "$connections" ] && break
            sleep 0.1
          done
          [ "$(grep -c connected "$work/server")" -gt "$connections" ] ||
            fail "$run: the program never reached the sound server"
        fi
        case $run in
          escape | mute)
            press Escape
            expect_screen closing 1
            press space
            expect_end 0 1
            ;;
          break)
            press ctrl+Pause
            expect_end 255 1
            ;;
          close)
            "$closer" "$window"
            expect_end 0 2
            ;;
        esac
        [ ! -s "$work/err" ] || fail "$device, $run: something on standard error"
      done
    done
    exec {reader}<&-
    # While the device opens, standard error is the program's: a lost
    # display still has its line.
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/fifo"
    start_program 1
    find_window 1
    expect_screen frame 1 4
    kill -KILL "$xvfb_pid"
    xvfb_pid=""
    expect_end 1 2
    expect_one_line "anim1: the connection to the display is lost"
    ;;

  silent-display)
    # A display that takes the connection and never answers: the program
    # waits in the X library, and Ctrl+C or SIGTERM still end it at once.
    for signal in INT TERM; do
      [ -n "$helper_pid" ] && kill -KILL "$helper_pid" 2>/dev/null
      : >"$work/display"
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

  shared-pixels)
    # On an X server that shares memory the pixels go through the shared
    # image, and every present reaches the window whole.
    start_x
    "$helpers/shared_pixels" >"$work/out" 2>"$work/err" || fail "the shared pixels: $(cat "$work/err")"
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

  crisp)
    # The closing message with every glyph column in whole window columns:
    # at the default window, at twice its size, and scaled by whole factors
    # in a window of another shape.
    start_x
    for options in "" "--window 1280x960" "--scale integer --window 1000x700" "--scale nearest"; do
      scale=sharp
      [[ "$options" == *integer* ]] && scale=integer
      [[ "$options" == *nearest* ]] && scale=nearest
      # shellcheck disable=SC2086
      start_program 2 $options
      find_window 2
      expect_screen frame 2 4 --scale "$scale"
      press Escape
      expect_screen closing 2 --scale "$scale"
      expect_screen crisp 2 --scale "$scale"
      press space
      expect_end 0
    done
    ;;

  scale)
    # Whole factors with bars, and nearest pixels in 4:3, at sizes of other
    # shapes, and after a resize.
    start_x
    for scale in integer nearest; do
      start_program 4 --scale "$scale" --window 1000x700
      find_window 4
      expect_window_size 1000x700
      expect_screen frame 4 4 --scale "$scale"
      xdotool windowsize "$window" 700 900
      expect_screen frame 4 4 --scale "$scale"
      press Escape
      expect_screen closing 4 --scale "$scale"
      press space
      expect_end 0
    done
    ;;

  capture)
    # Ctrl+F5 saves the screen as it is into --capture-dir, under the next
    # free name: mode 13h index for index with its palette, the text screen
    # as drawn.  A file already there is never replaced.
    start_x
    shots="$work/shots"
    mkdir "$shots"
    echo "not a screenshot" >"$shots/anim1_0001.png"
    start_program 1 --capture-dir "$shots"
    find_window 1
    expect_screen frame 1 4
    press Left
    expect_screen frame 1 5
    press ctrl+F5
    expect_file "$shots/anim1_0002.png"
    "$check" saved-frame 1 5 "$shots/anim1_0002.png" >/dev/null 2>"$work/why" || fail "$(cat "$work/why")"
    [ "$(cat "$shots/anim1_0001.png")" = "not a screenshot" ] || fail "anim1_0001.png was replaced"
    press Escape
    expect_screen closing 1
    press ctrl+F5
    expect_file "$shots/anim1_0003.png"
    "$check" saved-closing 1 "$shots/anim1_0003.png" 2>"$work/why" || fail "$(cat "$work/why")"
    expect_running "a screenshot is no key of the PC"
    press space
    expect_end 0
    [ ! -s "$work/err" ] || fail "a screenshot that worked said something"

    # Without --capture-dir into the folder the program started in; a
    # folder that cannot be written costs one line and the show goes on.
    start_program 2
    find_window 2
    expect_screen frame 2 4
    press ctrl+F5
    expect_file "$work/set/anim2_0001.png"
    "$check" saved-frame 2 4 "$work/set/anim2_0001.png" >/dev/null 2>"$work/why" || fail "$(cat "$work/why")"
    press Escape
    press space
    expect_end 0
    start_program 3 --capture-dir "$work/no such folder"
    find_window 3
    # Keys typed before the program shows its first frame may reach no one
    # on a busy machine.
    expect_screen frame 3 4
    press ctrl+F5
    for _ in $(seq 100); do
      line_written "$work/err" && break
      sleep 0.1
    done
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "anim3: no screenshot: .*no such folder" "$work/err" ||
      fail "not one line on standard error for a failed screenshot"
    press Left
    expect_screen frame 3 5
    press Escape
    expect_screen closing 3
    press space
    expect_end 0
    ;;

  file-limit)
    # Under a file size limit the show plays and ends as ever: the sound
    # library's shared memory cannot grow, and there is no sound.
    start_x
    export SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="unix:$work/no-server"
    file_limit=1000 start_program 1
    find_window 1
    expect_screen frame 1 4
    press Left
    expect_screen frame 1 5
    press Escape
    expect_screen closing 1
    press space
    expect_end 0
    # A screenshot past the limit is one line on standard error, leaves no
    # file, and the show goes on.
    shots="$work/shots"
    mkdir "$shots"
    export SDL_AUDIODRIVER=dummy
    file_limit=1 start_program 2 --capture-dir "$shots"
    find_window 2
    expect_screen frame 2 4
    press ctrl+F5
    for _ in $(seq 100); do
      line_written "$work/err" && break
      sleep 0.1
    done
    expect_one_line "anim2: no screenshot: cannot write $shots/anim2_0001.png: File too large"
    [ -z "$(ls -A "$shots")" ] || fail "a screenshot past the limit left $(ls -A "$shots")"
    press Left
    expect_screen frame 2 5
    press Escape
    expect_screen closing 2
    press space
    expect_end 0
    ;;

  pause)
    # While paused the PC's time stands still: every screenshot shows the
    # same frame, and keys do not reach the show.  The window still
    # redraws, the pause marked over the picture.  After the pause the
    # frames go on.
    start_x
    shots="$work/shots"
    mkdir "$shots"
    start_program 1 --capture-dir "$shots"
    find_window 1
    expect_screen frame 1 4
    press alt+Pause
    for i in 1 2 3 4 5; do
      press ctrl+F5
      expect_file "$shots/anim1_000$i.png"
      sleep 0.2
    done
    press Escape Left
    press ctrl+F5
    expect_file "$shots/anim1_0006.png"
    "$check" saved-frame 1 4 "$shots/anim1_0001.png" >/dev/null 2>"$work/why" || fail "$(cat "$work/why")"
    for i in 2 3 4 5 6; do
      cmp -s "$shots/anim1_0001.png" "$shots/anim1_000$i.png" || fail "the show went on while paused (shot $i)"
    done
    xdotool windowsize "$window" 800 500
    expect_screen notice 1 4 "Paused - Alt+P to go on"
    press alt+p
    differs=""
    for i in $(seq 7 30); do
      press ctrl+F5
      expect_file "$shots/anim1_$(printf %04d "$i").png"
      cmp -s "$shots/anim1_0001.png" "$shots/anim1_$(printf %04d "$i").png" || { differs=yes; break; }
      sleep 0.1
    done
    [ -n "$differs" ] || fail "the show did not go on after the pause"
    expect_running "Esc during the pause reached the show"
    press Escape
    expect_screen closing 1
    press space
    expect_end 0
    ;;

  notice)
    # Ctrl+F5, Alt+M and the pause each put a line over the picture in the
    # window, drawn by the host: what a key did for a moment, the pause for
    # as long as it lasts.  It is never on the PC's screen, so never in a
    # screenshot, even one taken while a line is up.  First with the lines
    # kept up for an hour, so that each is seen for certain and a new one
    # replaces it: the words, a larger window's glyphs, full screen.
    start_x
    shots="$work/shots"
    mkdir "$shots"
    ANIM_TEST_NOTICE_MS=3600000 start_program 1 --capture-dir "$shots"
    find_window 1
    expect_screen frame 1 4
    press ctrl+F5
    expect_file "$shots/anim1_0001.png"
    expect_screen notice 1 4 "Saved anim1_0001.png"
    press ctrl+F5
    expect_file "$shots/anim1_0002.png"
    expect_screen notice 1 4 "Saved anim1_0002.png"
    for i in 1 2; do
      "$check" saved-frame 1 4 "$shots/anim1_000$i.png" >/dev/null 2>"$work/why" || fail "shot $i: $(cat "$work/why")"
    done
    press alt+m
    expect_screen notice 1 4 "Sound off"
    xdotool windowmove "$window" 0 0 windowsize "$window" 1280 960
    expect_window_size 1280x960
    press ctrl+F8
    expect_screen notice 1 4 "Sound on"
    press alt+Return
    expect_window_size "$screen_size"
    press alt+m
    expect_screen_whole notice 1 4 "Sound off"
    press Escape
    press space
    expect_end 0
    [ ! -s "$work/err" ] || fail "something on standard error"
    # Then as users see them: a key's line goes by itself after its two
    # seconds, and the pause, marked under it, stays.
    rm -f "$shots"/*
    start_program 1 --capture-dir "$shots"
    find_window 1
    expect_screen frame 1 4
    press alt+p
    expect_screen notice 1 4 "Paused - Alt+P to go on"
    press ctrl+F5
    expect_file "$shots/anim1_0001.png"
    expect_screen notice 1 4 "Saved anim1_0001.png"
    "$check" saved-frame 1 4 "$shots/anim1_0001.png" >/dev/null 2>"$work/why" || fail "shot: $(cat "$work/why")"
    expect_screen notice 1 4 "Paused - Alt+P to go on"
    press alt+p
    expect_screen frame 1 4
    press Escape
    expect_screen closing 1
    press space
    expect_end 0
    [ ! -s "$work/err" ] || fail "something on standard error"
    ;;

  options)
    # --help and --version read no file and open no window; a command line
    # that is not ours gives the reason and where to read more on standard
    # error, and status 2, before anything else happens.
    mkdir "$work/empty"
    run_bare() {
      local n=$1
      shift
      status=0
      (cd "$work/empty" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$build/anim$n" "$@" >"$work/out" 2>"$work/err" \
        </dev/null) || status=$?
    }
    run_bare 1 --help
    [ "$status" -eq 0 ] && grep -q "^Usage: anim1 \[OPTION\]" "$work/out" && [ ! -s "$work/err" ] ||
      fail "--help: status $status"
    for option in --dir --fullscreen --window --scale --mute --capture-dir --version; do
      grep -q -- "$option" "$work/out" || fail "--help does not tell of $option"
    done
    run_bare 4 --version
    [ "$status" -eq 0 ] && grep -qE "^anim4 [0-9]+\.[0-9]+" "$work/out" && [ ! -s "$work/err" ] ||
      fail "--version: status $status"
    [ -z "$(ls -A "$work/empty")" ] || fail "--help or --version left a file"
    for bad in "--bogus" "--window 100x100" "--window=wide" "--scale blurry" "--dir" "picture.img" "-x" \
      "--mute=yes"; do
      # shellcheck disable=SC2086
      run_bare 2 $bad
      [ "$status" -eq 2 ] && [ ! -s "$work/out" ] && [ "$(wc -l <"$work/err")" -eq 2 ] &&
        [ "$(head -1 "$work/err" | cut -c1-7)" = "anim2: " ] &&
        [ "$(tail -1 "$work/err")" = "Try 'anim2 --help' for more information." ] ||
        fail "'$bad': status $status, or not the reason and the hint"
    done
    # Before anything else: in a folder that would play, with no display.
    mkdir "$work/set"
    "$check" fixtures 2 "$work/set"
    status=0
    (cd "$work/set" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$build/anim2" --bogus >"$work/out" 2>"$work/err") ||
      status=$?
    [ "$status" -eq 2 ] && ! grep -q "cannot open a window" "$work/err" || fail "a bad option came after the window"
    # --dir plays another folder as if started there.
    start_x
    mkdir "$work/elsewhere"
    "$check" fixtures 3 "$work/set"
    (cd "$work/elsewhere" && exec "$build/anim3" --dir ../set >"$work/out" 2>"$work/err" </dev/null) &
    program_pid=$!
    find_window 3
    expect_screen frame 3 4
    press Escape
    expect_screen closing 3
    press space
    expect_end 0
    run_bare 3 --dir "$work/no such folder"
    [ "$status" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "no such folder" "$work/err" ||
      fail "--dir to no folder: status $status"
    ;;

  diagnosis)
    # A fatal stop: standard output exactly the report, as ever; one line on
    # standard error with the file, what is wrong with it, and pictool's
    # command for the folder, as the user named it.
    while read -r n file fault code words; do
      rm -rf "$work/set"
      mkdir "$work/set"
      "$check" fixtures "$n" "$work/set"
      case $fault in
        missing) rm "$work/set/$file" ;;
        short) truncate -s 100 "$work/set/$file" ;;
        folder) rm "$work/set/$file" && mkdir "$work/set/$file" ;;
      esac
      for where in here there; do
        status=0
        if [ "$where" = here ]; then
          (cd "$work/set" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$build/anim$n" >"$work/out" 2>"$work/err") ||
            status=$?
          folder=.
        else
          (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$build/anim$n" --dir set >"$work/out" \
            2>"$work/err") || status=$?
          folder=set
        fi
        [ "$status" -eq "$code" ] || fail "anim$n, $file $fault: status $status, expected $code"
        [ "$(wc -l <"$work/out")" -eq 1 ] && [ "$(wc -c <"$work/out")" -eq 33 ] &&
          grep -qE $'^Runtime error '"$(printf %03d "$code")"$' at [0-9A-F]{4}:[0-9A-F]{4}\\.\r$' "$work/out" ||
          fail "anim$n, $file $fault: standard output is not the report alone"
        [ "$(wc -l <"$work/err")" -eq 1 ] || fail "anim$n, $file $fault: not one line on standard error"
        grep -qF "anim$n: cannot load $file: $words" "$work/err" &&
          grep -qF "'pictool check anim$n $folder'" "$work/err" || fail "anim$n, $file $fault: $(cat "$work/err")"
        # The build's program is no installed one: it names no samples.
        ! grep -q "installed samples" "$work/err" || fail "anim$n in the build names installed samples"
      done
    done <<'CASES'
1 RBALL3.img missing 2 there is no such file
1 rballst.img short 100 it holds 100 bytes, the picture needs 64000
2 MTOR170.img folder 5 it cannot be read
4 TORR0.img short 100 it holds 100 bytes, the picture needs 10201
CASES
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
echo "ok: $test_case"
