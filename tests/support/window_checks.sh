# window_checks.sh -- what the tests of the programs in a window share,
# whatever the window is on (X, wine, Wayland): the failure with the
# program's output, its end and its running, and what the window shows
# and how large it is, over the display's primitives.  Sourced; the caller sets
# work (a folder holding the program's out and err) and program_pid, and
# may set server_log, the display server's log, whose last lines a failure
# shows.

source "$(dirname "${BASH_SOURCE[0]}")/said_why.sh"

fail() {
  echo "FAIL: $*" >&2
  said_why=yes
  for f in out err; do
    [ -s "$work/$f" ] && { echo "--- program std$f:" >&2; cat "$work/$f" >&2; }
  done
  if [ -n "${server_log:-}" ] && [ -s "$server_log" ]; then
    echo "--- $(basename "$server_log" .log)'s log (last lines):" >&2
    tail -5 "$server_log" >&2
  fi
  exit 1
}

# expect_end STATUS [SECONDS]: the program ends within ten seconds, or as
# many as given, with STATUS.
expect_end() {
  for _ in $(seq "$(( ${2:-10} * 10 ))"); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "still running, expected status $1"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq "$1" ] || fail "status $status, expected $1"
}

# judge_shot ARGS... SHOT: the caller's check (screen_check) on a
# screenshot: status 0 when it agrees, 1 when it does not (yet); a check
# that cannot judge (any other status) ends the test at once, as another
# screenshot would not help.  Its words are left in $work/why.
judge_shot() {
  local status=0
  "$check" "$@" 2>"$work/why" || status=$?
  [ "$status" -le 1 ] || fail "the check cannot judge ($*, status $status): $(cat "$work/why")"
  return "$status"
}

expect_running() {
  sleep 0.5
  kill -0 "$program_pid" 2>/dev/null || fail "ended early: $1"
}

# The display's primitives that the checks below stand on, which the
# display's script defines (x_window_checks.sh for an X server): shoot_window
# and shoot_screen take a screenshot of the window or of the whole screen
# and print its file's path; window_size prints the window's WxH.

# expect_shot SHOOT PLACE WHAT ARGS...: screenshots by SHOOT until
# screen_check WHAT agrees, within ten seconds.
expect_shot() {
  local shoot=$1 place=$2 shot
  shift 2
  echo "no screenshot could be taken" >"$work/why"
  for _ in $(seq 100); do
    if shot=$("$shoot") && judge_shot "$@" "$shot"; then
      return 0
    fi
    sleep 0.1
  done
  fail "$place never showed $*: $(cat "$work/why")"
}

# expect_screen WHAT ARGS...: the window shows WHAT; expect_screen_whole
# WHAT ARGS...: the whole screen does, as a full-screen window covers it.
expect_screen() {
  expect_shot shoot_window "the window" "$@"
}

expect_screen_whole() {
  expect_shot shoot_screen "the screen" "$@"
}

# await_equal VALUE COMMAND...: COMMAND prints VALUE within ten seconds;
# await_seen is what it printed last.
await_seen=""
await_equal() {
  local value=$1
  shift
  for _ in $(seq 100); do
    await_seen=$("$@")
    [ "$await_seen" = "$value" ] && return 0
    sleep 0.1
  done
  return 1
}

# expect_window_size WxH: the program's window comes to that size.
expect_window_size() {
  await_equal "$1" window_size || fail "the window is $await_seen, expected $1"
}

# end_show N [ARGS...]: Esc shows program N's closing text screen (judged
# with ARGS), and a key ends the program with status 0.
end_show() {
  local n=$1
  shift
  press Escape
  expect_screen closing "$n" "$@"
  press space
  expect_end 0
}

# expect_file PATH: the program writes PATH, completely, within ten seconds.
expect_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && "$check" saved-png "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no complete $1"
}
