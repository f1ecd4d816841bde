#!/usr/bin/env bash
# The benchmark: builds both executables and the bare tray programs, then measures them side by
# side under Wine on a headless display and prints one table. RUNS and TOGGLES may be given in the
# environment (defaults 7 and 10000).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
bash "$ROOT/scripts/install-deps.sh"
. "$ROOT/scripts/common.sh"

build_and_start_headless_wine
# The program's settings are its own in this prefix: start from none, as on a first start.
timeout 120 $WINE64 reg delete 'HKCU\Software\Solvane' /f >/dev/null 2>&1 || true
python3 "$ROOT/bench/bench.py" "$BUILD" "${RUNS:-7}" "${TOGGLES:-10000}"
