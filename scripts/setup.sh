#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run, test, benchmark and fuzz.
# Quick and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config clang-14 libclang-rt-14-dev clang-format
  # windows
  qt6-base-dev qt6-qpa-plugins libgl-dev
  # video
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav libyuv-dev
  # joystick
  libsdl2-dev
  # tests, benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  gstreamer1.0-x dbus-daemon xvfb xauth xdotool x11-apps imagemagick fonts-liberation2 fonts-dejavu-core iproute2 util-linux procps locales
  # packaging
  dpkg-dev appstream desktop-file-utils lintian help2man
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
