#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need. A ready machine installs
# nothing and prints nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n qt6-serialport-dev libqt6serialport6
  # Links that carry a program are compressed with zlib (the program and quorvel-cli).
  zlib1g-dev
  fonts-liberation2 fonts-dejavu-core
  poppler-utils
  # The real-display stage: an X server, a window manager, real key input and a look at the windows.
  python3 xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick
  # The accessibility stage: a session bus, the accessibility bus, and Debian's python reading it.
  dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0
  # The screen reader stage: Debian's own screen reader, whose debug output says what it speaks.
  orca
  # The package stage: the .deb's dependencies, its checks, and a look at the installed program's writes.
  dpkg-dev lintian desktop-file-utils strace
  # The page (web/): the core compiled to WebAssembly, and the browser its tests drive. Node.js and npm
  # are the machine's own; the page's npm packages come from web/package-lock.json.
  emscripten chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
