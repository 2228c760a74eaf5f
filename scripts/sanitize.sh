#!/usr/bin/env bash
# Builds the Qt-free libraries, the headless programs and their tests in build-asan/ with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs those tests. Any read or write
# outside a buffer, leak or undefined operation ends the test that caused it, so the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRAN_ASAN=ON \
    -DVELTRAN_BUILD_GUI=OFF -DVELTRAN_BUILD_BENCH=OFF >/dev/null
fi
cmake --build build-asan -j "$(nproc)"
cd build-asan
# A distinct exit status, so a test expecting the program to fail cannot mistake a finding for it.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:exitcode=86
export UBSAN_OPTIONS=print_stacktrace=1:exitcode=86
export LSAN_OPTIONS=suppressions=$(pwd)/../scripts/lsan.supp
ctest --output-on-failure -j "$(nproc)"
