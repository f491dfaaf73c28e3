#!/usr/bin/env bash
# wine_test.sh -- end-to-end tests of the Windows programs under wine: each
# case starts its own Xvfb and runs WINDOWS_BUILD/animN.exe on fixture
# pictures (made by screen_check, or wine_check for bytes that only a
# binary read keeps), types with xdotool and reads the window with xwd, as
# the Linux window's tests do.  All cases share one wine prefix in the
# build tree, made once by the "prefix" case (a fixture of the others);
# they take turns at it (one wine server, and its desktop, at a time).
#
# usage: wine_test.sh CASE PREFIX WINDOWS_BUILD SCREEN_CHECK WINE_CHECK CLOSE_WINDOW POINTER_SHOWN
#   CASE: prefix, anim1 .. anim4, statuses, desktop, break, pause, speaker,
#         binary, window-rules, fullscreen, held-keys, close, resize, fit,
#         pointer, keys, closing-notice, dpi, capture-full, names
set -euo pipefail

test_case=$1
export WINEPREFIX=$2
windows=$3
check=$4
wine_check=$5
closer=$6
pointer=$7

source "$(dirname "$0")/../../scripts/xvfb.sh"
source "$(dirname "$0")/../support/window_checks.sh"
source "$(dirname "$0")/../support/x_window_checks.sh"
source "$(dirname "$0")/../support/window_cases.sh"

# No message of wine's own; no installer of .NET or of the HTML engine;
# and wine's sound drivers left out, as a machine without a sound card
# has none (the programs then play silently).
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv="

if [ "$test_case" = prefix ]; then
  # wine's first start makes the prefix, which takes seconds: once per
  # build tree.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    env -u DISPLAY wineboot --init >/dev/null 2>&1
    wineserver --wait
  fi
  [ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: no wine prefix in $WINEPREFIX" >&2; exit 1; }
  exit 0
fi

work=$(mktemp -d)
program_pid=""
cleanup() {
  say_why_stopped $?
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  # The next case has a display of its own, which this server's desktop
  # would not know.
  wineserver --kill 2>/dev/null || true
  timeout 10 wineserver --wait 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_x() {
  screen_size=${1:-1920x1200}
  start_xvfb "$screen_size" "$work/xvfb.log" || fail "no X server"
}

# The path of a file as the programs see it under wine.
windows_path() {
  winepath --windows "$1" 2>/dev/null
}

program_path() {
  windows_path "$1"
}

# start_program N [OPTION...]: program N in the background, in the folder
# set as the case made it, or on program N's fixtures (made afresh for
# another program).
start_program() {
  local n=$1
  shift
  if [ ! -d "$work/set" ] || { [ -f "$work/fixtures" ] && [ "$(cat "$work/fixtures")" != "$n" ]; }; then
    rm -rf "$work/set"
    mkdir "$work/set"
    "$check" fixtures "$n" "$work/set"
    echo "$n" >"$work/fixtures"
  fi
  (cd "$work/set" && exec wine "$windows/anim$n.exe" "$@" >"$work/out" 2>"$work/err" </dev/null) &
  program_pid=$!
}

# run_bare N [OPTION...]: program N in the folder set to its end, sets status.
run_bare() {
  local n=$1
  shift
  status=0
  (cd "$work/set" && timeout 30 wine "$windows/anim$n.exe" "$@" >"$work/out" 2>"$work/err" </dev/null) ||
    status=$?
}

# The program's own lines on standard error (wine may add its own).
program_lines() {
  grep "^anim$1: " "$work/err" || true
}

case $test_case in
  anim[1-4])
    # The window shows what the simulated PC shows, in both ways of looking:
    # the window's pixels, and Ctrl+F5's screenshots index for index (and
    # byte for byte what the Linux build writes for that screen); keys reach
    # the show; Esc ends it with the closing screen, and a key the program.
    n=${test_case#anim}
    start_x
    mkdir "$work/shots"
    start_program "$n" --capture-dir "$(windows_path "$work/shots")"
    find_window "$n"
    expect_window_size 640x480
    expect_screen frame "$n" 4
    press Left
    expect_screen frame "$n" 5
    press ctrl+F5
    expect_file "$work/shots/anim${n}_0001.png"
    "$check" saved-frame "$n" 5 "$work/shots/anim${n}_0001.png" >/dev/null 2>"$work/why" || fail "$(cat "$work/why")"
    "$wine_check" same-bytes "$work/shots/anim${n}_0001.png" 2>"$work/why" || fail "$(cat "$work/why")"
    press Right Right
    expect_screen frame "$n" 3
    press ctrl+s
    expect_screen frame "$n" 4
    press Escape
    expect_screen closing "$n"
    press ctrl+F5
    expect_file "$work/shots/anim${n}_0002.png"
    "$check" saved-closing "$n" "$work/shots/anim${n}_0002.png" 2>"$work/why" || fail "$(cat "$work/why")"
    expect_running "the closing message waits for a key"
    press space
    expect_end 0
    [ -z "$(program_lines "$n")" ] || fail "the program said something on standard error"
    ;;

  statuses)
    # Started from a console or with its output redirected: the report on
    # standard output exactly as on Linux, the diagnosis on standard error,
    # and the program's status, with no display needed for any of it; the
    # file errors of Windows as the same DOS codes as on Linux.
    mkdir "$work/set"
    run_bare 1
    [ "$status" -eq 2 ] || fail "no pictures: status $status, expected 2"
    grep -qxE $'Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r' "$work/out" && [ "$(wc -l <"$work/out")" -eq 1 ] ||
      fail "no pictures: not the report alone"
    [ "$(program_lines 1 | wc -l)" -eq 1 ] && program_lines 1 | grep -q "cannot load .*: there is no such file" ||
      fail "no pictures: not the one line of diagnosis"
    "$check" fixtures 3 "$work/set"
    name=$(cd "$work/set" && ls | sort | head -1)
    truncate -s -1 "$work/set/$name"
    run_bare 3
    [ "$status" -eq 100 ] || fail "a short picture: status $status, expected 100"
    grep -qxE $'Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r' "$work/out" || fail "a short picture: no report"
    program_lines 3 | grep -q "holds .* bytes, the picture needs" || fail "a short picture: no diagnosis"
    # A picture that another program holds open without sharing, and a
    # folder in its place, are refused as access denied, as on Linux.
    "$check" fixtures 3 "$work/set"
    wine "$windows/hold_file.exe" "$(windows_path "$work/set/$name")" >"$work/held" </dev/null &
    holder=$!
    for _ in $(seq 100); do
      grep -q held "$work/held" && break
      kill -0 "$holder" 2>/dev/null || fail "the file could not be held"
      sleep 0.1
    done
    run_bare 3
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    [ "$status" -eq 5 ] || fail "a file held open: status $status, expected 5"
    program_lines 3 | grep -q "cannot load $name: it cannot be read (access denied" ||
      fail "a file held open: not the diagnosis of access denied"
    rm "$work/set/$name"
    mkdir "$work/set/$name"
    run_bare 3
    [ "$status" -eq 5 ] || fail "a folder: status $status, expected 5"
    # A FIFO, which Windows lists but cannot open, is a special file as on
    # Linux, not a missing one.
    rmdir "$work/set/$name"
    mkfifo "$work/set/$name"
    run_bare 3
    [ "$status" -eq 5 ] || fail "a FIFO: status $status, expected 5"
    program_lines 3 | grep -q "cannot load $name: it cannot be read" || fail "a FIFO: not the diagnosis of access denied"
    rm "$work/set/$name"
    run_bare 2 --help
    [ "$status" -eq 0 ] && grep -q "^Usage: anim2 \[OPTION\]" "$work/out" || fail "--help: status $status"
    run_bare 4 --bogus
    [ "$status" -eq 2 ] && [ "$(program_lines 4)" = "anim4: unrecognized option '--bogus'" ] &&
      grep -qx "Try 'anim4 --help' for more information." "$work/err" || fail "--bogus: status $status"
    ;;

  desktop)
    # Started as the desktop starts it, with no console and no streams: a
    # stop before the show tells the report and the diagnosis in a message
    # box, and ends with the report's status once it is closed.
    start_x
    mkdir "$work/set"
    (cd "$work/set" && WINEDEBUG=-all,trace+win exec wine "$windows/start_detached.exe" "$(windows_path "$windows/anim2.exe")" \
      >"$work/out" 2>"$work/trace" </dev/null) &
    program_pid=$!
    find_window 2
    grep -q 'set_window_text L"Runtime error 002 at [0-9A-F:]*\.\\r\\nanim2: cannot load .*: there is no such file; ' \
      "$work/trace" || fail "the message box does not tell the report and the diagnosis"
    press Return
    expect_end 2
    ;;

  break)
    # Ctrl+Break (Ctrl+Pause) in the window ends the program at once: 255.
    start_x
    start_program 1
    find_window 1
    expect_screen frame 1 4
    press ctrl+Pause
    expect_end 255
    ;;

  pause)
    # Alt+P pauses the show (the title says so, the screen stands still and
    # keys do not reach it) and goes on; Alt+Pause does the same.
    start_x
    mkdir "$work/shots"
    start_program 4 --capture-dir "$(windows_path "$work/shots")"
    find_window 4
    expect_screen frame 4 4
    for keys in alt+p alt+Pause; do
      rm -f "$work/shots/"*
      press "$keys"
      for _ in $(seq 100); do
        xdotool search --name '^anim4 \(paused\)$' >/dev/null 2>&1 && break
        sleep 0.1
      done
      xdotool search --name '^anim4 \(paused\)$' >/dev/null 2>&1 || fail "$keys: the title does not tell the pause"
      press ctrl+F5
      expect_file "$work/shots/anim4_0001.png"
      press Left
      sleep 0.3
      press ctrl+F5
      expect_file "$work/shots/anim4_0002.png"
      cmp -s "$work/shots/anim4_0001.png" "$work/shots/anim4_0002.png" || fail "$keys: the show went on while paused"
      "$check" saved-frame 4 4 "$work/shots/anim4_0002.png" >/dev/null 2>&1 || fail "$keys: a key reached the paused show"
      press "$keys"
      find_window 4
      differs=""
      for i in $(seq 3 20); do
        press ctrl+F5
        shot=$work/shots/anim4_$(printf %04d "$i").png
        expect_file "$shot"
        cmp -s "$work/shots/anim4_0001.png" "$shot" || { differs=yes; break; }
        sleep 0.1
      done
      [ -n "$differs" ] || fail "$keys: the show did not go on"
    done
    press Escape
    expect_screen closing 4
    press space
    expect_end 0
    ;;

  speaker)
    # The speaker through waveOut: into a sound device that writes a file
    # (ALSA's file plugin under wine's driver), Esc's beep as a square wave
    # of 1000 Hz at the speaker's volume; with --mute, nothing.
    start_x
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export ALSA_CONFIG_PATH=$work/alsa.conf
    for options in "" --mute; do
      printf '</usr/share/alsa/alsa.conf>\npcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' \
        "$work/sound.raw" >"$ALSA_CONFIG_PATH"
      rm -f "$work/sound.raw"
      # shellcheck disable=SC2086
      start_program 1 $options
      find_window 1
      expect_screen frame 1 4
      press Escape
      expect_screen closing 1
      press space
      expect_end 0
      [ -f "$work/sound.raw" ] || fail "no sound device was opened"
      hz=1000
      [ -n "$options" ] && hz=0
      "$wine_check" tone "$work/sound.raw" "$hz" 2>"$work/why" || fail "${options:-the beep}: $(cat "$work/why")"
    done
    ;;

  binary)
    # Pictures with CR LF pairs and 0x1A bytes in them load whole and play:
    # a text read would have ended them early or shortened them.
    start_x
    mkdir "$work/set" "$work/shots"
    "$wine_check" binary-set 2 "$work/set"
    start_program 2 --capture-dir "$(windows_path "$work/shots")"
    find_window 2
    press ctrl+F5
    expect_file "$work/shots/anim2_0001.png"
    "$wine_check" saved-from 2 "$work/set" "$work/shots/anim2_0001.png" >/dev/null 2>"$work/why" ||
      fail "$(cat "$work/why")"
    press Escape
    press space
    expect_end 0
    ;;

  window-rules)
    # The window's keys say what they did over the picture, and the pause
    # is marked at once, in place of a notice up.
    start_x 1024x768
    mkdir "$work/shots"
    start_program 1 --capture-dir "$(windows_path "$work/shots")"
    find_window 1
    expect_screen frame 1 4
    press ctrl+F5
    expect_file "$work/shots/anim1_0001.png"
    expect_screen notice 1 4 "Saved anim1_0001.png"
    press alt+m
    expect_screen notice 1 4 "Sound off"
    press alt+p
    expect_screen notice 1 4 "Paused - Alt+P to go on"
    press alt+p
    expect_screen frame 1 4
    end_show 1
    ;;

  # The cases every window runs (window_cases.sh), as on Linux; full
  # screen with whole factors, and the rest on a screen of the Windows
  # programs' usual desktop.
  fullscreen)
    start_x 1280x1024
    case_fullscreen integer
    ;;

  held-keys | fit | pointer)
    start_x 1024x768
    case_"${test_case/-/_}"
    ;;

  close | resize)
    start_x
    case_"$test_case"
    ;;

  keys | closing-notice)
    start_x
    case_"${test_case/-/_}"
    [ -z "$(program_lines 1)$(program_lines 2)$(program_lines 3)" ] ||
      fail "the program said something on standard error"
    ;;

  names)
    # Folders of any name: --dir and --capture-dir with characters of no
    # ANSI code page (Japanese), the pictures played and the screenshot
    # saved there.
    start_x
    pictures="$work/日本語の絵"
    shots="$work/スクリーンショット"
    mkdir "$pictures" "$shots" "$work/set"
    "$check" fixtures 4 "$pictures"
    start_program 4 --dir "$(windows_path "$pictures")" --capture-dir "$(windows_path "$shots")"
    find_window 4
    expect_screen frame 4 4
    press ctrl+F5
    expect_file "$shots/anim4_0001.png"
    "$check" saved-frame 4 4 "$shots/anim4_0001.png" >/dev/null 2>"$work/why" || fail "$(cat "$work/why")"
    press Escape
    expect_screen closing 4
    press space
    expect_end 0
    [ -z "$(program_lines 4)" ] || fail "the program said something on standard error: $(program_lines 4)"
    ;;

  capture-full)
    # Screenshots into a folder on a tmpfs: the first is written whole;
    # once the folder is full, the next is one line on standard error and
    # leaves no file, not an empty or partial one, and the show goes on.  Needs a
    # tmpfs of its own, which only root may mount.
    mkdir "$work/shots"
    if ! mount -t tmpfs -o size=1m tmpfs "$work/shots" 2>/dev/null; then
      echo "cannot judge: no tmpfs can be mounted here (root only)"
      exit 77
    fi
    mounted=$work/shots
    trap 'umount "$mounted" 2>/dev/null || true; cleanup' EXIT
    start_x
    start_program 2 --capture-dir "$(windows_path "$work/shots")"
    find_window 2
    expect_screen frame 2 4
    press ctrl+F5
    expect_file "$work/shots/anim2_0001.png"
    # Full: the whole screenshot's bytes fail, as a C library's buffer
    # would hold them until it is closed.
    dd if=/dev/zero of="$work/shots/filler" bs=4096 2>/dev/null || true
    [ "$(df --output=avail "$work/shots" | tail -1)" -eq 0 ] || fail "cannot judge: the tmpfs did not fill"
    press ctrl+F5
    for _ in $(seq 100); do
      [ -n "$(program_lines 2)" ] && break
      sleep 0.1
    done
    program_lines 2 | grep -q "^anim2: no screenshot: cannot write .*anim2_0002.png: " ||
      fail "no line for the screenshot that did not fit: '$(program_lines 2)'"
    [ "$(program_lines 2 | wc -l)" -eq 1 ] || fail "more than one line: $(program_lines 2)"
    leftover=$(ls -A "$work/shots" | grep -v -x -e anim2_0001.png -e filler || true)
    [ -z "$leftover" ] || fail "the screenshot that did not fit left $leftover"
    press Left
    expect_screen frame 2 5
    press Escape
    expect_screen closing 2
    press space
    expect_end 0
    ;;

  dpi)
    # With the desktop at 192 dots an inch (200 %), the window is drawn in
    # device pixels: twice the size asked for, the frame where the scaling
    # puts it in those pixels, and whole factors give whole blocks (no
    # pixel blended).  The setting is made in a copy of the prefix.
    cp -a "$WINEPREFIX" "$work/prefix"
    export WINEPREFIX=$work/prefix
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 ||
      fail "cannot set the desktop's scale"
    wineserver --wait
    start_x 1920x1200
    start_program 1 --scale integer --window 400x300
    find_window 1
    expect_window_size 800x600
    expect_screen frame 1 4 --scale integer
    expect_screen unblended 1 4 --scale integer
    press Escape
    expect_screen closing 1 --scale integer
    press space
    expect_end 0
    ;;

  *)
    echo "wine_test.sh: no case $test_case" >&2
    exit 2
    ;;
esac
