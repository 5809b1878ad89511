#!/usr/bin/env bash
# Builds Merivand and runs every test; then builds it again with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs the
# whole suite once more there (MERIVAND_SANITIZED_TESTS=0 leaves that out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")

if [ "${MERIVAND_SANITIZED_TESTS:-1}" != 0 ]; then
  bash scripts/build.sh build-asan -DMERIVAND_SANITIZE=ON
  # Leaks stay reported for the program's own code; the suppressions cover
  # only what the system's libraries keep for the life of a process.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-asan && ctest --output-on-failure -j "$(nproc)")
fi
