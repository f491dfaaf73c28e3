# window_cases.sh -- the cases that every window runs, whatever it is on
# (the programs' own window on X and on Wayland, the Windows programs under
# wine), written once over the display's primitives.  Sourced after
# window_checks.sh and the display's primitives; each case runs on the
# display its caller started, with screen_size its screen's WxH.
#
# The primitives, which the display's script defines (those of an X server
# in x_window_checks.sh):
#   start_program N [OPTION...]  program N on its fixture set, in the
#                                background (program_pid)
#   find_window N                waits for program N's window
#   press KEY...                 keys into the window, each KEY or MOD+KEY
#   shoot_window, shoot_screen, window_size   (window_checks.sh)
#   hold_key SECONDS MOD+KEY     (held-keys) holds the keys from now, in
#   held_done                    the background, and waits until let go
#   resize_window W H            (resize, keys) asks for the window at that size
#   close_window                 (close) closes it as its close button does
#   window_frame                 (fit) "X Y W H LEFT RIGHT TOP BOTTOM"
#   pointer_over X Y, pointer_by DX DY, pointer_state   (pointer)
#   program_path PATH            (keys) PATH as the program names it; the
#                                path itself unless the display says
#                                otherwise (as wine does)
#
# The cases:
#   case_show N       each program's frames, a key, the closing text screen
#   case_resize       bars left and right, above and below
#   case_fullscreen   Alt+Enter there and back, and --fullscreen
#   case_held_keys    a held window key acts once
#   case_close        the window's close, once and twice
#   case_fit          --window larger than the desktop
#   case_pointer      the pointer at rest and in full screen
#   case_keys         F1's keys over the picture, and put away
#   case_closing_notice  the closing wait's word that a key ends it

# case_show N: program N in its window: its frames, a key, the closing
# text screen, which waits for the key that ends it.
case_show() {
  local n=$1
  start_program "$n"
  find_window "$n"
  expect_screen frame "$n" 4
  press Left
  expect_screen frame "$n" 5
  press Escape
  expect_screen closing "$n"
  expect_running "the closing message waits for a key"
  press space
  expect_end 0
}

# case_resize: a wider window gets bars left and right, a taller one above
# and below.
case_resize() {
  start_program 1
  find_window 1
  expect_screen frame 1 4
  for size in "800 480" "640 600" "1000 700"; do
    # shellcheck disable=SC2086
    resize_window $size
    expect_window_size "${size/ /x}"
    expect_screen frame 1 4
  done
  press Escape
  expect_screen closing 1
  press Return
  expect_end 0
}

# case_fullscreen [SCALE]: Alt+Enter covers the
# whole screen with the whole 4:3 picture and gives the window back as it
# was; --fullscreen starts that way and Alt+Enter gives it the window it
# would have had.  The --fullscreen run with --scale SCALE when given.
case_fullscreen() {
  local scale=()
  [ -z "${1:-}" ] || scale=(--scale "$1")
  start_program 1
  find_window 1
  expect_screen frame 1 4
  press alt+Return
  expect_window_size "$screen_size"
  expect_screen_whole frame 1 4
  press alt+Return
  expect_window_size 640x480
  expect_screen frame 1 4
  press alt+Return
  expect_window_size "$screen_size"
  press Escape
  expect_screen_whole closing 1
  press space
  expect_end 0

  start_program 3 --fullscreen "${scale[@]}"
  find_window 3
  expect_window_size "$screen_size"
  expect_screen_whole frame 3 4 "${scale[@]}"
  press alt+Return
  expect_window_size 640x480
  expect_screen frame 3 4 "${scale[@]}"
  end_show 3 "${scale[@]}"
}

# case_held_keys: a window key held down acts once,
# however fast the keys repeat: a held Alt+Enter goes to full screen and
# stays there while it is held (sampled once the repeats have begun) and
# after; a held Alt+P pauses and stays paused.
case_held_keys() {
  start_program 1
  find_window 1
  expect_screen frame 1 4
  hold_key 2 alt+Return
  expect_window_size "$screen_size"
  sleep 0.8
  local sizes="" expected=""
  for _ in $(seq 6); do
    sleep 0.1
    sizes+=" $(window_size)"
    expected+=" $screen_size"
  done
  held_done
  [ "$sizes" = "$expected" ] || fail "a held Alt+Enter gave the window the sizes$sizes"
  expect_window_size "$screen_size"
  press alt+Return
  expect_window_size 640x480
  hold_key 1 alt+p
  held_done
  expect_screen notice 1 4 "Paused - Alt+P to go on"
  press alt+p
  expect_screen frame 1 4
  end_show 1
}

# case_close: closing the window ends the show like Esc and ends the
# closing wait, a normal end after the beep; a second close, during the
# beep, ends it at once, as Ctrl+Break does.
case_close() {
  start_program 2
  find_window 2
  expect_screen frame 2 4
  close_window
  expect_end 0
  start_program 3
  find_window 3
  expect_screen frame 3 4
  close_window
  sleep 0.1
  close_window
  expect_end 255
}

# case_fit: a --window larger than the desktop comes
# up fitted into it, frame and title bar and all, in the shape asked for
# (4:3 here) and as large as the desktop lets it be, within a frame's
# width.
case_fit() {
  local width=${screen_size%x*} height=${screen_size#*x} placed="" x y w h left right top bottom
  start_program 1 --window 4000x3000
  find_window 1
  # The window may pass through other sizes (the display's own limits, say)
  # on its way: wait for the one the program settles on.
  for _ in $(seq 100); do
    read -r x y w h left right top bottom <<<"$(window_frame)"
    placed="a ${w}x$h window at $x,$y, its frame $left $right $top $bottom"
    if ! ((x - left >= 0 && y - top >= 0 && x + w + right <= width && y + h + bottom <= height)); then
      placed="not within the $screen_size desktop: $placed"
    elif ((w * 3 != h * 4)); then
      placed="not 4:3: $placed"
    elif ! ((w + left + right >= width - 80 || h + top + bottom >= height - 80)); then
      placed="far smaller than the $screen_size desktop: $placed"
    else
      placed=""
      break
    fi
    sleep 0.1
  done
  [ -z "$placed" ] || fail "$placed"
  expect_screen frame 1 4
  end_show 1
}

# expect_pointer shown|hidden: the pointer over the window is shown so
# within ten seconds.
expect_pointer() {
  await_equal "$1" pointer_state || fail "the pointer is $await_seen, expected $1"
}

# case_pointer: the pointer over the window goes
# after a few seconds at rest and comes back when it moves; going to full
# screen it goes at once, and back in the window it is there again.
case_pointer() {
  start_program 1
  find_window 1
  expect_screen frame 1 4
  pointer_over 200 150
  expect_pointer shown
  expect_pointer hidden
  pointer_by 7 5
  expect_pointer shown
  expect_pointer hidden
  press Escape
  press space
  expect_end 0
  # With a rest of an hour, the pointer that goes in full screen went for
  # going there, and never for resting.
  ANIM_TEST_POINTER_REST_MS=3600000 start_program 1
  find_window 1
  expect_screen frame 1 4
  pointer_over 200 150
  expect_pointer shown
  press alt+Return
  expect_window_size "$screen_size"
  expect_pointer hidden
  pointer_by -9 4
  expect_pointer shown
  press alt+Return
  expect_window_size 640x480
  pointer_over 100 100
  expect_pointer shown
  press alt+Return
  expect_window_size "$screen_size"
  expect_pointer hidden
  press Escape
  expect_screen_whole closing 1
  press space
  expect_end 0
}

program_path() {
  echo "$1"
}

# What F1 shows, as a user should read it, and what the closing wait says.
shown_keys=$'Keys of the show\n  Up    Ctrl+E  slower\n  Down  Ctrl+X  faster\n  Left  Ctrl+S  recolour
  Right Ctrl+D  recolour back\n  Esc           end the show\nKeys of the window\n  Alt+Enter     full screen
  Ctrl+F5       screenshot\n  Alt+P         pause\n  Alt+M Ctrl+F8 sound off, on\n  Ctrl+Break    end at once
Any key or F1 closes this'
key_hint="Press any key to end"

# case_keys: F1 puts the keys over the picture; the next key puts them away
# and does nothing else: Esc does not end the show, which goes on and takes
# the keys that follow.  They are the window's, never the PC's: a
# screenshot taken while they are up holds the frame alone.  In a larger
# window they grow with the picture.  Needs a screen of 1280x960 or more.
case_keys() {
  local shots=$work/shots
  mkdir -p "$shots"
  # The screenshot's line stays until another takes its place.
  ANIM_TEST_NOTICE_MS=3600000 start_program 1 --capture-dir "$(program_path "$shots")"
  find_window 1
  expect_screen frame 1 4
  press F1
  expect_screen notice 1 4 "$shown_keys"
  press Escape
  expect_screen frame 1 4
  expect_running "the Esc that put the keys away ended the show"
  press Left
  expect_screen frame 1 5
  press F1
  expect_screen notice 1 5 "$shown_keys"
  press F1
  expect_screen frame 1 5
  press F1
  expect_screen notice 1 5 "$shown_keys"
  press ctrl+F5
  expect_file "$shots/anim1_0001.png"
  "$check" saved-frame 1 5 "$shots/anim1_0001.png" >/dev/null 2>"$work/why" ||
    fail "the screenshot is not the frame alone: $(cat "$work/why")"
  # Ctrl+F5 is a key too: the keys went with it, for its own line.
  expect_screen notice 1 5 "Saved anim1_0001.png"
  resize_window 1280 960
  expect_window_size 1280x960
  press F1
  expect_screen notice 1 5 "$shown_keys" --dot 2
  # Esc puts them away over the screenshot's line, which stays.
  press Escape
  expect_screen notice 1 5 "Saved anim1_0001.png" --dot 2
  expect_running "the Esc that put the keys away ended the show"
  press Escape
  expect_screen closing-notice 1 "Saved anim1_0001.png" --dot 2
  press space
  expect_end 0
}

# case_closing_notice: at the closing wait a notice says, once its time has
# passed, that a key ends it; with an hour's time it stays away.  F1 there
# shows the keys over it, and the key that puts them away does not end the
# wait.
case_closing_notice() {
  ANIM_TEST_KEY_HINT_MS=3600000 start_program 3
  find_window 3
  expect_screen frame 3 4
  press Escape
  expect_screen closing 3
  press F1
  expect_screen closing-notice 3 "$shown_keys"
  press space
  expect_screen closing 3
  expect_running "the key that put the keys away ended the closing wait"
  press space
  expect_end 0
  # With the time a user waits for it.
  start_program 2
  find_window 2
  expect_screen frame 2 4
  press Escape
  expect_screen closing-notice 2 "$key_hint"
  press F1
  expect_screen closing-notice 2 "$shown_keys"
  press Down
  expect_screen closing-notice 2 "$key_hint"
  expect_running "the key that put the keys away ended the closing wait"
  press space
  expect_end 0
}
