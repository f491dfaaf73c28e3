#!/usr/bin/env bash
# drop_test.sh -- files dropped on the programs' window under Xvfb, by
# xdnd_drop, an XDND source of our own: a folder of a show's pictures plays
# in that show's program, an animated GIF or a folder of PNG frames is
# imported as pictool import makes it and played, and anything else gets a
# notice that says why, on the picture and on standard error.
#
# usage: drop_test.sh CASE BUILD_DIR HELPER_DIR
#   CASE: folder, import, refused
set -euo pipefail

test_case=$1
build=$2
helpers=$3
check=$helpers/screen_check
closer=$helpers/close_window
dropper=$helpers/xdnd_drop

source "$(dirname "$0")/../support/x_test.sh"
source "$(dirname "$0")/../support/x_title_checks.sh"

# The imports go to a cache of the test's own; a notice stays up until it
# is judged.
export XDG_CACHE_HOME=$work/cache
export ANIM_TEST_NOTICE_MS=3600000

start_x
fixture_sets

# start PROGRAM [ARG...]: build/PROGRAM in the folder of anim1's set.
start() {
  start_in "$work/sets/anim1" "$@"
}

# drop PATH...: dropped on the window, which takes the drop.
drop() {
  "$dropper" "$window" "$@" 2>"$work/why" || fail "the drop of $* was not taken: $(cat "$work/why")"
}

# expect_plays N FOLDER: the window shows a frame of the set in FOLDER, as
# the picture tool exports it, by the screenshots that Ctrl+F5 saves (one
# taken before the show's first frame is followed by another).
expect_plays() {
  local n=$1 folder=$2 count frames=() shot
  count=$("$build/pictool" info "anim$n" | grep -o "  frame [0-9]*" | sort -u | wc -l)
  for f in $(seq 0 $((count - 1))); do
    "$build/pictool" export --frame "$f" "anim$n" "$folder" "$work/expected$f.png" >/dev/null
    frames+=("$work/expected$f.png")
  done
  for _ in 1 2 3 4 5; do
    shot=$(printf '%s/shots/anim%d_%04d.png' "$work" "$n" "$(( $(ls "$work/shots" | grep -c "^anim${n}_" || true) + 1 ))")
    press ctrl+F5
    expect_file "$shot"
    "$check" saved-match "$shot" "${frames[@]}" >/dev/null 2>"$work/why" && { rm -f "$work"/expected*.png; return 0; }
  done
  fail "anim$n does not play $folder: $(cat "$work/why")"
}

case $test_case in
  folder)
    # On anim1 playing its set, anim3's folder plays anim3 in the same
    # window; after it the program ends as it would after its own show.
    start anim1
    expect_title anim1
    expect_screen frame 1 4
    drop "$work/sets/anim3"
    expect_title anim3
    expect_screen frame 3 4
    press Escape
    expect_screen closing 3
    press space
    expect_end 0
    # On anim's chooser, the pictures of anim2 picked one by one play
    # anim2, then the chooser is back.
    start anim --dir "$work/sets"
    expect_title anim
    drop "$work/sets/anim2/MTORS.img" "$work/sets/anim2/MTOR0.img" "$work/sets/anim2/MTOR10.img"
    expect_title anim2
    expect_screen frame 2 4
    press Escape space
    expect_title anim
    grep -qxF "anim2: exit status 0" "$work/out" || fail "no status of anim2 on standard output"
    "$closer" "$window"
    expect_end 0
    ;;

  import)
    # An animated GIF of anim4's 36 frames, dropped on anim1, is imported
    # for anim4, the show with that many frames, into the user's cache, and
    # plays from there.  The import's report goes to standard error.
    "$build/pictool" export anim4 "$work/sets/anim4" "$work/spin.gif" >/dev/null
    mkdir "$work/shots"
    start anim1 --capture-dir "$work/shots"
    expect_screen frame 1 4
    drop "$work/spin.gif"
    expect_title anim4
    # The report is over the picture until a key, which does nothing else.
    expect_screen notice-text "spin.gif imported for anim4"
    press space
    expect_plays 4 "$work/cache/anim/dropped/anim4"
    grep -q "^anim4: 36 files written to $work/cache/anim/dropped/anim4" "$work/err" ||
      fail "no report of the import on standard error"
    [ -f "$work/cache/anim/dropped/anim4/TORR175.img" ] || fail "no set in the user's cache"
    # A folder of anim3's frames as PNGs on anim4, which has 36 frames:
    # imported for the first show with 9, anim1, as the page chooses.
    mkdir "$work/frames"
    for f in 0 1 2 3 4 5 6 7 8; do
      "$build/pictool" export --frame "$f" anim3 "$work/sets/anim3" "$work/frames/f$f.png" >/dev/null
    done
    drop "$work/frames"
    expect_title anim1
    expect_screen notice-text $'frames imported for anim1\n  anim1 draws its backdrop rballst.img'
    press space
    expect_plays 1 "$work/cache/anim/dropped/anim1"
    grep -q "^anim1: 19 files written to" "$work/err" || fail "no report of the second import"
    press Escape space
    expect_end 0
    ;;

  refused)
    # What the window cannot play leaves the show as it was, with a notice
    # over the picture and the reason on standard error.
    echo "notes" >"$work/notes.txt"
    mkdir "$work/empty"
    start anim1
    expect_screen frame 1 4
    drop "$work/notes.txt"
    expect_screen notice 1 4 "Not a set, a GIF or PNG frames: notes.txt"
    grep -qF "anim1: $work/notes.txt: not what the window plays" "$work/err" || fail "no reason on standard error"
    drop "$work/empty"
    expect_screen notice 1 4 "No pictures in empty"
    printf 'GIF89a-broken' >"$work/broken.gif"
    drop "$work/broken.gif"
    expect_screen notice 1 4 "Not an animated GIF: broken.gif"
    [ "$(title)" = anim1 ] || fail "the show changed to $(title)"
    # A reason too long for the line goes on to the next, broken at a space.
    long_name="notes of the long trip to the coast with everyone who came along.txt"
    echo "notes" >"$work/$long_name"
    drop "$work/$long_name"
    expect_screen notice 1 4 $'Not a set, a GIF or PNG frames: notes of the long trip to the coast with\neveryone who came along.txt'
    # PNG frames the import cannot read: the import's reason, on the
    # picture (the paths as from where the drop came) and in full on
    # standard error; the show goes on.
    mkdir "$work/bad"
    "$build/pictool" export --frame 0 anim1 "$work/sets/anim1" "$work/bad/f0.png" >/dev/null
    head -c 60 "$work/bad/f0.png" >"$work/bad/f1.png"
    drop "$work/bad"
    expect_screen notice-text $'No set of bad:\ncannot read bad/f1.png: PNG not supported: unknown PNG chunk type'
    grep -qF "anim1: no set could be made of $work/bad: cannot read $work/bad/f1.png: " "$work/err" ||
      fail "no reason of the failed import on standard error"
    [ ! -e "$work/cache/anim/dropped/anim1" ] || fail "a failed import left a folder in the cache"
    # A key puts the reason away; what stays of it is no word of an import
    # under way.
    press space
    expect_screen notice 1 4 "No set of bad"
    [ "$(title)" = anim1 ] || fail "the show changed to $(title) after a failed import"
    press Escape space
    expect_end 0
    ;;

  *)
    echo "unknown case $test_case" >&2
    exit 2
    ;;
esac
