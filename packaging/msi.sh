#!/usr/bin/env bash
# Builds the Windows Installer package of one executable with wixl:
#   msi.sh ARCH VERSION EXE OUT.msi      (ARCH x64 or x86)
# The component identities differ per platform and stay the same across versions.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
arch=$1 version=$2 exe=$(cd "$(dirname "$3")" && pwd)/$(basename "$3") out=$4
case $arch in
  x64) program=be4df8b6-f506-45ec-8c63-1fb0ff97f253 shortcut=5593e67c-21b3-4304-8e77-18ad8ebd664e ;;
  x86) program=6254e203-1365-465d-b77a-2c0545f9b883 shortcut=a6190313-9744-4029-a177-f4a226351619 ;;
  *) echo "msi.sh: unknown platform $arch" >&2; exit 2 ;;
esac
# The program's website, text 12 of its string table.
website=$(sed -n 's/^ *12, "\(.*\)"$/\1/p' "$HERE/../resources/Strings.rc" | head -1)
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
# wixl takes the files it packs by names relative to the source: it works in a folder of copies.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/$(basename "$exe")"
cp "$HERE/../resources/Solvane.ico" "$HERE/Solvane.wxs" "$stage/"
(cd "$stage" && wixl -a "$arch" -o "$out" \
  -D Version="$version" -D Platform="$arch" -D Exe="$(basename "$exe")" -D ExeName="$(basename "$exe")" \
  -D Icon=Solvane.ico -D Website="$website" -D Size="$(( ($(stat -c %s "$exe") + 1023) / 1024 ))" \
  -D ProgramGuid="$program" -D ShortcutGuid="$shortcut" Solvane.wxs)
