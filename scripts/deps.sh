#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# Only what is missing is installed; `apt-get update` runs once, and only when needed.
#
#   bash scripts/deps.sh            what the build, the game and the tests need
#   bash scripts/deps.sh fixtures   also the tools that remake checked-in test
#                                   fixtures and demo sounds (tests/data/**/make_fixtures.sh,
#                                   content/tools/make_sounds.py) and that drive the game by
#                                   hand under Xvfb (xdotool), profile it (valgrind) or
#                                   soak the tests beside busy cores (stress-ng, for
#                                   scripts/soak.sh --hog); nothing else needs them
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld
  clang libclang-rt-14-dev
  libxml2-dev libzip-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libfreetype-dev libbox2d-dev libcurl4-openssl-dev libcurlpp-dev ca-certificates
  libutfcpp-dev libboost-dev nlohmann-json3-dev
  libsdl2-dev libx11-dev libgl-dev libegl-dev libgl1-mesa-dri mesa-utils
  fonts-dejavu-core xdg-utils
  # xfonts-base: the core fonts SDL's own message box draws with on X.
  xvfb xauth x11-utils xdotool xfonts-base
  # openbox: a window manager for the checks of the window's frame, placement and fullscreen.
  openbox
  # x11-apps: xwd, with which a process check sees that the game drew.
  x11-apps
  # libqrencode-dev: the QR code that the content tools draw; zbar-tools: zbarimg reads it back.
  libqrencode-dev zbar-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  libmpg123-dev libxmp-dev libssl-dev
  # python3: checks that damage a copy of the package or read a screen's pixels.
  python3
)
if [ "${1:-}" = fixtures ]; then
  PACKAGES+=(imagemagick netpbm libjpeg-turbo-progs sox lame python3 xdotool valgrind stress-ng)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
