#!/usr/bin/env bash
# Builds the Debian package merivand_VERSION_ARCH.deb in build-package/
# (a release build without the tests), checks it with lintian (no errors
# and no warnings allowed) and prints its path.  Install it with:
# sudo apt install ./build-package/merivand_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh dpkg-dev file lintian
BUILD_TARGET=all bash scripts/build.sh build-package -DCMAKE_BUILD_TYPE=Release -DMERIVAND_TESTS=OFF
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls -1 "$PWD"/build-package/merivand_*.deb)
lintian --fail-on error,warning -- "$deb" >&2

# Every "bash X.sh" of the settings file that the package makes for a user
# is a script of the package.
root=$(mktemp -d)
trap 'rm -rf -- "$root"' EXIT
dpkg-deb -x "$deb" "$root"
mkdir "$root/home"
HOME=$root/home XDG_DATA_HOME= bash "$root/usr/libexec/merivand/settings-file.sh" "$root/home/merivand.INI" \
  "$root/usr/share/merivand/merivand.INI"
grep -o 'bash [^ ]*\.sh' "$root/home/merivand.INI" | sort -u | while read -r _ script; do
  if [[ $script != "$root"/usr/* || ! -x $script ]]; then
    echo "the settings file names $script, which the package does not hold" >&2
    exit 1
  fi
done
echo "$deb"
