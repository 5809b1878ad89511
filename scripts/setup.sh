#!/usr/bin/env bash
# Installs the Debian packages that building and testing Merivand needs,
# only those that are missing.  Runs apt-get through sudo when not root.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev googletest
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk fonts-symbola
  libxcb1-dev libonig-dev libgit2-dev libicu-dev zlib1g-dev ripgrep
  xvfb xauth xdotool xclip x11-utils openbox wmctrl desktop-file-utils
  vim vim-gtk3 vim-runtime emacs-gtk xterm
  strace man-db
  ibus ibus-mozc dbus-daemon
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
