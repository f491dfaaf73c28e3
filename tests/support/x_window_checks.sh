# x_window_checks.sh -- the primitives of a window on an X server (the
# programs' own window, the Windows programs under wine) for
# window_checks.sh and window_cases.sh: looking at the window, typing into
# it, its size and place, closing it, and the pointer over it.  Sourced
# after window_checks.sh; the caller sets check (screen_check), work and
# window, and closer (close_window) and pointer (pointer_shown) for the
# cases that close the window or look at the pointer.

shoot_window() {
  xwd -id "$window" -silent >"$work/shot.xwd" 2>/dev/null && echo "$work/shot.xwd"
}

shoot_screen() {
  xwd -root -silent >"$work/shot.xwd" 2>/dev/null && echo "$work/shot.xwd"
}

window_size() {
  xwininfo -id "$window" 2>&1 | awk '/Width:/ {w=$2} /Height:/ {h=$2} /error/ {e=$0}
    END {print (e != "" ? "not known (" e ")" : w "x" h)}' || true
}

# window_frame: "X Y W H LEFT RIGHT TOP BOTTOM", the window's place and
# size and its frame's sides as the window manager sets them (none
# without one).
window_frame() {
  local x y w h extents left right top bottom
  eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}
    /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  read -r left right top bottom <<<"${extents:-0 0 0 0}"
  echo "$x $y $w $h $left $right $top $bottom"
}

# await_window PATTERN WHAT: sets window to the id of the first mapped
# window whose title matches PATTERN, the program's (WHAT) once it shows.
await_window() {
  window=""
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "$2 ended before its window showed"
    sleep 0.1
  done
  fail "no window of $2"
}

# find_window N: sets window to the id of program N's mapped window.
find_window() {
  await_window "^anim$1\$" "anim$1"
}

press() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key "$@"
}

# hold_key SECONDS MOD+KEY: the keys held down for that long, from now, in
# the background, with the server repeating them as fast as it is told;
# held_done waits until they are let go.
held_pid=""
hold_key() {
  xset r rate 200 40 2>/dev/null || fail "the X server repeats no keys"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool keydown "$2"
  (sleep "$1"; xdotool keyup "${2#*+}" "${2%%+*}") &
  held_pid=$!
}

held_done() {
  wait "$held_pid" || fail "the keys held could not be let go"
}

# The window grows from the screen's corner, so that a larger one stays on
# the screen (and in the shots) whole.
resize_window() {
  xdotool windowmove "$window" 0 0 windowsize "$window" "$1" "$2"
}

close_window() {
  "$closer" "$window"
}

# pointer_over X Y: the pointer to that place in the window; pointer_by DX
# DY moves it on; pointer_state prints shown or hidden, as the X server
# shows it there.
pointer_over() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2))
}

pointer_by() {
  xdotool mousemove_relative -- "$1" "$2"
}

pointer_state() {
  "$pointer" | cut -d' ' -f1
}
