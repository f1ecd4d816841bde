#!/usr/bin/env bash
# Builds both executables and the release, and runs every test of both under Wine in one headless
# display.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
bash "$ROOT/scripts/install-deps.sh"
. "$ROOT/scripts/common.sh"

build_and_start_headless_wine
# The release is tested too: its packages are made from the executables just built.
package_dist

rc=0
ctest --test-dir "$BUILD" -j 2 --output-on-failure --output-junit "$BUILD/test-results.xml" "$@" || rc=$?
python3 "$ROOT/scripts/test-summary.py" "$BUILD/test-results.xml" || rc=1
exit $rc
