# Shared by the run and test commands: the build of both executables, the headless display,
# and the Wine prefix under the build folder. Source it; it expects ROOT to be the repository.
BUILD=${BUILD:-$ROOT/build}
WINE64=/usr/lib/wine/wine64
export WINEPREFIX=$BUILD/wine
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or Gecko installers: nothing here needs them and they cannot be downloaded.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Builds every target of both, or only the targets named.
build_all() {
  local arch triple
  for arch in x64 x86; do
    case $arch in x64) triple=x86_64-w64-mingw32 ;; x86) triple=i686-w64-mingw32 ;; esac
    if [ ! -f "$BUILD/$arch/build.ninja" ]; then
      cmake -S "$ROOT" -B "$BUILD/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$triple.cmake" >/dev/null
    fi
    cmake --build "$BUILD/$arch" -j 2 ${1:+--target "$@"}
  done
  # One CTest tree over both builds, so resource locks hold across them.
  printf 'subdirs("x64" "x86")\n' > "$BUILD/CTestTestfile.cmake"
}

XVFB_PID=
start_headless_display() {
  local n=90
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  Xvfb :$n -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$n
  local i
  for i in $(seq 1 100); do
    [ -e /tmp/.X11-unix/X$n ] && return 0
    kill -0 $XVFB_PID 2>/dev/null || break
    sleep 0.1
  done
  echo "the headless display :$n did not start" >&2
  return 1
}

# Creates the prefix once (about half a minute), reporting Windows 10; settings that change
# later are applied to an existing prefix when PREFIX_SETTINGS moves on.
PREFIX_SETTINGS=2
ensure_prefix() {
  local stamp=$WINEPREFIX/.solvane-ready
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$PREFIX_SETTINGS" ] && return 0
  if [ ! -f "$stamp" ]; then
    echo "Preparing the Wine prefix in $WINEPREFIX ..."
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    timeout 600 $WINE64 wineboot -i >/dev/null 2>&1
  fi
  timeout 120 $WINE64 reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
  # No window manager runs on the headless display: without this, Wine waits two seconds for one
  # whenever a window is hidden.
  timeout 120 $WINE64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  echo "$PREFIX_SETTINGS" > "$stamp"
}

# One warm wineserver for the rest of the run.
start_wineserver() {
  wineserver -p
  # Starts Wine's own services now, so that they do not hold the first test's output open.
  timeout 120 $WINE64 cmd /c exit >/dev/null 2>&1 </dev/null
}

# Builds both executables, then the headless display and the warm Wine prefix of a test or
# measuring run, taken down again when the script ends.
build_and_start_headless_wine() {
  build_all
  start_headless_display
  trap stop_wine_and_display EXIT
  ensure_prefix
  start_wineserver
}

stop_wine_and_display() {
  wineserver -k 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

# The run command keeps its own prefix beside the tests' one, so a running program never meets
# the tests' single-instance checks: hard links to the prepared prefix, with real copies of the
# registry files, which are the only files Wine rewrites. It gets a desktop with a taskbar, so
# the tray icon has somewhere to live.
use_run_prefix() {
  local run=$BUILD/wine-run f
  if [ ! -f "$run/.solvane-ready" ]; then
    rm -rf "$run"
    cp -al "$WINEPREFIX" "$run"
    for f in system.reg user.reg userdef.reg .update-timestamp .solvane-ready; do
      [ -e "$run/$f" ] && { rm -f "$run/$f"; cp -p "$WINEPREFIX/$f" "$run/$f"; }
    done
    WINEPREFIX=$run $WINE64 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
    WINEPREFIX=$run $WINE64 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1280x800 /f >/dev/null 2>&1
    WINEPREFIX=$run wineserver -w
  fi
  [ -f "$run/.solvane-colours" ] || { use_windows_colours "$run" && touch "$run/.solvane-colours"; }
  export WINEPREFIX=$run
}

# Windows 10's default colour scheme in place of Wine's, whose hyperlink (224 224 224) and grey
# text (166 166 166) nearly vanish on a light flyout: pictures meant to show what a Windows user
# sees are taken with these. Programs read them when they start.
use_windows_colours() {
  local reg
  reg=$(mktemp --suffix=.reg)
  {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Colors]\n'
    local entry
    for entry in "ActiveBorder=180 180 180" "ActiveTitle=153 180 209" "AppWorkSpace=171 171 171" "Background=0 0 0" \
      "ButtonAlternateFace=0 0 0" "ButtonDkShadow=105 105 105" "ButtonFace=240 240 240" "ButtonHilight=255 255 255" \
      "ButtonLight=227 227 227" "ButtonShadow=160 160 160" "ButtonText=0 0 0" "GradientActiveTitle=185 209 234" \
      "GradientInactiveTitle=215 228 242" "GrayText=109 109 109" "Hilight=0 120 215" "HilightText=255 255 255" \
      "HotTrackingColor=0 102 204" "InactiveBorder=244 247 252" "InactiveTitle=191 205 219" "InactiveTitleText=0 0 0" \
      "InfoText=0 0 0" "InfoWindow=255 255 225" "Menu=240 240 240" "MenuBar=240 240 240" "MenuHilight=0 120 215" \
      "MenuText=0 0 0" "Scrollbar=200 200 200" "TitleText=0 0 0" "Window=255 255 255" "WindowFrame=100 100 100" \
      "WindowText=0 0 0"; do
      printf '"%s"="%s"\n' "${entry%%=*}" "${entry#*=}"
    done
  } > "$reg"
  WINEPREFIX=$1 $WINE64 regedit /S "$(WINEPREFIX=$1 $WINE64 winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1
  local rc=$?
  WINEPREFIX=$1 wineserver -w
  rm -f "$reg"
  return $rc
}

# The release in build/dist from the built executables: the Windows Installer packages for one
# user and for the whole machine, both platforms each, the
# portable zip with its README.txt, the administrative templates (beside them and in the zip), SHA256SUMS over them, and the winget and Scoop manifests
# whose download addresses follow RELEASE_URL ({version} and {file} replaced; by default under
# the program's website). Every file carries the time the build took from the commit, so two
# builds of one commit give the same bytes.
package_dist() {
  local version date epoch dist stage website template
  version=$(cat "$BUILD/x64/generated/version.txt")
  date=$BUILD/x64/generated/source-date.txt
  epoch=$(cat "$date")
  dist=$BUILD/dist
  website=$(python3 "$ROOT/packaging/Release.py" website)
  rm -rf "$dist"
  mkdir -p "$dist"
  bash "$ROOT/packaging/msi.sh" x64 "$version" "$BUILD/x64/Solvane64.exe" "$BUILD/x64/SolvaneSetup.exe" "$date" "$dist/Solvane-$version-x64.msi"
  bash "$ROOT/packaging/msi.sh" x86 "$version" "$BUILD/x86/Solvane32.exe" "$BUILD/x86/SolvaneSetup.exe" "$date" "$dist/Solvane-$version-x86.msi"
  bash "$ROOT/packaging/msi.sh" x64 "$version" "$BUILD/x64/Solvane64.exe" "$BUILD/x64/SolvaneSetup.exe" "$date" "$dist/Solvane-$version-x64-machine.msi" machine
  bash "$ROOT/packaging/msi.sh" x86 "$version" "$BUILD/x86/Solvane32.exe" "$BUILD/x86/SolvaneSetup.exe" "$date" "$dist/Solvane-$version-x86-machine.msi" machine
  stage=$(mktemp -d)
  sed -e "s|@VERSION@|$version|" -e "s|@WEBSITE@|$website|" "$ROOT/packaging/README.txt" | sed 's/$/\r/' > "$stage/README.txt"
  # The administrative templates, laid out as Windows' policy definitions folder holds them.
  cp -r "$ROOT/packaging/policies" "$dist/PolicyDefinitions"
  local templates
  templates=$(cd "$dist" && find PolicyDefinitions -type f | LC_ALL=C sort)
  python3 "$ROOT/packaging/Release.py" zip "$dist/Solvane-$version-portable.zip" "$epoch" \
    "$BUILD/x64/Solvane64.exe" "$BUILD/x86/Solvane32.exe" "$stage/README.txt" \
    $(for t in $templates; do printf '%s=%s ' "$t" "$dist/$t"; done)
  rm -rf "$stage"
  # shellcheck disable=SC2086
  (cd "$dist" && sha256sum "Solvane-$version-x64.msi" "Solvane-$version-x86.msi" "Solvane-$version-x64-machine.msi" \
    "Solvane-$version-x86-machine.msi" "Solvane-$version-portable.zip" $templates > SHA256SUMS)
  template=${RELEASE_URL:-}
  [ -n "$template" ] || template="${website}download/{version}/{file}"
  python3 "$ROOT/packaging/Manifests.py" "$dist" "$version" "$template"
}
