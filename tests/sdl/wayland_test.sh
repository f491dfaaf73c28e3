#!/usr/bin/env bash
# wayland_test.sh -- end-to-end tests of the real programs in their window
# on a real Wayland compositor: each case starts its own sway, headless and
# without XWayland, runs build/animN on fixture pictures made by
# screen_check, types with wtype, moves and closes the window with swaymsg
# and reads the screen with grim.
#
# sway will not run as root: as root it runs as the user nobody, with a
# runtime folder of its own (scripts/sway.sh); the programs and the tools
# run as the caller.
#
# usage: wayland_test.sh CASE BUILD_DIR HELPER_DIR
#   CASE: show, resize, keys, closing-notice, chooser, fullscreen, close, scale2, no-egl, lost-display, pixels,
#         key-bursts, key-repeat, no-seat, fractional
set -euo pipefail

test_case=$1
build=$2
helpers=$3
check=$helpers/screen_check

source "$(dirname "$0")/../../scripts/sway.sh"
source "$(dirname "$0")/../support/window_checks.sh"
source "$(dirname "$0")/../support/window_cases.sh"
source "$(dirname "$0")/../support/kwin.sh"

work=$(mktemp -d)
server_log=$work/sway.log
program_pid=""
weston_pid=""
cleanup() {
  say_why_stopped $?
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  stop_kwin
  stop_sway
  rm -rf "$work"
}
trap cleanup EXIT

export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The keyboard library reads the compose table of a UTF-8 locale, where a
# stray setting would make it complain on standard error.
export LANG=C.UTF-8
unset DISPLAY SDL_VIDEODRIVER


# start_sway_for_test [WIDTHxHEIGHT [SCALE]]: the private compositor,
# 1920x1080 at scale 1 unless told.
start_sway_for_test() {
  screen_size=${1:-1920x1080}
  start_sway "$screen_size" "${2:-1}" "$work/sway.log" || fail "no compositor"
}

# start_program N [OPTION...]: program N on its fixture set, in the
# background, with the options given.
start_program() {
  local n=$1
  shift
  rm -rf "$work/set"
  mkdir "$work/set"
  "$check" fixtures "$n" "$work/set"
  (cd "$work/set" && exec "$build/anim$n" "$@" >"$work/out" 2>"$work/err" </dev/null) &
  program_pid=$!
  program=anim$n
}

# window_geometry: "X,Y WxH" of the program's window in the compositor's
# units, empty while it has none; its title is the program's name, with
# "(paused)" after it in a pause.
window_geometry() {
  swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    name = node.get("name") or ""
    if name in (sys.argv[1], sys.argv[1] + " (paused)") and node.get("pid"):
        r = node["rect"]
        print("%d,%d %dx%d" % (r["x"], r["y"], r["width"], r["height"]))
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$program" || true
}

# find_window [N]: waits for the window of the program started last; it
# goes to the top left corner, where nothing else lies.
find_window() {
  for _ in $(seq 100); do
    [ -n "$(window_geometry)" ] && break
    kill -0 "$program_pid" 2>/dev/null || fail "$program ended before its window showed"
    sleep 0.1
  done
  [ -n "$(window_geometry)" ] || fail "no window of $program"
  swaymsg -q "[pid=$program_pid] move position 0 0" || true
}

# The window's primitives (window_checks.sh, window_cases.sh).
window_size() {
  local geometry
  geometry=$(window_geometry)
  echo "${geometry#* }"
}

shoot_window() {
  grim -g "$(window_geometry)" "$work/shot.png" 2>/dev/null && echo "$work/shot.png"
}

shoot_screen() {
  grim "$work/shot.png" 2>/dev/null && echo "$work/shot.png"
}

# sway resizes a floating window about its middle: back to the corner.
resize_window() {
  swaymsg -q "[pid=$program_pid] resize set $1 $2, move position 0 0"
}

close_window() {
  swaymsg -q "[pid=$program_pid] kill"
}

# hold_key SECONDS MOD+KEY: one wtype holds the keys, after the pause its
# keyboard needs (see press); the program repeats a held key itself, at
# the compositor's rate.
held_pid=""
hold_key() {
  local mod=${2%%+*} key=${2#*+}
  wtype -s 250 -M "$mod" -P "$key" -s "$(($1 * 1000))" -p "$key" -m "$mod" &
  held_pid=$!
}

held_done() {
  wait "$held_pid" || fail "wtype could not hold the keys"
}

# press KEY...: each wtype makes a keyboard of its own, which the
# compositor may not have given the keys to for its first key: the keys
# come after a pause, all from one.  A key may be mod+key.
press() {
  local args=(-s 250) key
  for key in "$@"; do
    if [[ "$key" == *+* ]]; then
      args+=(-M "${key%%+*}" -k "${key#*+}" -m "${key%%+*}")
    else
      args+=(-k "$key")
    fi
  done
  wtype "${args[@]}"
}

expect_quiet() {
  [ ! -s "$work/err" ] || fail "something on standard error"
}

case $test_case in
  # The cases every window runs (window_cases.sh); a clean start and end
  # of each program print nothing.
  show)
    start_sway_for_test
    for n in 1 2 3 4; do
      case_show "$n"
      expect_quiet
    done
    ;;

  resize)
    start_sway_for_test
    case_resize
    ;;

  chooser)
    # anim, the four in one window: the chooser opens, a digit plays that
    # show in the same window, Esc and a key bring the chooser back, and a
    # close there ends anim.  The chooser and a show are told apart by the
    # window's title.
    start_sway_for_test
    for n in 1 2 3 4; do
      mkdir -p "$work/sets/anim$n"
      "$check" fixtures "$n" "$work/sets/anim$n"
    done
    (cd "$work" && exec "$build/anim" --dir "$work/sets" >"$work/out" 2>"$work/err" </dev/null) &
    program_pid=$!
    program=anim
    find_window
    for n in 3 1; do
      press "$n"
      program=anim$n
      find_window
      expect_screen frame "$n" 4
      press Escape
      expect_screen closing "$n"
      press space
      program=anim
      find_window
      grep -qxF "anim$n: exit status 0" "$work/out" || fail "no status of anim$n on standard output"
    done
    close_window
    expect_end 0
    ;;

  fullscreen | held-keys)
    start_sway_for_test 1280x1024
    case_"${test_case/-/_}"
    ;;

  # F1 and the closing wait's word, at output scale 1 (a notice's dot is
  # the view's, as on X).
  keys | closing-notice)
    start_sway_for_test
    case_"${test_case/-/_}"
    expect_quiet
    ;;

  close)
    start_sway_for_test
    case_close
    ;;

  scale2)
    # At output scale 2 the window is drawn in device pixels: the frame is
    # where the scaling puts it in those pixels, whole factors and nearest
    # pixels leave no pixel blended, and the closing message is crisp in
    # windows whose device pixels take the text by whole factors where
    # their size in the compositor's units would not (960 x 720 is three
    # times the text's width in device pixels, one and a half in units);
    # a notice is drawn at the output's scale, as large as at scale 1.
    start_sway_for_test 2560x1600 2
    for options in "--window 960x720" "--scale integer --window 500x350" "--scale nearest"; do
      scale=sharp
      [[ "$options" == *integer* ]] && scale=integer
      [[ "$options" == *nearest* ]] && scale=nearest
      # shellcheck disable=SC2086
      start_program 2 $options
      find_window
      expect_screen frame 2 4 --scale "$scale"
      [ "$scale" = sharp ] || expect_screen unblended 2 4 --scale "$scale"
      # The notice is as large as at scale 1 in each of these windows,
      # one unit a dot: two device pixels.
      press alt+m
      expect_screen notice 2 4 "Sound off" --dot 2 --scale "$scale"
      press Escape
      expect_screen closing 2 --scale "$scale"
      expect_screen crisp 2 --scale "$scale"
      press space
      expect_end 0
      expect_quiet
    done
    ;;

  key-bursts)
    # Keys typed quickly, each from a keyboard of its own and so with a
    # keymap of its own (as typing tools, on-screen keyboards and remote
    # desktops send them), in runs of each program: the show goes on, the
    # keys typed after the bursts are still read as the keys they are, Esc
    # and a key end it.
    start_sway_for_test
    for run in $(seq 12); do
      n=$(( (run - 1) % 4 + 1 ))
      start_program "$n"
      find_window
      expect_screen frame "$n" 4
      # The pause keys, plain and with Ctrl, move the pause up and down
      # and leave the colours alone, whichever of them the compositor
      # passes on.
      for _ in $(seq 10); do
        wtype -k Up
        wtype -k Down
        wtype -M ctrl -k e -m ctrl
        wtype -M ctrl -k x -m ctrl
      done
      if ! kill -0 "$program_pid" 2>/dev/null; then
        status=0
        wait "$program_pid" || status=$?
        program_pid=""
        fail "run $run: $program ended during the bursts with status $status"
      fi
      expect_screen frame "$n" 4
      press Left
      expect_screen frame "$n" 5
      press Escape
      expect_screen closing "$n"
      press space
      expect_end 0
      expect_quiet
    done
    ;;

  key-repeat)
    # A key held down repeats while it is held, at the compositor's pace:
    # held Left runs the schemes round, past 5, the one a single press
    # gives (they change faster than the screenshots come, so any other
    # than 4 and 5 shows it).  wtype lets its keys go as it ends, so it
    # holds the key for long.
    start_sway_for_test
    start_program 1
    find_window
    expect_screen frame 1 4
    wtype -s 250 -P Left -s 10000 -p Left &
    holder=$!
    repeated=""
    for _ in $(seq 100); do
      if grim -g "$(window_geometry)" "$work/shot.png" 2>/dev/null; then
        for scheme in 1 2 3 6 7; do
          "$check" frame 1 "$scheme" "$work/shot.png" 2>/dev/null && repeated=$scheme
        done
      fi
      [ -n "$repeated" ] && break
      sleep 0.1
    done
    [ -n "$repeated" ] || fail "Left held down did not repeat"
    wait "$holder"
    press Escape
    expect_screen closing 1
    press space
    expect_end 0
    ;;

  fractional)
    # On KWin at the fractional scales 1.25 and 1.5 (its virtual output,
    # 1280 x 960 in its units), the full-screen window's buffers are the
    # output's device pixels, shown through a viewport at the scale KWin
    # prefers, and a program plays there as anywhere.  KWin has no way for
    # grim to read its output, so the pixels themselves are not read.
    for scale in 1.25 1.5; do
      start_kwin 1280x960 "$scale"
      device=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 1280 * s + 0.5, 960 * s + 0.5 }')
      "$helpers/wayland_pixels" "$device" "$scale" --sizes-only >"$work/out" 2>"$work/err" ||
        fail "the host's buffers on KWin at scale $scale: $(cat "$work/err")"
      start_program 3
      for _ in $(seq 20); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$program_pid" 2>/dev/null || { wait "$program_pid" || true; fail "anim3 ended on KWin at scale $scale"; }
      kill "$program_pid"
      wait "$program_pid" || true
      program_pid=""
      [ ! -s "$work/err" ] || fail "anim3 on KWin at scale $scale said something"
      stop_kwin
    done
    ;;

  no-seat)
    # A compositor without a seat (no keyboard, no pointer: weston's
    # headless backend) gets one line and status 1, not a crash; the
    # pictures are loaded first, as anywhere.
    weston_runtime=$(mktemp -d)
    chmod 700 "$weston_runtime"
    XDG_RUNTIME_DIR=$weston_runtime weston --backend=headless-backend.so --socket=wayland-test \
      --idle-time=0 --no-config >"$work/weston.log" 2>&1 </dev/null &
    weston_pid=$!
    for _ in $(seq 100); do
      [ -S "$weston_runtime/wayland-test" ] && break
      kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start: $(tail -3 "$work/weston.log")"
      sleep 0.1
    done
    export XDG_RUNTIME_DIR=$weston_runtime WAYLAND_DISPLAY=wayland-test
    start_program 2
    expect_end 1
    kill "$weston_pid"
    wait "$weston_pid" 2>/dev/null || true
    rm -rf "$weston_runtime"
    [ "$(wc -l <"$work/err")" -eq 1 ] &&
      grep -qx "anim2: cannot open a window: Wayland display wayland-test: the compositor offers no seat (no keyboard, no pointer)" "$work/err" ||
      fail "not one line for the compositor without a seat"
    ;;

  no-egl)
    # Without a working EGL the window opens all the same and shows the
    # show: nothing of its path needs one.
    start_sway_for_test
    export __EGL_VENDOR_LIBRARY_FILENAMES=/dev/null
    start_program 4
    find_window
    expect_screen frame 4 4
    press Escape
    expect_screen closing 4
    press space
    expect_end 0
    expect_quiet
    ;;

  lost-display)
    # A compositor that goes away during the show ends the program with one
    # line and status 1, as a lost X server does.
    start_sway_for_test
    start_program 3
    find_window
    expect_screen frame 3 4
    kill "$sway_pid"
    expect_end 1
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qx "anim3: the connection to the display is lost" "$work/err" ||
      fail "not one line for the lost display"
    ;;

  pixels)
    # The host's own buffers in device pixels, no EGL, and every present
    # reaches the screen whole while the buffers take turns, at scales 1
    # and 2.
    for scale in 1 2; do
      start_sway_for_test 800x600 "$scale"
      "$helpers/wayland_pixels" 800x600 "$scale" >"$work/out" 2>"$work/err" ||
        fail "the host's buffers at scale $scale: $(cat "$work/err")"
      stop_sway
    done
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
echo "ok: $test_case"
