# wine_x_test.sh -- x_test.sh's frame for the Windows programs under wine:
# run_program becomes WINDOWS_BUILD/animN.exe (the caller sets windows and
# WINEPREFIX), the cleanup also ends the wine server (and first runs the
# caller's wine_cleanup, where there is one), and wine says nothing of its
# own, installs nothing and loads no sound driver, as a machine without a
# sound card has none (the programs then play silently).

run_program() {
  local n=$1
  shift
  exec wine "$windows/anim$n.exe" "$@"
}

cleanup_more() {
  if declare -F wine_cleanup >/dev/null; then wine_cleanup || true; fi
  # The next test's wine must not find this server on its way out.
  wineserver --kill 2>/dev/null || true
  timeout 10 wineserver --wait 2>/dev/null || true
}

source "$(dirname "${BASH_SOURCE[0]}")/x_test.sh"

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv="
