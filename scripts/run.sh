#!/usr/bin/env bash
# Builds both executables and starts Solvane64.exe under Wine, in a Wine desktop with a taskbar:
# on your display when there is one, else on a headless one. Ctrl+C stops it.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
bash "$ROOT/scripts/install-deps.sh"
. "$ROOT/scripts/common.sh"

build_all

if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  where="a Wine desktop window on $DISPLAY"
else
  start_headless_display
  where="the headless display $DISPLAY (screenshot: import -display $DISPLAY -window root shot.png)"
fi
trap stop_wine_and_display EXIT
trap 'echo; echo "Stopping Solvane."; exit 0' INT TERM

ensure_prefix
use_run_prefix
start_wineserver

echo "Starting Solvane64.exe in $where."
echo "It stays resident with its window hidden. Press Ctrl+C to stop it."
set +e
$WINE64 "$BUILD/x64/Solvane64.exe" </dev/null &
program=$!
wait $program
echo "Solvane64.exe ended with exit code $?."
