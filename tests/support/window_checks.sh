# window_checks.sh -- what the tests of the programs in a window share,
# whatever the window is on (X, wine, Wayland): the failure with the
# program's output, and its end and its running.  Sourced; the caller sets
# work (a folder holding the program's out and err) and program_pid.

source "$(dirname "${BASH_SOURCE[0]}")/said_why.sh"

fail() {
  echo "FAIL: $*" >&2
  said_why=yes
  for f in out err; do
    [ -s "$work/$f" ] && { echo "--- program std$f:" >&2; cat "$work/$f" >&2; }
  done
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

expect_running() {
  sleep 0.5
  kill -0 "$program_pid" 2>/dev/null || fail "ended early: $1"
}
