#!/usr/bin/env bash
# Sets up, builds and starts Tessala (`./dev.sh play`), or sets up, builds and runs every test (`./dev.sh test`).
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages the build, the game and the tests need.
build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev libsdl2-mixer-dev
  libxrandr-dev libx11-dev fonts-comic-neue fonts-dejavu-core)
test_packages=(libgtest-dev clang-format git xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils procps clang libclang-rt-14-dev xserver-xorg-core xserver-xorg-video-dummy openbox
  dpkg-dev debhelper build-essential lintian man-db tzdata file desktop-file-utils appstream mutter xwayland weston qt6-wayland dbus at-spi2-core python3-pyatspi
  orca speech-dispatcher speech-dispatcher-espeak-ng libao4)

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
    cmake --build build -j "$jobs"
    exec ./build/tessala
    ;;
  test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    # The code is kept as the committed .clang-format lays it out.
    if git rev-parse --git-dir >/dev/null 2>&1; then
      git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror ||
        { echo "dev.sh: the code above is not laid out as .clang-format says (clang-format -i FILE)" >&2; exit 1; }
    fi
    # Every test runs against a build with AddressSanitizer and UndefinedBehaviorSanitizer.
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1"
    # The package test installs the .deb system-wide, so it only runs as root.
    deb_test=OFF
    [[ $(id -u) == 0 ]] && deb_test=ON
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSALA_TESTS=ON -DTESSALA_SANITIZE=ON -DTESSALA_WERROR=ON \
      -DTESSALA_DEB_TEST="$deb_test" >/dev/null
    cmake --build build-test -j "$jobs"
    ctest --test-dir build-test --output-on-failure -j "$jobs" 2>&1 | tee build-test/ctest.log
    # The score file reader under libFuzzer, for a bounded time.
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSALA_TESTS=ON -DTESSALA_FUZZ=ON >/dev/null
    cmake --build build-fuzz --target fuzz_scorefile -j "$jobs"
    rm -rf build-fuzz/scratch && mkdir -p build-fuzz/scratch
    fuzz_status=0
    ./build-fuzz/fuzz_scorefile -max_total_time="${TESSALA_FUZZ_SECONDS:-60}" -print_final_stats=1 \
      build-fuzz/scratch tests/fuzz/corpus >build-fuzz/fuzz.log 2>&1 || fuzz_status=$?
    grep -E "^(Done |stat::number_of_executed_units|SUMMARY|==[0-9]+==ERROR)" build-fuzz/fuzz.log || true
    if ((fuzz_status != 0)); then
      tail -n 40 build-fuzz/fuzz.log
      echo "dev.sh: the score file fuzzer found a fault" >&2
      exit 1
    fi
    # ctest counts a skipped test among those that did not fail: name them apart.
    total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' build-test/ctest.log | tail -n 1)
    skipped=$(grep -c ' (Skipped)$' build-test/ctest.log || true)
    echo "dev.sh: every test that ran passed, and the fuzzer found nothing"
    if ((skipped > 0)); then
      echo "dev.sh: skipped here:"
      sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/  \1/p' build-test/ctest.log
    fi
    echo "$((total + 1 - skipped)) passed, ${skipped} skipped, 0 failed"
    ;;
  *)
    echo "usage: ./dev.sh play | ./dev.sh test" >&2
    exit 2
    ;;
esac
