#!/usr/bin/env bash
# Configures and builds Merivand in build/ (or the directory given as $1,
# with further CMake options after it).  BUILD_TARGET=name builds only that
# target (and what it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
