#!/usr/bin/env bash
# Installs what the build and the Wine test bed need on a Debian 12 machine; does nothing when
# everything is there already.
set -euo pipefail

pkgs=(cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
      googletest wine wine64 wine32:i386 wine32-preloader:i386 xvfb xdotool x11-apps imagemagick
      python3 python3-yaml wixl msitools
      # Chinese and Japanese glyphs for the test display, which Wine's font fallback finds.
      fonts-wqy-microhei)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Some kernels (virtual machines among them) are built without 32-bit program support; Wine's
# 32-bit loader then runs through qemu's user-mode emulator, registered with the kernel below.
runs_32bit_natively() { [ ! -x /usr/lib/wine/wine ] || /usr/lib/wine/wine --version >/dev/null 2>&1; }

as_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: $* needs root; run it as root once" >&2
    exit 1
  fi
}

missing=()
for p in "${pkgs[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  as_root "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! runs_32bit_natively; then
  installed qemu-user-static || { as_root "installing qemu-user-static"; apt-get install -y -qq qemu-user-static >/dev/null; }
  binfmt=/proc/sys/fs/binfmt_misc
  if [ ! -e "$binfmt/qemu-i386" ]; then
    as_root "registering the i386 emulator"
    [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
    # The 'F' flag opens the emulator now, so it also works inside other mount namespaces.
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      > "$binfmt/register"
  fi
  runs_32bit_natively || { echo "install-deps: 32-bit Wine still cannot start" >&2; exit 1; }
fi
