#!/usr/bin/env bash
# Sets up, builds and starts Tessala (`./dev.sh play`), or sets up, builds and runs every test (`./dev.sh test`).
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages the build, the game and the tests need.
build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev libsdl2-mixer-dev
  libxrandr-dev libx11-dev fonts-comic-neue fonts-dejavu-core)
test_packages=(libgtest-dev xvfb xauth xdotool imagemagick clang libclang-rt-14-dev)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "dev.sh: installing ${missing[*]}"
  local sudo=()
  if [[ $(id -u) != 0 ]]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
      sudo=(sudo)
    else
      echo "dev.sh: these Debian packages are missing: ${missing[*]}" >&2
      echo "dev.sh: install them as root (sudo apt-get install ${missing[*]}) and run me again." >&2
      exit 1
    fi
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
  play)
    install_missing "${build_packages[@]}"
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALA_TESTS=OFF >/dev/null
    cmake --build build --target tessala -j "$jobs"
    exec ./build/tessala
    ;;
  test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSALA_TESTS=ON >/dev/null
    cmake --build build-test -j "$jobs"
    ctest --test-dir build-test --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: ./dev.sh play | ./dev.sh test" >&2
    exit 2
    ;;
esac
