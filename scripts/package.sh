#!/usr/bin/env bash
# Builds the Debian package merivand_VERSION_ARCH.deb in build-package/
# (a release build without the tests), checks it with lintian (no errors
# allowed) and prints its path.  Install it with:
# sudo apt install ./build-package/merivand_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh dpkg-dev file lintian
BUILD_TARGET=all bash scripts/build.sh build-package -DCMAKE_BUILD_TYPE=Release -DMERIVAND_TESTS=OFF
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls -1 "$PWD"/build-package/merivand_*.deb)
lintian --fail-on error -- "$deb" >&2
echo "$deb"
