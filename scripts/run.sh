#!/usr/bin/env bash
# Builds both executables and starts Solvane64.exe under Wine, in a Wine desktop with a taskbar.
# With a display: in a Wine desktop window that you can see and use. Without one: on a headless
# display, where it first opens the flyout and the tray menu in English and Russian at 96 and
# 144 dpi and writes screenshots of them under build/screenshots, with the flyout and the menu in
# the light, dark and high-contrast looks, the flyout on Windows 11, the flyout with every switch
# shown and before and after its dark mode is clicked, and the switches and hotkeys dialog beside
# them (the looks that Wine cannot play are set through the program's own seams, in the looks'
# test), and those in each of the program's other languages at 96 dpi (German and Japanese at 144
# too) and in the tests' pseudo-locale at both. Ctrl+C stops it.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
bash "$ROOT/scripts/install-deps.sh"
. "$ROOT/scripts/common.sh"

build_all

headless=
if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  where="a Wine desktop window on $DISPLAY"
else
  start_headless_display
  headless=1
  where="the headless display $DISPLAY"
fi
trap stop_wine_and_display EXIT
trap 'echo; echo "Stopping Solvane."; exit 0' INT TERM

ensure_prefix
use_run_prefix

# The Wine desktop is 1280x800 with the taskbar at the bottom; the program's icon is the
# notification area's only one, at its right end, at both resolutions.
ICON_X=1268 ICON_Y=787
SHOTS=$BUILD/screenshots
DESKTOP=

pixel() { import -display "$DISPLAY" -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}' || true; }

# Waits up to 60 s for the pixel at X Y to become (or, with "not", to stop being) a colour.
wait_pixel() {
  local x=$1 y=$2 mode=$3 colour=$4 i now
  for i in $(seq 1 300); do
    now=$(pixel "$x" "$y")
    if [ "$mode" = is ] && [ "$now" = "$colour" ]; then return 0; fi
    if [ "$mode" = not ] && [ -n "$now" ] && [ "$now" != "$colour" ]; then return 0; fi
    sleep 0.2
  done
  echo "timed out waiting at $x,$y" >&2
  return 1
}

# The bottom-right corner of the desktop, where the flyout and the menu open.
shoot() { import -display "$DISPLAY" -window root -crop 640x640+640+160 +repage "$1"; echo "screenshot: $1"; }

set_dpi() {
  if [ "$1" = 96 ]; then
    $WINE64 reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
  else
    $WINE64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  fi
  # The resolution is read when the desktop and each program start.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  start_wineserver
}

# Starts the program and waits up to 60 s for its icon: the icon's place no longer has the colour
# of the empty taskbar beside it, whatever the colour scheme.
start_program() {
  local i taskbar
  LC_ALL=$1 $WINE64 "$BUILD/x64/Solvane64.exe" </dev/null &
  program=$!
  for i in $(seq 1 300); do
    taskbar=$(pixel 1100 $ICON_Y)
    [ -n "$taskbar" ] && [ "$(pixel $ICON_X $ICON_Y)" != "$taskbar" ] && return 0
    sleep 0.2
  done
  echo "the program's icon did not show" >&2
  return 1
}

# Opens the flyout with a click on the icon, then the menu with a right click, photographing each.
tour() {
  local lang=$1 dpi=$2
  [ -n "$DESKTOP" ] || DESKTOP=$(pixel 1000 300)
  xdotool mousemove $ICON_X $ICON_Y click 1
  wait_pixel 1200 600 not "$DESKTOP"
  shoot "$SHOTS/flyout-$lang-$dpi.png"
  # A click on the desktop takes the activation away: the flyout closes, and so does the menu.
  xdotool mousemove 300 300 click 1
  wait_pixel 1200 600 is "$DESKTOP"
  xdotool mousemove $ICON_X $ICON_Y click 3
  wait_pixel 1200 700 not "$DESKTOP"
  shoot "$SHOTS/menu-$lang-$dpi.png"
  xdotool mousemove 300 300 click 1
  wait_pixel 1200 700 is "$DESKTOP"
}

# The flyout and the menu in every look and the hotkeys dialog, photographed by their tests in
# their own processes.
# A third argument "qps-ploc" shows the tests' pseudo-locale instead of the locale's language.
shoot_looks() {
  local locale=$1 dpi=$2 pseudo=${3:-}
  LC_ALL=$locale SOLVANE_TEST_LANGUAGE=$pseudo SOLVANE_TEST_DPI=$dpi SOLVANE_SCREENSHOTS="Z:${SHOTS//\//\\}" timeout 300 \
    $WINE64 "$BUILD/x64/test_look.exe" --gtest_filter=FlyoutLook.Screenshots* </dev/null | grep '^screenshots:' || true
  LC_ALL=$locale SOLVANE_TEST_LANGUAGE=$pseudo SOLVANE_SCREENSHOTS="Z:${SHOTS//\//\\}" timeout 300 \
    $WINE64 "$BUILD/x64/test_hotkeys.exe" --gtest_filter=HotKeyDialog.Screenshot* </dev/null | grep '^screenshot:' || true
}

# The locale under which Wine reports each of the program's languages.
declare -A LOCALES=([en]=en_US [ru]=ru_RU [de]=de_DE [fr]=fr_FR [es]=es_ES [it]=it_IT [pt-BR]=pt_BR [pl]=pl_PL
                    [uk]=uk_UA [tr]=tr_TR [zh-CN]=zh_CN [ja]=ja_JP)

if [ -n "$headless" ]; then
  mkdir -p "$SHOTS"
  set_dpi 96
  # Every other language's flyout, menu and dialog, from the looks' and the dialog's tests.
  for lang in de fr es it pt-BR pl uk tr zh-CN ja; do
    shoot_looks "${LOCALES[$lang]}.UTF-8" 96
  done
  for dpi in 144 96; do
    set_dpi $dpi
    shoot_looks en_US.UTF-8 $dpi qps-ploc
    # The flyout with every switch shown, in languages of long words and of other scripts.
    if [ "$dpi" = 144 ]; then
      for lang in de ja; do shoot_looks "${LOCALES[$lang]}.UTF-8" $dpi; done
    fi
    for lang in ru en; do
      shoot_looks "${LOCALES[$lang]}.UTF-8" $dpi
      start_program "${LOCALES[$lang]}.UTF-8"
      tour $lang $dpi
      if [ "$lang$dpi" != en96 ]; then
        # Closed the way Windows asks a program to close: WM_CLOSE to its windows.
        $WINE64 taskkill /im Solvane64.exe >/dev/null 2>&1 || true
        wait $program || true
      fi
    done
  done
  # The README's pictures of the flyout.
  cp "$SHOTS/look-light-en-96.png" "$ROOT/docs/flyout-light.png"
  cp "$SHOTS/look-dark-en-96.png" "$ROOT/docs/flyout-dark.png"
  cp "$SHOTS/every-switch-en-96.png" "$ROOT/docs/flyout-every-switch.png"
  cp "$SHOTS/hotkeys-en-96.png" "$ROOT/docs/switches-and-hotkeys.png"
  echo "Solvane64.exe runs on $where, in English at 96 dpi. Press Ctrl+C to stop it."
else
  start_wineserver
  echo "Starting Solvane64.exe in $where."
  echo "It stays resident with its window hidden. Press Ctrl+C to stop it."
  $WINE64 "$BUILD/x64/Solvane64.exe" </dev/null &
  program=$!
fi
set +e
wait $program
echo "Solvane64.exe ended with exit code $?."
