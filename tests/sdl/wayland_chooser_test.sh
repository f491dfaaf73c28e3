#!/usr/bin/env bash
# wayland_chooser_test.sh -- anim, the four shows in one window, on a real
# Wayland compositor (a headless sway, as wayland_test.sh runs it): the
# chooser opens, a digit plays that show in the same window, Esc and a key
# bring the chooser back, a close there ends anim.  The chooser and a show
# are known by the window's title, which the compositor's tree gives.
#
# usage: wayland_chooser_test.sh BUILD_DIR HELPER_DIR
set -euo pipefail

build=$1
helpers=$2
check=$helpers/screen_check

source "$(dirname "$0")/../../scripts/sway.sh"
source "$(dirname "$0")/../support/window_checks.sh"

work=$(mktemp -d)
server_log=$work/sway.log
program_pid=""
cleanup() {
  say_why_stopped $?
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  stop_sway
  rm -rf "$work"
}
trap cleanup EXIT
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LANG=C.UTF-8
unset DISPLAY SDL_VIDEODRIVER

# window_geometry TITLE: "X,Y WxH" of anim's window while it has that
# title, empty otherwise.
window_geometry() {
  swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == sys.argv[1] and node.get("pid") == int(sys.argv[2]):
        r = node["rect"]
        print("%d,%d %dx%d" % (r["x"], r["y"], r["width"], r["height"]))
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1" "$program_pid" || true
}

# expect_title TITLE: anim's window comes to have that title.
expect_title() {
  for _ in $(seq 100); do
    [ -n "$(window_geometry "$1")" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "anim ended, expected a window titled $1"
    sleep 0.1
  done
  fail "no window of anim titled $1"
}

# expect_screen TITLE WHAT ARGS...: screenshots of the window until
# screen_check WHAT agrees.
expect_screen() {
  local title=$1
  shift
  for _ in $(seq 100); do
    if grim -g "$(window_geometry "$title")" "$work/shot.png" 2>/dev/null && judge_shot "$@" "$work/shot.png"; then
      return 0
    fi
    sleep 0.1
  done
  fail "the window never showed $*: $(cat "$work/why")"
}

# press KEY...: as wayland_test.sh types them, after a pause, all from one
# keyboard.
press() {
  local args=(-s 250) key
  for key in "$@"; do args+=(-k "$key"); done
  wtype "${args[@]}"
}

start_sway 1920x1080 1 "$work/sway.log" || fail "no compositor"
for n in 1 2 3 4; do
  mkdir -p "$work/sets/anim$n"
  "$check" fixtures "$n" "$work/sets/anim$n"
done
(cd "$work" && exec "$build/anim" --dir "$work/sets" >"$work/out" 2>"$work/err" </dev/null) &
program_pid=$!
expect_title anim
swaymsg -q "[pid=$program_pid] move position 0 0" || true
for n in 3 1; do
  press "$n"
  expect_title "anim$n"
  expect_screen "anim$n" frame "$n" 4
  press Escape
  expect_screen "anim$n" closing "$n"
  press space
  expect_title anim
  grep -qxF "anim$n: exit status 0" "$work/out" || fail "no status of anim$n on standard output"
done
swaymsg -q "[pid=$program_pid] kill"
expect_end 0
