# wine_windows.sh -- what the tests of the Windows programs under wine
# share: finding a program's window.  Sourced after window_checks.sh; the
# caller sets program_pid.

# find_window TITLE: sets window to the id of the mapped window of that
# title.
find_window() {
  window=""
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window $1 showed"
    sleep 0.1
  done
  fail "no window $1"
}
