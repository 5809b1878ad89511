#!/usr/bin/env bash
# Builds Merivand and starts it.  A settings file is put beside the built
# program when none is there (scripts/settings-file.sh); an existing one is
# kept as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_TARGET=merivand bash scripts/build.sh build
bash scripts/settings-file.sh build/merivand.INI
exec ./build/merivand
