#!/usr/bin/env bash
# Kestro's two set-up commands for a fresh Debian 12 machine:
#   ./build.sh run  [program arguments]   build the simulator and its default data, then fly
#   ./build.sh test                       build and run every test, plain and under sanitizers,
#                                         then every file loader under the fuzzer for a minute
#   ./build.sh packages run|test          print the Debian packages either command installs
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
[ $# -gt 0 ] && shift

# Everything the build reads from the system comes from these packages (or what they depend
# on); the test system_files_packaged checks it against the files the build actually opened.
run_packages=(build-essential cmake ninja-build pkg-config libsdl2-dev zlib1g-dev
              libfreetype-dev fonts-dejavu-core fonts-dejavu-extra espeak-ng)
test_packages=("${run_packages[@]}" googletest libgtest-dev libgmock-dev libbenchmark-dev
               xvfb xdotool x11-apps x11-utils openbox imagemagick python3 python3-pil
               python3-geographiclib ffmpeg)
# The fuzz stage of the tests: clang and its libFuzzer and sanitizer runtimes.
fuzz_packages=(clang libclang-rt-dev)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=${KESTRO_JOBS:-$(nproc)}
# CI treats warnings as errors; say so on every configure so a cached choice never lingers.
werror=OFF
[ -n "${CI:-}" ] && werror=ON

configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DKESTRO_WERROR="$werror" "$@"
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  packages)
    case "${1:-}" in
      run) printf '%s\n' "${run_packages[@]}" ;;
      test) printf '%s\n' "${test_packages[@]}" "${fuzz_packages[@]}" ;;
      *) echo "usage: $0 packages run|test" >&2; exit 2 ;;
    esac
    ;;
  run)
    install_missing "${run_packages[@]}"
    configure_and_build build -DCMAKE_BUILD_TYPE=Release -DKESTRO_TESTS=OFF -DKESTRO_BENCH=OFF
    cd build/data && exec ./kestro "$@"
    ;;
  test)
    install_missing "${test_packages[@]}" "${fuzz_packages[@]}"
    configure_and_build build -DCMAKE_BUILD_TYPE=Release -DKESTRO_TESTS=ON
    ctest --test-dir build -j "$jobs" --output-on-failure
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTRO_TESTS=ON -DKESTRO_BENCH=OFF \
      -DKESTRO_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
    ctest --test-dir build-asan -j "$jobs" --output-on-failure
    # Every file loader under libFuzzer for a minute, so the fuzz build and its targets stay sound.
    configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=Release -DKESTRO_TESTS=OFF -DKESTRO_BENCH=OFF \
      -DKESTRO_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    fuzz/run-fuzzers.sh build-fuzz "${KESTRO_FUZZ_SECONDS:-60}"
    ;;
  *)
    echo "usage: $0 run [arguments] | test | packages run|test" >&2
    exit 2
    ;;
esac
