#!/usr/bin/env bash
# Runs one test executable under Wine: wine-test.sh BITS EXE [ARGS...]
# Output goes through a file, because Wine's helper processes would otherwise keep CTest's pipe open.
set -u
bits=$1; shift
if [ "$bits" = 64 ]; then loader=/usr/lib/wine/wine64; else loader=wine; fi
out=$(mktemp)
timeout 600 "$loader" "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc
