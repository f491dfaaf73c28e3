#!/usr/bin/env bash
# pictool_wine_test.sh -- the Windows picture tool of the zip under wine,
# beside the Linux one: check in a program's folder says what the
# programs' message box promises, and export, import, to-png and from-png
# write the very bytes the Linux tool writes; a set written leaves no lock
# or temporary file behind.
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
trap 'wineserver --kill 2>/dev/null || true; rm -rf "$work"' EXIT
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
echo "pictool.exe: check, export, import, to-png and from-png as on Linux"
