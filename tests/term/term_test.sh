#!/usr/bin/env bash
# term_test.sh -- end-to-end tests of the real programs in a terminal: each
# case starts a tmux server of its own, runs build/anim1 --terminal in its
# pane on fixture pictures made by screen_check, types with send-keys and
# reads the pane with capture-pane (characters and colours), and checks
# that the terminal is given back as it was on every kind of end.
#
# usage: term_test.sh CASE BUILD_DIR HELPER_DIR SDL_HELPER_DIR
#   CASE: show, indexed, resize, break, terminate, hang-up, crash, keys,
#         bell, missing-file, not-a-terminal, sixel and title (in xterm on
#         Xvfb), foot (on a headless sway)
set -euo pipefail

test_case=$1
build=$(cd "$2" && pwd)
check=$(cd "$3" && pwd)/term_check
fixtures=$(cd "$4" && pwd)/screen_check
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../support/said_why.sh"

work=$(mktemp -d)
socket="anim-term-$$"
xvfb_pid=""
xterm_pid=""
cleanup() {
  say_why_stopped $?
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${foot_pid:-}" ] && kill "$foot_pid" 2>/dev/null || true
  [ -n "${sway_pid:-}" ] && stop_sway
  rm -rf "$work"
}
trap cleanup EXIT
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

fail() {
  echo "FAIL: $*" >&2
  said_why=yes
  for f in out err; do
    [ -s "$work/$f" ] && { echo "--- program std$f:" >&2; cat -v "$work/$f" >&2; }
  done
  [ -s "$work/why" ] && { echo "--- the check: $(cat "$work/why")" >&2; }
  if [ -s "$work/pane" ]; then echo "--- the pane:" >&2; sed 's/\x1b\[[0-9;]*m//g' "$work/pane" >&2; fi
  exit 1
}

mkdir "$work/pictures"
"$fixtures" fixtures 1 "$work/pictures" >/dev/null || fail "no fixture pictures"

# start COLUMNSxROWS [ENV=VALUE...] -- ARGS: the program in a new pane.
start() {
  local size=$1
  shift
  local env=(-e TERM=tmux-256color -e COLORTERM=)
  while [ "$1" != "--" ]; do env+=(-e "$1"); shift; done
  shift
  tmux -L "$socket" -f /dev/null new-session -d -x "${size%x*}" -y "${size#*x}" "${env[@]}" \
    "cd '$work/pictures' && exec '$here/in_pane.sh' '$work' '$build/anim1' $*" || fail "no tmux"
  # tmux keeps the session's size for a detached client.
  tmux -L "$socket" set-option -g window-size manual
  wait_for "the program starts" test -s "$work/pid"
  program_pid=$(cat "$work/pid")
}

# wait_for WHAT COMMAND...: until COMMAND succeeds, for a minute at most.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 600); do
    "$@" 2>/dev/null && return 0
    [ -s "$work/status" ] && [ "$what" != "the end" ] && fail "ended (status $(cat "$work/status")) before $what"
    sleep 0.1
  done
  fail "never: $what"
}

capture() {
  tmux -L "$socket" capture-pane -p -e -N >"$work/pane"
}

# shows CHECK ARGS...: the pane now passes term_check CHECK ARGS.
shows() {
  capture
  "$check" "$@" "$work/pane" 2>"$work/why"
  local status=$?
  [ "$status" -le 1 ] || fail "term_check cannot judge: $(cat "$work/why")"
  return "$status"
}

expect_frame() {
  local scheme=$1
  for _ in $(seq 600); do
    shows frame 1 "$scheme" && return 0
    [ -s "$work/status" ] && fail "ended before a frame in scheme $scheme"
    sleep 0.1
  done
  fail "no frame in scheme $scheme: $(cat "$work/why")"
}

pane_has() {
  capture
  grep -qF "$1" "$work/pane"
}

keys() {
  tmux -L "$socket" send-keys "$@"
}

# expect_end STATUS: the program ends with STATUS and the terminal is as
# it was: its modes, the main screen, the cursor shown, autowrap on.
expect_end() {
  wait_for "the end" test -s "$work/status"
  local status
  status=$(cat "$work/status")
  [ "$status" = "$1" ] || fail "status $status, expected $1"
  cmp -s "$work/stty.before" "$work/stty.after" ||
    fail "the terminal's modes were not given back: $(cat "$work/stty.before") then $(cat "$work/stty.after")"
  local flags
  flags=$(tmux -L "$socket" display-message -p '#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_cursor_flag}')
  [ "$flags" = "0 1 1 0" ] ||
    fail "the terminal was not given back (alternate screen, cursor, wrap, cursor keys: $flags, expected 0 1 1 0)"
}

case $test_case in
  show)
    # 24-bit colours: a frame, the arrows and their control keys change the
    # scheme (Left and Ctrl+S one on, Right and Ctrl+D one back), Esc the
    # closing message, a key the end.
    start 160x50 COLORTERM=truecolor -- --terminal=symbols
    expect_frame 4
    grep -q $'\x1b\[38;2;' "$work/pane" || fail "no 24-bit colours in the pane"
    keys Right
    expect_frame 3
    keys C-s
    expect_frame 4
    keys C-d C-d
    expect_frame 2
    keys Left
    expect_frame 3
    keys Escape
    wait_for "the closing message" shows closing 1
    keys a
    expect_end 0
    [ ! -s "$work/out" ] || fail "output on a normal end"
    ;;
  indexed)
    # No word of 24-bit colours: the 256 colours, in a small terminal.
    start 80x25 -- --terminal
    expect_frame 4
    grep -q $'\x1b\[38;5;' "$work/pane" || fail "no 256-colour cells in the pane"
    grep -q $'\x1b\[38;2;' "$work/pane" && fail "24-bit colours where the terminal did not say it has them"
    keys Escape
    wait_for "the closing message" shows closing 1
    keys Enter
    expect_end 0
    ;;
  resize)
    start 160x50 COLORTERM=truecolor -- --terminal=symbols
    expect_frame 4
    tmux -L "$socket" resize-window -x 100 -y 30
    wait_for "a pane of 100x30" test "$(tmux -L "$socket" display-message -p '#{pane_width}x#{pane_height}')" = 100x30
    expect_frame 4
    tmux -L "$socket" resize-window -x 240 -y 67
    wait_for "a pane of 240x67" test "$(tmux -L "$socket" display-message -p '#{pane_width}x#{pane_height}')" = 240x67
    expect_frame 4
    keys Escape
    wait_for "the closing message" shows closing 1
    keys Space
    expect_end 0
    ;;
  break)
    start 160x50 COLORTERM=truecolor -- --terminal=symbols
    expect_frame 4
    keys C-c
    expect_end 255
    [ ! -s "$work/out" ] || fail "output on Ctrl-Break"
    ;;
  terminate | hang-up | crash)
    start 160x50 COLORTERM=truecolor -- --terminal=symbols
    expect_frame 4
    case $test_case in
      terminate) kill -TERM "$program_pid"; expect_end 143 ;;
      hang-up) kill -HUP "$program_pid"; expect_end 129 ;;
      crash) kill -SEGV "$program_pid"; expect_end 139 ;;
    esac
    ;;
  keys)
    # The window's own keys where a terminal sends them: Alt+P pauses and
    # goes on, Alt+M mutes, F1 shows the keys; the PC sees none of them.
    start 160x50 COLORTERM=truecolor -- --terminal=symbols
    expect_frame 4
    keys M-p
    wait_for "the pause's notice" pane_has "Paused - Alt+P to go on"
    keys M-p
    wait_for "the pause's end" eval '! pane_has "Paused"'
    keys M-m
    wait_for "the sound's notice" pane_has "Sound off"
    # F1's keys over the picture; Esc puts them away, and the show goes on.
    keys F1
    wait_for "the keys" pane_has "Ctrl+Break    end at once"
    keys Escape
    wait_for "the keys to go" eval '! pane_has "Ctrl+Break"'
    keys Right
    expect_frame 3
    # A lone Esc, then another key straight after it: Esc, then the key.
    keys Escape
    wait_for "the closing message" shows closing 1
    keys x
    expect_end 0
    ;;
  bell)
    # Without a sound device the closing tone rings the terminal's bell.
    start 160x50 COLORTERM=truecolor SDL_AUDIODRIVER=none -- --terminal=symbols
    tmux -L "$socket" set-option -g bell-action any
    tmux -L "$socket" set-option -g monitor-bell on
    tmux -L "$socket" set-hook -g alert-bell "run-shell 'touch $work/bell'"
    expect_frame 4
    [ ! -e "$work/bell" ] || fail "a bell before the closing tone"
    keys Escape
    wait_for "the closing message" shows closing 1
    wait_for "the bell" test -e "$work/bell"
    keys a
    expect_end 0
    ;;
  missing-file)
    # A fatal stop before the show: the report on standard output exactly
    # as in a window, the terminal never taken.
    rm "$work/pictures/RBALL3.img"
    start 160x50 -- --terminal
    expect_end 2
    grep -qaxE $'Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r' "$work/out" ||
      fail "not the report: $(cat -v "$work/out")"
    [ "$(wc -c <"$work/out")" -eq 33 ] || fail "more than the report on standard output"
    ;;
  sixel)
    # xterm as a VT340 answers that it takes sixel: the program finds that
    # by itself and the frame is seen in a dump of the window.
    source "$here/../../scripts/xvfb.sh"
    start_xvfb 1280x1024 "$work/xvfb.log" || fail "no X server"
    cd "$work/pictures"
    xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' -b 0 -bw 0 \
      -bg black -fg grey -geometry 100x30+0+0 -e "$here/in_pane.sh" "$work" "$build/anim1" --terminal \
      >"$work/xterm.log" 2>&1 &
    xterm_pid=$!
    wait_for "the program starts" test -s "$work/pid"
    window=$(xdotool search --sync --pid "$xterm_pid" | head -1)
    size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    cell="$(( ${size%x*} / 100 ))x$(( ${size#*x} / 30 ))"
    for _ in $(seq 300); do
      xwd -id "$window" -silent >"$work/shot.xwd" 2>/dev/null &&
        "$check" image 1 4 "$work/shot.xwd" 100x30 "$cell" 2>"$work/why" && break
      [ -s "$work/status" ] && fail "ended before a frame"
      sleep 0.2
    done
    "$check" image 1 4 "$work/shot.xwd" 100x30 "$cell" 2>"$work/why" || fail "no sixel frame in xterm: $(cat "$work/why")"
    # Without a window manager the keyboard goes where the pointer is.
    xdotool mousemove --sync 200 200
    # Esc ends the show, and any key (Esc again) the closing wait.
    for _ in $(seq 50); do [ -s "$work/status" ] && break; xdotool key Escape; sleep 0.2; done
    wait_for "the end" test -s "$work/status"
    [ "$(cat "$work/status")" = 0 ] || fail "status $(cat "$work/status"), expected 0"
    cmp -s "$work/stty.before" "$work/stty.after" || fail "the terminal's modes were not given back"
    ;;
  title)
    # The title is the program's, with the pause in it while paused, and
    # the terminal's own again at the end.
    source "$here/../../scripts/xvfb.sh"
    start_xvfb 1280x1024 "$work/xvfb.log" || fail "no X server"
    cd "$work/pictures"
    xterm -T "the shell's own" -xrm 'XTerm*metaSendsEscape: true' -xrm 'XTerm*allowTitleOps: true' \
      -geometry 100x30+0+0 -e "$here/in_pane.sh" "$work" "$build/anim1" --terminal=symbols \
      >"$work/xterm.log" 2>&1 &
    xterm_pid=$!
    wait_for "the program starts" test -s "$work/pid"
    window=$(xdotool search --sync --pid "$xterm_pid" | head -1)
    title_is() { [ "$(xprop -id "$window" WM_NAME 2>/dev/null)" = "WM_NAME(STRING) = \"$1\"" ]; }
    wait_for "the title anim1" title_is anim1
    xdotool mousemove --sync 200 200
    xdotool key alt+p
    wait_for "the title anim1 (paused)" title_is "anim1 (paused)"
    xdotool key alt+p
    wait_for "the title anim1 again" title_is anim1
    for _ in $(seq 50); do [ -s "$work/status" ] && break; xdotool key Escape; sleep 0.2; done
    wait_for "the end" test -s "$work/status"
    [ "$(cat "$work/status")" = 0 ] || fail "status $(cat "$work/status"), expected 0"
    wait_for "the terminal's own title back" title_is "the shell's own"
    ;;
  foot)
    # foot answers that it takes sixel: the program finds that by itself,
    # the frame is seen in a screenshot of foot's window, the title is the
    # program's; Esc ends the show and a key the closing wait, and foot has
    # its modes and its own title back.
    source "$here/../../scripts/sway.sh"
    start_sway 1280x1024 1 "$work/sway.log" || fail "no compositor"
    export LANG=C.UTF-8
    cd "$work/pictures"
    foot -o pad=0x0 -W 100x30 -T "the shell's own" "$here/in_pane.sh" "$work" "$build/anim1" --terminal \
      >"$work/foot.log" 2>&1 &
    foot_pid=$!
    wait_for "the program starts" test -s "$work/pid"
    # foot's window: its title and "X,Y WxH".
    foot_window() {
      swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]):
        r = node["rect"]
        print("%s\t%d,%d %dx%d" % (node.get("name"), r["x"], r["y"], r["width"], r["height"]))
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$foot_pid"
    }
    title_is() { [ "$(foot_window | cut -f1)" = "$1" ]; }
    wait_for "the title anim1" title_is anim1
    geometry=$(foot_window | cut -f2)
    size=${geometry#* }
    cell="$(( ${size%x*} / 100 ))x$(( ${size#*x} / 30 ))"
    for _ in $(seq 300); do
      grim -g "$geometry" "$work/shot.png" 2>/dev/null &&
        "$check" image 1 4 "$work/shot.png" 100x30 "$cell" 2>"$work/why" && break
      [ -s "$work/status" ] && fail "ended before a frame"
      sleep 0.2
    done
    "$check" image 1 4 "$work/shot.png" 100x30 "$cell" 2>"$work/why" || fail "no sixel frame in foot: $(cat "$work/why")"
    # Each wtype is a keyboard of its own, which the compositor may give
    # the keys to only after a moment.
    wtype -s 250 -k Escape
    for _ in $(seq 50); do [ -s "$work/status" ] && break; wtype -s 250 -k Escape; done
    wait_for "the end" test -s "$work/status"
    [ "$(cat "$work/status")" = 0 ] || fail "status $(cat "$work/status"), expected 0"
    cmp -s "$work/stty.before" "$work/stty.after" || fail "the terminal's modes were not given back"
    wait_for "foot's own title back" title_is "the shell's own"
    kill "$foot_pid" 2>/dev/null || true
    stop_sway
    ;;
  not-a-terminal)
    # Without a terminal the program says so and ends with status 1.
    status=0
    (cd "$work/pictures" && setsid "$build/anim1" --terminal </dev/null >"$work/out" 2>"$work/err") || status=$?
    [ "$status" -eq 1 ] || fail "status $status without a terminal, expected 1"
    grep -q "cannot play in the terminal" "$work/err" || fail "no word of why"
    ;;
  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
echo "PASS: $test_case"
