#!/usr/bin/env bash
# Installs what the build, the program and the tests need and is not there yet,
# then configures and builds into build/ (or build-asan/ with --sanitize, build-tsan/
# with --tsan, or the fuzz targets alone with clang into build-fuzz/ with --fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ pkg-config ninja-build
  qt6-base-dev qt6-svg-dev libgl-dev
  libfluidsynth-dev fluidsynth fluid-soundfont-gm timgm6mb-soundfont
  fonts-ipafont-gothic fonts-ipafont-mincho
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils
  pulseaudio pulseaudio-utils
  dbus playerctl desktop-file-utils
  openbox qt6-translations-l10n at-spi2-core python3-pyatspi
  dpkg-dev lintian appstream man-db bsdextrautils gtk-update-icon-cache
  weston xwayland qt6-wayland
  libasound2-dev libjack-jackd2-dev jackd2 libebur128-dev libpulse-dev
  planetblupi-music-midi
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=build
flags=()
case "${1:-}" in
  --sanitize)
    build=build-asan
    flags=(-DLYRAN95_SANITIZE=ON -DLYRAN95_BENCH=OFF)
    ;;
  --tsan)
    build=build-tsan
    flags=(-DLYRAN95_TSAN=ON -DLYRAN95_BENCH=OFF)
    ;;
  --fuzz)
    build=build-fuzz
    flags=(-DLYRAN95_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++)
    ;;
esac
cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
