#!/usr/bin/env bash
# Builds the Windows Installer package of one executable with wixl:
#   msi.sh ARCH VERSION EXE HELPER DATE_FILE OUT.msi [machine]
# With "machine", the machine-wide package (Solvane.Machine.wxs), else the per-user one.
# ARCH is x64 or x86, HELPER the package's helper program of the same platform, DATE_FILE the file
# that holds the time the package carries (the commit's, as the build wrote it). The same inputs
# give the same bytes (see Release.py). The component identities differ per platform and stay the
# same across versions.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
arch=$1 version=$2 epoch=$(cat "$5") out=$6 scope=${7:-user}
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
exe=$(absolute "$3") helper=$(absolute "$4")
autostart=none
case $scope/$arch in
  user/x64) program=BE4DF8B6-F506-45EC-8C63-1FB0FF97F253 shortcut=5593E67C-21B3-4304-8E77-18AD8EBD664E ;;
  user/x86) program=6254E203-1365-465D-B77A-2C0545F9B883 shortcut=A6190313-9744-4029-A177-F4A226351619 ;;
  machine/x64) program=BCC401DF-CB35-44B9-8BAB-BFDDDA0BFF92 shortcut=23C6E0C9-C549-4D4B-9E11-FC6EC9E5886F
               autostart=533EB58A-714E-4D11-BDCB-E71DDA4DC16A programfiles=ProgramFiles64Folder ;;
  machine/x86) program=0389350E-2D89-4082-9411-6BF3691614CA shortcut=3C5F5DCD-6B39-40B4-8576-771CF2202DB0
               autostart=2A435829-309E-4CBD-9871-9C6B5CCEC171 programfiles=ProgramFilesFolder ;;
  *) echo "msi.sh: unknown scope or platform $scope/$arch" >&2; exit 2 ;;
esac
source=Solvane.wxs machine_variables=()
if [ "$scope" = machine ]; then
  source=Solvane.Machine.wxs machine_variables=(-D ProgramFiles="$programfiles" -D AutostartGuid="$autostart")
fi
website=$(python3 "$HERE/Release.py" website)
publisher=$(python3 "$HERE/Release.py" publisher)
upgrade=$(python3 "$HERE/Release.py" upgrade-code "$scope")
mkdir -p "$(dirname "$out")"
out=$(absolute "$out")
# wixl takes the files it packs by names relative to the source: it works in a folder of copies,
# each with the commit's time, which the cabinet keeps.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/$(basename "$exe")"
cp "$helper" "$stage/SolvaneSetup.exe"
cp "$HERE/../resources/Solvane.ico" "$HERE/$source" "$stage/"
touch -d "@$epoch" "$stage"/*
# The machine-wide product's code follows from its scope too.
platform=$arch
[ "$scope" = machine ] && platform=$arch/machine
read -r product package < <(python3 "$HERE/Release.py" codes "$version" "$platform" "$stage"/*)
(cd "$stage" && wixl -a "$arch" -o "$out" \
  -D Version="$version" -D Platform="$arch" -D Exe="$(basename "$exe")" -D ExeName="$(basename "$exe")" \
  -D Helper=SolvaneSetup.exe -D Icon=Solvane.ico -D Website="$website" -D Publisher="$publisher" \
  -D Size="$(( ($(stat -c %s "$exe") + 1023) / 1024 ))" \
  -D UpgradeCode="$upgrade" -D ProductCode="$product" -D ProgramGuid="$program" -D ShortcutGuid="$shortcut" \
  "${machine_variables[@]}" "$source")
# wixl writes the helper's actions as programs named by a property (type 50 with its flags); they
# run the program kept in the Binary table (type 2, the same flags), without wixl's
# no-impersonation bit (2048): meaningless for an immediate action, and the road to the system's
# rights for a deferred one.
helper_actions=()
while IFS=$'\t' read -r action type source _; do
  if [ "$source" = SetupHelper ]; then
    helper_actions+=(-q "UPDATE CustomAction SET Type=$(( (type - 48) & ~2048 )) WHERE Action='$action'")
  fi
done < <(msiinfo export "$out" CustomAction | tr -d '\r' | tail -n +4)
# What wixl leaves out: the upgrade's inclusive maximum (0x200: the same version of the other
# platform) and feature migration (1), both in the row's key, RemoveFolder's own folder, and the
# exit actions after a fatal error (-3) and the user's cancel (-2), in both sequences: a full
# interface ends with its own, a silent install with the execution's (one that runs twice finds
# its note gone the second time).
exit_actions=()
# The per-user package's RemoveFolder of its programs folder; the machine-wide one's condition of
# its autostart component.
scope_fix=(-q "UPDATE RemoveFile SET DirProperty='UserPrograms' WHERE FileKey='RemoveUserPrograms'")
[ "$scope" = machine ] && scope_fix=(-q "UPDATE Component SET Condition='AUTOSTART=\"1\" OR ((MACHINEAUTOSTART OR EARLIERAUTOSTART) AND NOT AUTOSTART=\"0\")' WHERE Component='Autostart'")
# A machine-wide 64-bit package writes and reads the 64-bit registry, where Windows keeps the
# machine's Run entries that the 64-bit Explorer starts (wixl marks no component 64-bit). Each
# machine-wide package also reads what the other platform's keeps in the other view (2: the
# 32-bit view, 18: the 64-bit one), so that an upgrade across platforms finds its folder and
# autostart.
if [ "$scope/$arch" = machine/x64 ]; then
  scope_fix+=(-q "UPDATE Component SET Attributes=256 WHERE Component='Program'"
              -q "UPDATE Component SET Attributes=260 WHERE Component='Autostart'"
              -q "UPDATE Component SET Attributes=260 WHERE Component='StartMenuShortcut'"
              -q "UPDATE RegLocator SET Type=18 WHERE Signature_='InstalledFolder'"
              -q "UPDATE RegLocator SET Type=18 WHERE Signature_='MachineRunValue'"
              -q "UPDATE RegLocator SET Type=2 WHERE Signature_='EarlierFolder'"
              -q "UPDATE RegLocator SET Type=2 WHERE Signature_='EarlierRunValue'")
elif [ "$scope/$arch" = machine/x86 ]; then
  scope_fix+=(-q "UPDATE RegLocator SET Type=18 WHERE Signature_='EarlierFolder'"
              -q "UPDATE RegLocator SET Type=18 WHERE Signature_='EarlierRunValue'")
fi
for table in InstallExecuteSequence InstallUISequence; do
  exit_actions+=(-q "INSERT INTO $table (\`Action\`, \`Sequence\`) VALUES ('RestartAfterFailure', -3)"
                 -q "INSERT INTO $table (\`Action\`, \`Sequence\`) VALUES ('RestartAfterCancel', -2)")
done
msibuild "$out" "${helper_actions[@]}" "${exit_actions[@]}" -q "DELETE FROM Upgrade WHERE ActionProperty='WIX_UPGRADE_DETECTED'" \
  -q "INSERT INTO Upgrade (\`UpgradeCode\`, \`VersionMin\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('{$upgrade}', '0.0.0', '$version', 769, 'WIX_UPGRADE_DETECTED')" \
  "${scope_fix[@]}"
python3 "$HERE/Release.py" stamp "$out" "$package" "$epoch"
