#!/usr/bin/env bash
# install_test.sh -- the installed tree as a user gets it.
#
# usage: install_test.sh CASE BUILD_DIR HELPER_DIR
#   tree:    cmake --install into a fresh prefix with a space in its name:
#            every file in its place, the samples whole, and each program
#            started as its desktop entry starts it, playing its samples
#   package: the Debian package holds the same tree under /usr
set -euo pipefail

test_case=$1
build=$2
helpers=$3
check=$helpers/screen_check

source "$(dirname "$0")/../../scripts/xvfb.sh"

work=$(mktemp -d)
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/err" ] && { echo "--- program stderr:" >&2; cat "$work/err" >&2; }
  exit 1
}

expect_files() {
  local root=$1
  for f in bin/anim1 bin/anim2 bin/anim3 bin/anim4 bin/pictool share/man/man6/anim1.6 share/man/man6/anim4.6 \
    share/man/man1/pictool.1 share/icons/hicolor/64x64/apps/anim.png share/applications/anim1.desktop \
    share/applications/anim4.desktop; do
    [ -e "$root/$f" ] || fail "no $f"
  done
  # Where the browser version is built, its page that plays from the file.
  if [ -e "$build/web/anim-offline.html" ]; then
    cmp -s "$build/web/anim-offline.html" "$root/share/anim/anim-offline.html" ||
      fail "no share/anim/anim-offline.html as built"
  fi
}

case $test_case in
  tree)
    prefix="$work/my prefix"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
    expect_files "$prefix"
    for n in 1 2 3 4; do
      samples="$prefix/share/anim/samples/anim$n"
      "$prefix/bin/pictool" check "anim$n" "$samples" >"$work/check" || fail "samples of anim$n: $(cat "$work/check")"
      grep -q "^\.TH" "$prefix/share/man/man6/anim$n.6" || grep -q "^\.so man6/anim1\.6" "$prefix/share/man/man6/anim$n.6" ||
        fail "anim$n.6 is no man page"
    done
    start_xvfb 1280x1024 "$work/xvfb.log" || fail "no X server"
    mkdir "$work/elsewhere" "$work/shots"
    for n in 1 4; do
      entry="$prefix/share/applications/anim$n.desktop"
      exec_line=$(sed -n 's/^Exec=//p' "$entry")
      [[ "$exec_line" == *"$prefix/bin/anim$n"* ]] || fail "anim$n's entry starts $exec_line"
      # The entry's quoting is the shell's for these paths.
      (cd "$work/elsewhere" && eval "exec $exec_line --capture-dir \"$work/shots\"" >"$work/out" 2>"$work/err" \
        </dev/null) &
      program_pid=$!
      window=""
      for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "^anim$n\$" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        kill -0 "$program_pid" 2>/dev/null || fail "anim$n ended before its window showed"
        sleep 0.1
      done
      [ -n "$window" ] || fail "no window of anim$n"
      xdotool windowfocus --sync "$window" 2>/dev/null || true
      xdotool key ctrl+F5
      shot="$work/shots/anim${n}_0001.png"
      for _ in $(seq 100); do
        [ -s "$shot" ] && "$check" saved-png "$shot" 2>/dev/null && break
        sleep 0.1
      done
      # The screenshot is a frame of the installed samples, as the installed
      # picture tool exports them.
      frames=()
      count=$("$prefix/bin/pictool" info "anim$n" | grep -o "  frame [0-9]*" | sort -u | wc -l)
      for f in $(seq 0 $((count - 1))); do
        "$prefix/bin/pictool" export --frame "$f" "anim$n" "$prefix/share/anim/samples/anim$n" "$work/frame$f.png"
        frames+=("$work/frame$f.png")
      done
      [ "${#frames[@]}" -gt 1 ] || fail "no frames exported for anim$n"
      "$check" saved-match "$shot" "${frames[@]}" >/dev/null 2>"$work/why" || fail "anim$n: $(cat "$work/why")"
      # A key typed during the closing beep ends the closing wait.
      xdotool key Escape space
      for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
      done
      status=0
      wait "$program_pid" || status=$?
      program_pid=""
      [ "$status" -eq 0 ] || fail "anim$n ended with $status"
      rm -f "$work"/frame*.png
    done
    ;;

  package)
    (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) ||
      fail "cpack: $(tail -20 "$work/cpack.log")"
    deb=$(ls "$work"/package/*.deb)
    dpkg-deb -x "$deb" "$work/root"
    expect_files "$work/root/usr"
    grep -q '^Exec="/usr/bin/anim1" --dir "/usr/share/anim/samples/anim1"$' "$work/root/usr/share/applications/anim1.desktop" ||
      fail "the package's entry: $(grep Exec "$work/root/usr/share/applications/anim1.desktop")"
    [ "$(find "$work/root/usr/share/anim/samples/anim2" -name '*.img' | wc -l)" -eq 19 ] || fail "anim2's samples"
    dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL: $(dpkg-deb -f "$deb" Depends)"
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
echo "ok: $test_case"
