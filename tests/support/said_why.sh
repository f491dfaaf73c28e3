# said_why.sh -- sourced by every test script: a script that set -e stops
# (a command that failed where no check looked at it) ends with a line
# that names the command, so that no test fails without saying why.  The
# script's EXIT trap calls say_why_stopped with the exit status first; its
# own failures set said_why once they have said so.
said_why=""

say_why_stopped() {
  [ "$1" -eq 0 ] || [ -n "$said_why" ] || echo "FAIL: stopped with status $1 by: $BASH_COMMAND" >&2
}
