# x_window_checks.sh -- what the tests of a window on an X server share
# (the programs' own window, the Windows programs under wine): looking at
# the window and typing into it.  Sourced after window_checks.sh; the
# caller sets check (screen_check), work and window.

# expect_screen WHAT ARGS...: screenshots until screen_check WHAT agrees.
expect_screen() {
  for _ in $(seq 100); do
    if xwd -id "$window" -silent >"$work/shot.xwd" 2>/dev/null && judge_shot "$@" "$work/shot.xwd"; then
      return 0
    fi
    sleep 0.1
  done
  fail "the window never showed $*: $(cat "$work/why")"
}

# expect_screen_whole WHAT ARGS...: the same for the whole X screen, which
# a full-screen window covers.
expect_screen_whole() {
  for _ in $(seq 100); do
    if xwd -root -silent >"$work/shot.xwd" 2>/dev/null && judge_shot "$@" "$work/shot.xwd"; then
      return 0
    fi
    sleep 0.1
  done
  fail "the screen never showed $*: $(cat "$work/why")"
}

# expect_window_size WxH: the program's window comes to that size.
expect_window_size() {
  local size=""
  for _ in $(seq 100); do
    size=$(xwininfo -id "$window" 2>&1 | awk '/Width:/ {w=$2} /Height:/ {h=$2} /error/ {e=$0}
      END {print (e != "" ? "not known (" e ")" : w "x" h)}') || true
    [ "$size" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the window is $size, expected $1"
}

# expect_file PATH: the program writes PATH, completely, within ten seconds.
expect_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && "$check" saved-png "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no complete $1"
}

press() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key "$@"
}
