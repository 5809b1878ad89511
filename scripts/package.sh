#!/usr/bin/env bash
# Builds the Debian package merivand_VERSION_ARCH.deb in build-package/
# (a release build without the tests) and prints its path.  Install it
# with: sudo apt install ./build-package/merivand_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh dpkg-dev file
BUILD_TARGET=all bash scripts/build.sh build-package -DCMAKE_BUILD_TYPE=Release -DMERIVAND_TESTS=OFF
(cd build-package && cpack -G DEB >/dev/null)
ls -1 "$PWD"/build-package/merivand_*.deb
