# x_title_checks.sh -- for the tests of a window whose title tells what it
# shows (anim's chooser "anim", a show its program's name): starting a
# program and finding its window, and waiting for a title.  Sourced after
# x_window_checks.sh; the caller sets work and build.

# start_in DIR PROGRAM [ARG...]: build/PROGRAM started in DIR, in the
# background, its out and err in work; window is its window once mapped.
start_in() {
  local dir=$1 program=$2
  shift 2
  (cd "$dir" && exec "$build/$program" "$@" >"$work/out" 2>"$work/err" </dev/null) &
  program_pid=$!
  await_window '^anim' "$program"
}

title() {
  xdotool getwindowname "$window" 2>/dev/null || echo "(no window)"
}

# expect_title TEXT: the window's title comes to be TEXT.
expect_title() {
  local seen=""
  for _ in $(seq 100); do
    seen=$(title)
    [ "$seen" = "$1" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended, expected the title '$1'"
    sleep 0.1
  done
  fail "the window's title is '$seen', expected '$1'"
}
