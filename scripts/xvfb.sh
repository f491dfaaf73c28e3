# xvfb.sh -- a private X display for the scripts that need one (the window
# tests, the DOSBox tests, the benchmark); sourced, not run.
#
#   start_xvfb WIDTHxHEIGHT LOG   starts Xvfb, exports DISPLAY, sets xvfb_pid;
#                                 returns 1 with a message when it failed
#   stop_xvfb                     ends it again
#
# The server picks a free display number itself (-displayfd), so that runs
# side by side never share a display or a window; -noreset keeps it up
# between clients (xdotool, xwd), where it would otherwise reset and turn
# away a program that connects just then.
xvfb_pid=""

start_xvfb() {
  local geometry=$1 log=$2 number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -noreset -screen 0 "${geometry}x24" -nolisten tcp 3>"$number_file" 2>"$log" &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$number_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$number_file" ]; then
    rm -f "$number_file"
    echo "Xvfb did not start: $(cat "$log")" >&2
    return 1
  fi
  export DISPLAY=":$(head -1 "$number_file")"
  rm -f "$number_file"
  for _ in $(seq 200); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "Xvfb on $DISPLAY does not answer" >&2
  return 1
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  return 0
}
