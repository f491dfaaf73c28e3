# sway.sh -- a private Wayland compositor for the scripts that need one (the
# Wayland window tests, the benchmark): Debian's sway with its headless
# backend, software rendering and no XWayland; sourced, not run.
#
#   start_sway WIDTHxHEIGHT SCALE LOG   starts sway with one output of that
#                                       mode and scale, where every window
#                                       floats without borders; exports
#                                       WAYLAND_DISPLAY (the socket's whole
#                                       path), SWAYSOCK and a runtime folder
#                                       of the clients' own in
#                                       XDG_RUNTIME_DIR, sets sway_pid; returns 1
#                                       with a message when it failed
#   stop_sway                           ends it again
#
# sway will not run as root: as root (CI, the machine of a session) it runs
# under setpriv as the user nobody (or uid 65534 where there is no such
# user), with a runtime folder of its own that it owns; anyone else runs it
# as themselves.  Its clients may run as the caller: root may use any
# user's socket, and have a runtime folder of their own, as a client that
# finds another user's there (the sound library) says so.  The socket's
# name is sway's own choice, so it is waited for in sway's runtime folder.
sway_pid=""
sway_runtime=""
sway_client_runtime=""

start_sway() {
  local mode=$1 scale=$2 log=$3 as=() socket="" ipc=""
  sway_runtime=$(mktemp -d)
  cat >"$sway_runtime/config" <<EOF
xwayland disable
output HEADLESS-1 resolution $mode position 0 0 scale $scale
default_border none
default_floating_border none
focus_follows_mouse no
for_window [title=".*"] floating enable, border none
EOF
  if [ "$(id -u)" -eq 0 ]; then
    local uid gid
    uid=$(id -u nobody 2>/dev/null || echo 65534)
    gid=$(id -g nobody 2>/dev/null || echo 65534)
    chown -R "$uid:$gid" "$sway_runtime"
    as=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
  fi
  env -i PATH="$PATH" HOME="$sway_runtime" XDG_RUNTIME_DIR="$sway_runtime" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 ${as[@]+"${as[@]}"} \
    sway -c "$sway_runtime/config" >"$log" 2>&1 </dev/null &
  sway_pid=$!
  for _ in $(seq 100); do
    socket=$(cd "$sway_runtime" && ls -d wayland-[0-9]* 2>/dev/null | grep -v '\.lock$' | head -1 || true)
    ipc=$(ls "$sway_runtime"/sway-ipc.*.sock 2>/dev/null | head -1 || true)
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$socket" ] || [ -z "$ipc" ]; then
    echo "sway did not start: $(tail -3 "$log")" >&2
    return 1
  fi
  sway_client_runtime=$(mktemp -d)
  chmod 700 "$sway_client_runtime"
  export XDG_RUNTIME_DIR=$sway_client_runtime WAYLAND_DISPLAY=$sway_runtime/$socket SWAYSOCK=$ipc
  for _ in $(seq 100); do
    swaymsg -t get_outputs >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "sway on $WAYLAND_DISPLAY does not answer" >&2
  return 1
}

stop_sway() {
  if [ -n "$sway_pid" ]; then
    kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
  fi
  sway_pid=""
  [ -n "$sway_runtime" ] && rm -rf "$sway_runtime"
  [ -n "$sway_client_runtime" ] && rm -rf "$sway_client_runtime"
  sway_runtime=""
  sway_client_runtime=""
}
