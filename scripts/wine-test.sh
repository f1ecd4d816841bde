#!/usr/bin/env bash
# Runs one test executable under Wine: wine-test.sh BITS EXE [ARGS...]
# With SOLVANE_WINE_VERSION set (win81, win7 ...), Wine reports that Windows to this run alone:
# the executable runs under a copy of its own whose name carries Wine's per-program setting.
# With SOLVANE_WINE_DPI set (120, 144), the screen has that resolution for this run.
# Output goes through a file, because Wine's helper processes would otherwise keep CTest's pipe open.
set -u
bits=$1; shift
if [ "$bits" = 64 ]; then loader=/usr/lib/wine/wine64; else loader=wine; fi
exe=$1; shift
if [ -n "${SOLVANE_WINE_VERSION:-}" ]; then
  copy=${exe%.exe}.$SOLVANE_WINE_VERSION.exe
  cp -p "$exe" "$copy"
  timeout 120 /usr/lib/wine/wine64 reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$copy")" \
    /v Version /d "$SOLVANE_WINE_VERSION" /f >/dev/null 2>&1
  exe=$copy
fi
# With SOLVANE_WINE_DPI set, the screen has that resolution for processes started meanwhile.
dpi_key='HKCU\Control Panel\Desktop'
if [ -n "${SOLVANE_WINE_DPI:-}" ]; then
  timeout 120 /usr/lib/wine/wine64 reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$SOLVANE_WINE_DPI" /f >/dev/null 2>&1
fi
out=$(mktemp)
timeout 300 "$loader" "$exe" "$@" >"$out" 2>&1 </dev/null
rc=$?
if [ -n "${SOLVANE_WINE_DPI:-}" ]; then
  timeout 120 /usr/lib/wine/wine64 reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1
fi
cat "$out"
# A run that ends without a word still says how it ended.
[ $rc -ne 0 ] && [ ! -s "$out" ] && echo "$(basename "$exe") ended with code $rc and printed nothing"
rm -f "$out"
exit $rc
