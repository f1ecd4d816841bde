#!/usr/bin/env bash
# Builds the release of the current commit twice, each from a fresh clone in a folder of its own,
# one after the other, the second in another time zone and with another file mode mask, and
# compares every release file byte for byte. Prints both SHA256SUMS; fails on any difference.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
bash "$ROOT/scripts/install-deps.sh"
commit=$(git -C "$ROOT" rev-parse HEAD)
[ -z "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ] || echo "Uncommitted changes are left out: this builds $commit."
work=$(mktemp -d /tmp/solvane-reproduce.XXXXXX)
trap 'rm -rf "$work"' EXIT

build_release() {
  local source=$1
  git clone -q "$ROOT" "$source"
  git -C "$source" checkout -q "$commit"
  (ROOT=$source BUILD=$source/build; . "$ROOT/scripts/common.sh"; build_all release >/dev/null; package_dist >/dev/null 2>&1)
}

echo "Building $commit in $work/first ..."
build_release "$work/first"
echo "Building it again in $work/second/elsewhere ..."
(umask 077; TZ=Pacific/Kiritimati build_release "$work/second/elsewhere")

first=$work/first/build/dist second=$work/second/elsewhere/build/dist
for dist in "$first" "$second"; do
  echo "== $dist/SHA256SUMS"
  cat "$dist/SHA256SUMS"
done
different=0
while IFS= read -r name; do
  if cmp -s "$first/$name" "$second/$name"; then
    echo "same       $name"
  else
    echo "DIFFERENT  $name"
    different=1
  fi
done < <( (cd "$first" && find . -type f; cd "$second" && find . -type f) | sort -u)
[ $different -eq 0 ] && echo "Both builds gave the same release files." || { echo "The builds differ." >&2; exit 1; }
