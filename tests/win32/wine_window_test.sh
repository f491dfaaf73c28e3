#!/usr/bin/env bash
# wine_window_test.sh -- tests of the Windows programs' window under wine
# that need Windows' own ways with it: a window dragged and resized by its
# frame (wine then draws the frame itself and runs Windows' own loop of a
# drag, as Windows does), a window destroyed by another program, and
# folders of names too long for the old limit of 260 characters.  Each case
# starts its own Xvfb; the wine prefix is wine_test.sh's, copied where a
# case changes its settings.
#
# usage: wine_window_test.sh CASE PREFIX WINDOWS_BUILD SCREEN_CHECK
#   CASE: drag, destroyed, long-names
set -euo pipefail

test_case=$1
export WINEPREFIX=$2
windows=$3
check=$4

source "$(dirname "$0")/../support/wine_x_test.sh"

# Sets x, y, w, h to the window's place and size on the screen.
window_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^X=/x=/p; s/^Y=/y=/p; s/^WIDTH=/w=/p;
    s/^HEIGHT=/h=/p')"
}

shoot() {
  xwd -id "$window" -silent >"$1" 2>/dev/null
}

# The pixels of a window dump, after its header and colour map.
pixels_of() {
  local header colours
  header=$(od -An -tu4 --endian=big -j0 -N4 "$1")
  colours=$(od -An -tu4 --endian=big -j76 -N4 "$1")
  tail -c +$((header + colours * 12 + 1)) "$1"
}

case $test_case in
  drag)
    # Dragged by its title bar and resized by its corner, the window keeps
    # showing the show as it goes on, the mouse still held: Windows' own
    # loop of the drag runs meanwhile.  Without a window manager, wine
    # draws the frame itself (Decorated=N) and runs that loop as Windows
    # does.
    cp -a "$WINEPREFIX" "$work/prefix"
    export WINEPREFIX=$work/prefix
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1 ||
      fail "cannot have wine draw the frame"
    wineserver --wait
    start_x 1280x1024
    start_program 4
    find_window 4
    # The frame's widths, from the window's size and the 640 x 480 inside:
    # its sides and bottom are alike, the title bar is the rest.
    for _ in $(seq 100); do
      window_geometry
      ((w > 640 && h > 480)) && break
      sleep 0.1
    done
    ((w > 640 && h > 480)) || fail "wine drew no frame: a ${w}x$h window"
    side=$(((w - 640) / 2))
    top=$((h - 480 - side))
    frame="--frame $side,$top,$side,$side"
    # shellcheck disable=SC2086
    expect_screen frame 4 4 $frame

    # keeps_showing WHAT: while the mouse is held, the picture of the
    # window changes again and again (three times, each a frame; its
    # pixels are compared, as a window dump's header holds the window's
    # place).
    keeps_showing() {
      local changes=0
      shoot "$work/before.xwd" || fail "$1: no screenshot"
      pixels_of "$work/before.xwd" >"$work/before.pixels"
      for _ in $(seq 150); do
        shoot "$work/now.xwd" || fail "$1: no screenshot"
        pixels_of "$work/now.xwd" >"$work/now.pixels"
        # shellcheck disable=SC2086
        if ! cmp -s "$work/before.pixels" "$work/now.pixels" && judge_shot frame 4 4 $frame "$work/now.xwd"; then
          mv "$work/now.pixels" "$work/before.pixels"
          changes=$((changes + 1))
          ((changes < 3)) || return 0
        fi
        sleep 0.1
      done
      fail "the show stood still while the window was $1 (the picture changed $changes times)"
    }

    window_geometry
    x0=$x y0=$y
    xdotool mousemove $((x + w / 2)) $((y + top / 2)) mousedown 1
    for step in 1 2 3 4 5 6; do
      xdotool mousemove $((x + w / 2 + step * 20)) $((y + top / 2 + step * 15))
    done
    for _ in $(seq 100); do
      window_geometry
      ((x != x0 || y != y0)) && break
      sleep 0.1
    done
    ((x != x0 || y != y0)) || fail "the window did not move with the mouse on its title bar"
    keeps_showing dragged
    xdotool mouseup 1

    window_geometry
    w0=$w h0=$h
    xdotool mousemove $((x + w - 2)) $((y + h - 2)) mousedown 1
    for step in 1 2 3 4 5 6; do
      xdotool mousemove $((x + w - 2 + step * 35)) $((y + h - 2 + step * 25))
    done
    for _ in $(seq 100); do
      window_geometry
      ((w > w0 + 100 && h > h0 + 100)) && break
      sleep 0.1
    done
    ((w > w0 + 100 && h > h0 + 100)) || fail "the window did not grow from ${w0}x$h0 with its corner: ${w}x$h"
    # The picture fills the new inside (the check judges the window's
    # whole inside, bars and all), and the show goes on.
    keeps_showing resized
    xdotool mouseup 1
    press Escape
    press space
    expect_end 0
    ;;

  destroyed)
    # A window that another program destroys is a close: the show ends as
    # Esc ends it, with the close's status.  (Windows lets no program
    # destroy another's window; the helper tells it it is destroyed.)
    start_x 1024x768
    start_program 1
    find_window 1
    expect_screen frame 1 4
    wine "$windows/destroy_window.exe" anim1 2>"$work/why" || fail "the window was not destroyed: $(cat "$work/why")"
    expect_end 0
    ;;

  long-names)
    # Folders whose names are longer than 260 characters: the pictures of
    # a --dir of 300 characters play (in anim2.exe and in anim.exe's
    # shows), and screenshots go into a capture
    # folder of as many (both given relative to where the program starts,
    # with slashes).  A screenshot that cannot be written names its path in
    # Windows' own form, backslashes only.
    start_x 1024x768
    part=$(printf 'a%.0s' $(seq 60))
    relative="$part/${part/a/b}/${part/a/c}/${part/a/d}/${part/a/e}"
    pictures="$work/$relative"
    shots="$work/shots/$relative"
    mkdir -p "$pictures" "$shots"
    ((${#relative} >= 300)) || fail "cannot judge: a folder of only ${#relative} characters"
    "$check" fixtures 2 "$pictures"
    windows_shots="Z:${shots//\//\\}"
    (cd "$work" && run_program 2 --dir "$relative" --capture-dir "shots/$relative" >"$work/out" 2>"$work/err" \
      </dev/null) &
    program_pid=$!
    find_window 2
    expect_screen frame 2 4
    press ctrl+F5
    for _ in $(seq 100); do
      [ -s "$shots/anim2_0001.png" ] && "$check" saved-png "$shots/anim2_0001.png" 2>/dev/null && break
      sleep 0.1
    done
    "$check" saved-frame 2 4 "$shots/anim2_0001.png" >/dev/null 2>"$work/why" ||
      fail "no screenshot of the frame in the long folder: $(cat "$work/why")"
    rm -r "$shots"
    press ctrl+F5
    for _ in $(seq 100); do
      grep -q "no screenshot" "$work/err" && break
      sleep 0.1
    done
    said=$(grep "^anim2: no screenshot: cannot write " "$work/err" || true)
    [ -n "$said" ] || fail "no line for a screenshot into a folder that is gone"
    case $said in
      *"cannot write $windows_shots\anim2_0001.png: "*) ;;
      *) fail "the screenshot's path is not in Windows' own form: $said" ;;
    esac
    press Escape
    press space
    expect_end 0
    # anim.exe's shows from a --dir of as many characters: a digit plays
    # that show from the folder of its name there.
    mkdir "$pictures/anim3"
    "$check" fixtures 3 "$pictures/anim3"
    (cd "$work" && exec wine "$windows/anim.exe" --dir "$relative" >"$work/out" 2>"$work/err" </dev/null) &
    program_pid=$!
    await_window "^anim\$" "anim.exe"
    press 3
    await_window "^anim3\$" "anim.exe's anim3"
    expect_screen frame 3 4
    press Escape
    expect_screen closing 3
    press space
    await_window "^anim\$" "anim.exe's chooser after anim3"
    for _ in $(seq 100); do
      tr -d '\r' <"$work/out" | grep -qxF "anim3: exit status 0" && break
      sleep 0.1
    done
    tr -d '\r' <"$work/out" | grep -qxF "anim3: exit status 0" ||
      fail "anim.exe gave no status of anim3 from the long folder: $(cat "$work/err")"
    wine "$windows/destroy_window.exe" anim 2>"$work/why" || fail "the chooser was not closed: $(cat "$work/why")"
    expect_end 0
    ;;

  *)
    echo "wine_window_test.sh: no case $test_case" >&2
    exit 2
    ;;
esac
