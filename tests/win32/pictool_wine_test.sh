#!/usr/bin/env bash
# pictool_wine_test.sh -- the Windows picture tool of the zip under wine,
# beside the Linux one: check in a program's folder says what the
# programs' message box promises, and export, import, to-png and from-png
# write the very bytes the Linux tool writes; a set written leaves no lock
# or temporary file behind.  The same in a folder whose name is longer
# than the old limit of 260 characters, and in one of characters outside
# any ANSI code page.
#
# usage: pictool_wine_test.sh PREFIX PICTOOL_EXE PICTOOL SAMPLES
set -euo pipefail
export WINEPREFIX=$1
exe=$2
linux=$3
samples=$4
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv="

work=$(mktemp -d)
trap 'wineserver --kill 2>/dev/null || true; timeout 10 wineserver --wait 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cd "$work"
cp -r "$samples/anim3" anim3
cp -r "$samples/anim1" anim1

# In the folder of a program whose picture is missing, as its message says.
(cd anim3 && wine "$exe" check anim3 .) >out 2>&1 || fail "check of the sample set ended $?: $(cat out)"
grep -q "anim3 would play" out || fail "check of the sample set: $(cat out)"
rm anim3/BCYL4.img
status=0
(cd anim3 && wine "$exe" check anim3 .) >out 2>&1 || status=$?
[ "$status" = 1 ] || fail "check of a set without BCYL4.img ended $status: $(cat out)"
grep -Eq "BCYL4.img +missing" out || fail "check does not name the missing BCYL4.img: $(cat out)"
grep -q "would stop loading BCYL4.img" out || fail "check does not tell how anim3 would end: $(cat out)"

# export: the same GIF.
wine "$exe" export anim1 anim1 windows.gif >out 2>&1 || fail "export ended $?: $(cat out)"
"$linux" export anim1 anim1 linux.gif
cmp -s windows.gif linux.gif || fail "export's GIF differs from the Linux tool's"

# import of that GIF into another program (18 frames from 9): the same
# files and the same report, but for the line ends of a Windows console.
mkdir w l
(cd w && wine "$exe" import anim2 ../linux.gif set) >w/report 2>&1 || fail "import ended $?: $(cat w/report)"
(cd l && "$linux" import anim2 ../linux.gif set) >l/report
[ "$(ls l/set | wc -l)" = 19 ] || fail "the Linux import wrote $(ls l/set | wc -l) files"
for file in l/set/*; do
  cmp -s "$file" "w/set/$(basename "$file")" || fail "import's $(basename "$file") differs from the Linux tool's"
done
diff <(tr -d '\r' <w/report) l/report >/dev/null || fail "import's report differs: $(diff <(tr -d '\r' <w/report) l/report)"
# Again over the same set, which is replaced whole; nothing else is left.
(cd w && wine "$exe" import --scheme 2 anim2 ../linux.gif set) >out 2>&1 || fail "a second import ended $?: $(cat out)"
(cd l && "$linux" import --scheme 2 anim2 ../linux.gif set) >/dev/null
[ "$(ls -A w/set | sort)" = "$(ls -A l/set | sort)" ] || fail "the folder holds other files: $(ls -A w/set)"
for file in l/set/*; do
  cmp -s "$file" "w/set/$(basename "$file")" || fail "the second import's $(basename "$file") differs"
done

# to-png and from-png: the indices come back as they were.
wine "$exe" to-png --program anim1 anim1/RBALL3.img ball.png >out 2>&1 || fail "to-png ended $?: $(cat out)"
"$linux" to-png --program anim1 anim1/RBALL3.img ball-linux.png
cmp -s ball.png ball-linux.png || fail "to-png's PNG differs from the Linux tool's"
wine "$exe" from-png --program anim1 ball.png RBALL3.img >out 2>&1 || fail "from-png ended $?: $(cat out)"
cmp -s RBALL3.img anim1/RBALL3.img || fail "from-png does not give the picture back: $(cat out)"
# In a folder of 300 characters, and in one of characters that no ANSI
# code page holds (both given relative, with slashes): import writes the
# set there (as l/set, of scheme 2), check plays it, export, to-png and
# from-png read and write there.
part=$(printf 'a%.0s' $(seq 60))
long="$part/${part/a/b}/${part/a/c}/${part/a/d}/${part/a/e}"
((${#long} >= 300)) || fail "cannot judge: a folder of only ${#long} characters"
"$linux" export anim2 l/set back-linux.gif
for folder in "$long" "絵の/アニメ・ß"; do
  what="the folder ${folder:0:20}..."
  mkdir -p "$folder"
  wine "$exe" import --scheme 2 anim2 linux.gif "$folder/set" >out 2>&1 || fail "import into $what ended $?: $(cat out)"
  [ "$(ls -A "$folder/set" | sort)" = "$(ls -A l/set | sort)" ] ||
    fail "the set in $what holds other files: $(ls -A "$folder/set")"
  for file in l/set/*; do
    cmp -s "$file" "$folder/set/$(basename "$file")" || fail "import's $(basename "$file") in $what differs"
  done
  wine "$exe" check anim2 "$folder/set" >out 2>&1 || fail "check in $what ended $?: $(cat out)"
  grep -q "anim2 would play" out || fail "check in $what: $(cat out)"
  wine "$exe" export anim2 "$folder/set" "$folder/back.gif" >out 2>&1 || fail "export in $what ended $?: $(cat out)"
  cmp -s "$folder/back.gif" back-linux.gif || fail "export's GIF in $what differs from the Linux tool's"
  wine "$exe" to-png --program anim1 anim1/RBALL3.img "$folder/ball.png" >out 2>&1 ||
    fail "to-png into $what ended $?: $(cat out)"
  cmp -s "$folder/ball.png" ball-linux.png || fail "to-png's PNG in $what differs from the Linux tool's"
  wine "$exe" from-png --program anim1 "$folder/ball.png" "$folder/RBALL3.img" >out 2>&1 ||
    fail "from-png in $what ended $?: $(cat out)"
  cmp -s "$folder/RBALL3.img" anim1/RBALL3.img || fail "from-png in $what does not give the picture back"
  [ "$(ls -A "$folder" | LC_ALL=C sort | tr '\n' ' ')" = "RBALL3.img back.gif ball.png set " ] ||
    fail "$what holds other files: $(ls -A "$folder")"
done

echo "pictool.exe: check, export, import, to-png and from-png as on Linux"
