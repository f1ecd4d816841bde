#!/usr/bin/env bash
# The real program started where it can create no window: a display that does not exist, so
# that Wine loads no display driver for the process (as a session without an interactive desktop
# or with its desktop heap exhausted refuses windows on Windows). It must end on its own with the
# start-up error code, neither crash nor report success.
# NoDisplay.sh BITS EXE
set -u
bits=$1 exe=$2
if [ "$bits" = 64 ]; then loader=/usr/lib/wine/wine64; else loader=wine; fi
n=900
while [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
# A prefix of its own, and so a wineserver and a desktop of its own. Wine ends a desktop that no
# program uses any more, and the next window program starts it again on that program's display:
# in the shared prefix, this run could leave every test after it a desktop without a display.
# Hard links to the prepared prefix, with real copies of the registry files, which are the only
# files Wine rewrites.
shared=${WINEPREFIX:?}
own=$shared.nodisplay.$$
cp -al "$shared" "$own"
for f in system.reg user.reg userdef.reg; do
  [ -e "$own/$f" ] && { rm -f "$own/$f"; cp -p "$shared/$f" "$own/$f"; }
done
export WINEPREFIX=$own
out=$(mktemp)
DISPLAY=:$n WINEDEBUG=err+winediag timeout 120 "$loader" "$exe" >"$out" 2>&1 </dev/null
rc=$?
timeout 60 wineserver -k 2>/dev/null
rm -rf "$own"
if ! grep -q "no driver could be loaded" "$out"; then
  cat "$out"
  echo "the program was not refused its windows: the test did not set up what it tests"
  rm -f "$out"
  exit 1
fi
rm -f "$out"
echo "exit code $rc"
if [ "$rc" -ne 217 ]; then
  echo "expected the start-up error code 217"
  exit 1
fi
