# x_test.sh -- the frame of a test script whose cases run the programs in
# a window on a private X server (the programs themselves, or the Windows
# programs under wine): the checks and the X primitives, a work folder,
# the cleanup that ends the program, a helper, the window manager and the
# server whatever way the script ends, and starting a program on fixture
# pictures.  Sourced at the top, after the caller sets check
# (screen_check) and build, or windows with its own run_program.  A
# script's own cleanup goes in a function cleanup_more, which runs first.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/window_checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/x_window_checks.sh"

work=$(mktemp -d)
program_pid=""
helper_pid=""
wm_pid=""
x_test_cleanup() {
  say_why_stopped $?
  if declare -F cleanup_more >/dev/null; then cleanup_more || true; fi
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  [ -n "$helper_pid" ] && kill -KILL "$helper_pid" 2>/dev/null || true
  # A stopped server would not see the signal that ends it.
  [ -n "${xvfb_pid:-}" ] && kill -CONT "$xvfb_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap x_test_cleanup EXIT

# Under the sanitizers: the programs allocate nothing themselves, but the
# display and sound libraries that SDL loads keep allocations and are
# unloaded at exit, where the leak checker can no longer tell whose they
# were.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# start_x [WIDTHxHEIGHT]: the private X server, 1920x1200 unless told.
start_x() {
  screen_size=${1:-1920x1200}
  start_xvfb "$screen_size" "$work/xvfb.log" || fail "no X server"
  server_log=$work/xvfb.log
}

# start_wm: a real window manager on the X server, once it has taken over.
start_wm() {
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  fail "the window manager did not start: $(cat "$work/wm.log")"
}

# run_program N [OPTION...]: becomes program N; the wine tests give their
# own.
if ! declare -F run_program >/dev/null; then
  run_program() {
    local n=$1
    shift
    exec "$build/anim$n" "$@"
  }
fi

# start_program N [OPTION...]: program N on its fixture set, in the
# background, with the options given; its output in work's out and err;
# under a file size limit of file_limit KB when that is set.
start_program() {
  local n=$1
  shift
  rm -rf "$work/set"
  mkdir "$work/set"
  "$check" fixtures "$n" "$work/set"
  (cd "$work/set" && { [ -z "${file_limit:-}" ] || ulimit -f "$file_limit"; } &&
    run_program "$n" "$@" >"$work/out" 2>"$work/err" </dev/null) &
  program_pid=$!
}

# fixture_sets: the four programs' fixtures in work/sets/anim1 ... anim4,
# for anim's --dir.
fixture_sets() {
  for n in 1 2 3 4; do
    mkdir -p "$work/sets/anim$n"
    "$check" fixtures "$n" "$work/sets/anim$n"
  done
}

# show_program N [OPTION...]: the same, and window is its window once it
# shows.
show_program() {
  start_program "$@"
  find_window "$1"
}

# expect_one_line TEXT: standard error is one line that holds TEXT.
expect_one_line() {
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF "$1" "$work/err" ||
    fail "standard error is not one line with '$1'"
}
