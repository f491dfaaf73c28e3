#!/usr/bin/env bash
# in_pane.sh -- what a terminal test runs in its tmux pane: the terminal's
# modes before and after the program, the program's pid, standard output
# and error, and its exit status, into the folder given; then it waits, so
# that the pane stays for the test to read.
#
# usage: in_pane.sh WORK PROGRAM ARGS...
work=$1
shift
stty -g >"$work/stty.before"
"$@" >"$work/out" 2>"$work/err" &
echo $! >"$work/pid"
status=0
wait $! || status=$?
stty -g >"$work/stty.after"
echo "$status" >"$work/status.tmp"
mv "$work/status.tmp" "$work/status"
exec sleep 3600
