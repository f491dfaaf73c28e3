#!/usr/bin/env bash
# install_test.sh -- the installed tree as a user gets it.
#
# usage: install_test.sh CASE BUILD_DIR HELPER_DIR VERSION
#   tree:    cmake --install into a fresh prefix with a space in its name:
#            every file in its place, the samples whole, the man pages as
#            man -l reads them, and each show started as the desktop
#            entry's action starts it, playing its samples in anim's window,
#            the chooser back after it; a program started where there are
#            none of its pictures plays the installed ones, and where some
#            are missing it names them
#   package: the Debian package holds the same tree under /usr, and
#            lintian, appstreamcli and desktop-file-validate find nothing
#            wrong with it
set -euo pipefail

test_case=$1
build=$2
helpers=$3
version=$4
check=$helpers/screen_check
icon_sizes="16 22 24 32 48 64 128 256"

source "$(dirname "$0")/../../scripts/xvfb.sh"
source "$(dirname "$0")/../support/said_why.sh"

work=$(mktemp -d)
program_pid=""
cleanup() {
  say_why_stopped $?
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

fail() {
  echo "FAIL: $*" >&2
  said_why=yes
  [ -s "$work/err" ] && { echo "--- program stderr:" >&2; cat "$work/err" >&2; }
  exit 1
}

expect_files() {
  local root=$1
  for f in bin/anim bin/anim1 bin/anim2 bin/anim3 bin/anim4 bin/pictool share/man/man6/anim1.6.gz share/man/man6/anim2.6.gz \
    share/man/man6/anim3.6.gz share/man/man6/anim4.6.gz share/man/man1/pictool.1.gz \
    share/man/man6/anim.6.gz share/icons/hicolor/scalable/apps/anim.svg share/applications/anim.desktop \
    share/doc/anim/copyright share/doc/anim/changelog.Debian.gz; do
    [ -e "$root/$f" ] || fail "no $f"
  done
  # Where the browser version is built, its page that plays from the file.
  if [ -e "$build/web/anim-offline.html" ]; then
    cmp -s "$build/web/anim-offline.html" "$root/share/anim/anim-offline.html" ||
      fail "no share/anim/anim-offline.html as built"
  fi
  [ "$(ls "$root"/share/metainfo/*.metainfo.xml | wc -l)" -eq 1 ] || fail "not one AppStream metainfo file"
  # Each icon is drawn at the size its folder names.
  for size in $icon_sizes; do
    local icon=$root/share/icons/hicolor/${size}x$size/apps/anim.png
    [ -e "$icon" ] || fail "no icon of $size x $size"
    [ "$(od --endian=big -An -tu4 -j16 -N8 "$icon" | tr -s ' ')" = " $size $size" ] ||
      fail "the icon in ${size}x$size is not $size x $size"
  done
}

# expect_man_pages ROOT: every page reads with man -l as it lies (no page
# that leans on another's path), without a word from groff, under its own
# name and with the project's version in its footer.
expect_man_pages() {
  local root=$1 page name footer
  for page in "$root"/share/man/man6/anim.6.gz "$root"/share/man/man6/anim[1-4].6.gz "$root"/share/man/man1/pictool.1.gz; do
    name=$(basename "$page" .gz)
    MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/man-err" || fail "man -l $name: $(cat "$work/man-err")"
    [ ! -s "$work/man-err" ] || fail "man -l $name: $(head -3 "$work/man-err")"
    grep -q "^NAME" "$work/page" && grep -q "^SYNOPSIS" "$work/page" || fail "$name reads as no man page"
    footer=$(tail -1 "$work/page")
    [[ "$footer" == *"anim $version "* ]] || fail "$name: the footer '$footer' is not of anim $version"
    name=${name%.*}
    [[ "$footer" == *"${name^^}("* ]] || fail "$name: the footer '$footer' is not its own"
  done
}

case $test_case in
  tree)
    prefix="$work/my prefix"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
    expect_files "$prefix"
    for n in 1 2 3 4; do
      samples="$prefix/share/anim/samples/anim$n"
      "$prefix/bin/pictool" check "anim$n" "$samples" >"$work/check" || fail "samples of anim$n: $(cat "$work/check")"
    done
    expect_man_pages "$prefix"
    desktop-file-validate "$prefix/share/applications/"*.desktop >"$work/desktop" 2>&1 && [ ! -s "$work/desktop" ] ||
      fail "desktop-file-validate: $(cat "$work/desktop")"
    # Started where some of its pictures are missing, an installed program
    # names its installed samples, quoted as a shell takes them back.
    mkdir "$work/some"
    cp "$prefix/share/anim/samples/anim2/MTORS.img" "$work/some/"
    status=0
    (cd "$work/some" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$prefix/bin/anim2" >"$work/out" 2>"$work/err") ||
      status=$?
    [ "$status" -eq 2 ] || fail "anim2 with one of its pictures: status $status"
    [ "$(wc -l <"$work/err")" -eq 1 ] &&
      grep -qF "'$prefix/share/anim/samples/anim2'" "$work/err" || fail "anim2 does not name its installed samples"
    start_xvfb 1280x1024 "$work/xvfb.log" || fail "no X server"
    mkdir "$work/elsewhere" "$work/shots"
    entry="$prefix/share/applications/anim.desktop"
    grep -qxF "Exec=\"$prefix/bin/anim\"" "$entry" || fail "the entry starts $(grep '^Exec=' "$entry" | head -1)"
    # Shows 1 and 4 as the entry's actions start them, then anim3 alone in
    # a folder without pictures: each plays its installed samples.
    for run in 1 4 3; do
      n=$run
      if [ "$run" = 3 ]; then
        exec_line="\"$prefix/bin/anim3\""
      else
        exec_line=$(sed -n "/^\[Desktop Action anim$n\]/,/^\$/ s/^Exec=//p" "$entry")
        [ "$exec_line" = "\"$prefix/bin/anim\" anim$n" ] || fail "the action of anim$n starts $exec_line"
      fi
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
      # The screenshot is a frame of the installed samples, as the installed
      # picture tool exports them; one taken before the first frame was
      # drawn is followed by another.
      frames=()
      count=$("$prefix/bin/pictool" info "anim$n" | grep -o "  frame [0-9]*" | sort -u | wc -l)
      for f in $(seq 0 $((count - 1))); do
        "$prefix/bin/pictool" export --frame "$f" "anim$n" "$prefix/share/anim/samples/anim$n" "$work/frame$f.png"
        frames+=("$work/frame$f.png")
      done
      [ "${#frames[@]}" -gt 1 ] || fail "no frames exported for anim$n"
      matched=""
      for k in 1 2 3 4 5; do
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        xdotool key ctrl+F5
        shot="$work/shots/anim${n}_000$k.png"
        for _ in $(seq 100); do
          [ -s "$shot" ] && "$check" saved-png "$shot" 2>/dev/null && break
          sleep 0.1
        done
        [ -s "$shot" ] || fail "anim$n saved no $shot"
        "$check" saved-match "$shot" "${frames[@]}" >/dev/null 2>"$work/why" && { matched=yes; break; }
      done
      [ -n "$matched" ] || fail "anim$n: $(cat "$work/why")"
      # A key typed during the closing beep ends the closing wait: the
      # program ends, and in anim the chooser is back, which Ctrl+Break
      # ends.
      xdotool key Escape space
      expected=0
      if [ "$run" != 3 ]; then
        for _ in $(seq 100); do
          [ "$(xdotool getwindowname "$window" 2>/dev/null)" = anim ] && break
          sleep 0.1
        done
        [ "$(xdotool getwindowname "$window" 2>/dev/null)" = anim ] || fail "no chooser after anim$n"
        xdotool key ctrl+Pause
        expected=255
      fi
      for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
      done
      status=0
      wait "$program_pid" || status=$?
      program_pid=""
      [ "$status" -eq "$expected" ] || fail "anim$n ended with $status, expected $expected"
      if [ "$run" = 3 ]; then
        grep -qF "playing the installed samples" "$work/err" || fail "anim3 does not say it plays the installed samples"
      fi
      rm -f "$work"/frame*.png
    done
    ;;

  package)
    (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) ||
      fail "cpack: $(tail -20 "$work/cpack.log")"
    deb=$(ls "$work"/package/*.deb)
    dpkg-deb -x "$deb" "$work/root"
    expect_files "$work/root/usr"
    grep -qx 'Exec="/usr/bin/anim" anim1' "$work/root/usr/share/applications/anim.desktop" ||
      fail "the package's entry: $(grep Exec "$work/root/usr/share/applications/anim.desktop")"
    [ "$(find "$work/root/usr/share/anim/samples/anim2" -name '*.img' | wc -l)" -eq 19 ] || fail "anim2's samples"
    dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL: $(dpkg-deb -f "$deb" Depends)"
    expect_man_pages "$work/root/usr"
    deb_version=$(dpkg-deb -f "$deb" Version)
    [[ "$deb_version" == "$version"-* ]] || fail "the package's version $deb_version is not $version"
    zcat "$work/root/usr/share/doc/anim/changelog.Debian.gz" | head -1 | grep -qF "anim ($deb_version) " ||
      fail "the changelog does not begin with $deb_version"
    # The copyright file grants what LICENSE grants, word for word.
    copyright=$work/root/usr/share/doc/anim/copyright
    head -1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
      fail "the copyright file is not in the machine-readable format"
    license=$(dirname "$0")/../../LICENSE
    # (the text of the last License: MIT paragraph, its lines given back)
    awk '/^License: MIT$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' "$copyright" |
      sed 's/^ //; s/^\.$//' >"$work/granted"
    tail -n +5 "$license" | cmp -s - "$work/granted" || fail "the copyright file's MIT terms are not LICENSE's"
    grep -q "^Copyright: .*$(sed -n 's/^Copyright (c) //p' "$license")$" "$copyright" ||
      fail "the copyright file does not name LICENSE's holders"
    # The package as Debian's own tools see it: lintian reports no error
    # and no warning; appstreamcli has nothing to say of the metainfo, even
    # pedantically; the desktop entries are valid.
    lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(grep -v '^running with root' "$work/lintian")"
    appstreamcli validate-tree --no-net --pedantic "$work/root" >"$work/appstream" 2>&1 &&
      ! grep -qE '^ *[EWIP]: ' "$work/appstream" || fail "appstreamcli: $(cat "$work/appstream")"
    # The component launches each program by its entry, and no other.
    grep -o '<launchable type="desktop-id">[^<]*' "$work/root"/usr/share/metainfo/*.xml | sed 's/.*>//' | sort \
      >"$work/launchables"
    (cd "$work/root/usr/share/applications" && ls) | diff "$work/launchables" - >/dev/null ||
      fail "the metainfo launches $(tr '\n' ' ' <"$work/launchables"), the entries are $(ls "$work/root/usr/share/applications")"
    desktop-file-validate "$work/root/usr/share/applications/"*.desktop >"$work/desktop" 2>&1 &&
      [ ! -s "$work/desktop" ] || fail "desktop-file-validate: $(cat "$work/desktop")"
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
echo "ok: $test_case"
