#!/usr/bin/env bash
# Builds both executables and writes the release into build/dist (see package_dist in common.sh).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
bash "$ROOT/scripts/install-deps.sh"
. "$ROOT/scripts/common.sh"
build_all
package_dist
ls -l "$BUILD/dist" "$BUILD/dist/winget" "$BUILD/dist/scoop" | sed "s|$ROOT/||"
