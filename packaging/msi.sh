#!/usr/bin/env bash
# Builds the Windows Installer package of one executable with wixl:
#   msi.sh ARCH VERSION EXE HELPER DATE_FILE OUT.msi
# ARCH is x64 or x86, HELPER the package's helper program of the same platform, DATE_FILE the file
# that holds the time the package carries (the commit's, as the build wrote it). The same inputs
# give the same bytes (see Release.py). The component identities differ per platform and stay the
# same across versions.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
arch=$1 version=$2 epoch=$(cat "$5") out=$6
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
exe=$(absolute "$3") helper=$(absolute "$4")
case $arch in
  x64) program=BE4DF8B6-F506-45EC-8C63-1FB0FF97F253 shortcut=5593E67C-21B3-4304-8E77-18AD8EBD664E ;;
  x86) program=6254E203-1365-465D-B77A-2C0545F9B883 shortcut=A6190313-9744-4029-A177-F4A226351619 ;;
  *) echo "msi.sh: unknown platform $arch" >&2; exit 2 ;;
esac
website=$(python3 "$HERE/Release.py" website)
publisher=$(python3 "$HERE/Release.py" publisher)
upgrade=$(python3 "$HERE/Release.py" upgrade-code)
mkdir -p "$(dirname "$out")"
out=$(absolute "$out")
# wixl takes the files it packs by names relative to the source: it works in a folder of copies,
# each with the commit's time, which the cabinet keeps.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/$(basename "$exe")"
cp "$helper" "$stage/SolvaneSetup.exe"
cp "$HERE/../resources/Solvane.ico" "$HERE/Solvane.wxs" "$stage/"
touch -d "@$epoch" "$stage"/*
read -r product package < <(python3 "$HERE/Release.py" codes "$version" "$arch" "$stage"/*)
(cd "$stage" && wixl -a "$arch" -o "$out" \
  -D Version="$version" -D Platform="$arch" -D Exe="$(basename "$exe")" -D ExeName="$(basename "$exe")" \
  -D Helper=SolvaneSetup.exe -D Icon=Solvane.ico -D Website="$website" -D Publisher="$publisher" \
  -D Size="$(( ($(stat -c %s "$exe") + 1023) / 1024 ))" \
  -D UpgradeCode="$upgrade" -D ProductCode="$product" -D ProgramGuid="$program" -D ShortcutGuid="$shortcut" Solvane.wxs)
# wixl writes the helper's actions as programs named by a property (type 50 with its flags); they
# run the program kept in the Binary table (type 2, the same flags).
helper_actions=()
while IFS=$'\t' read -r action type source _; do
  if [ "$source" = SetupHelper ]; then
    helper_actions+=(-q "UPDATE CustomAction SET Type=$((type - 48)) WHERE Action='$action'")
  fi
done < <(msiinfo export "$out" CustomAction | tr -d '\r' | tail -n +4)
# What wixl leaves out: the upgrade's inclusive maximum (0x200: the same version of the other
# platform) and feature migration (1), both in the row's key, RemoveFolder's own folder, and the
# exit actions after a fatal error (-3) and the user's cancel (-2), in both sequences: a full
# interface ends with its own, a silent install with the execution's (one that runs twice finds
# its note gone the second time).
exit_actions=()
for table in InstallExecuteSequence InstallUISequence; do
  exit_actions+=(-q "INSERT INTO $table (\`Action\`, \`Sequence\`) VALUES ('RestartAfterFailure', -3)"
                 -q "INSERT INTO $table (\`Action\`, \`Sequence\`) VALUES ('RestartAfterCancel', -2)")
done
msibuild "$out" "${helper_actions[@]}" "${exit_actions[@]}" -q "DELETE FROM Upgrade WHERE ActionProperty='WIX_UPGRADE_DETECTED'" \
  -q "INSERT INTO Upgrade (\`UpgradeCode\`, \`VersionMin\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('{$upgrade}', '0.0.0', '$version', 769, 'WIX_UPGRADE_DETECTED')" \
  -q "UPDATE RemoveFile SET DirProperty='UserPrograms' WHERE FileKey='RemoveUserPrograms'"
python3 "$HERE/Release.py" stamp "$out" "$package" "$epoch"
