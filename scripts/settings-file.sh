#!/usr/bin/env bash
# Puts a working settings file at the path given (the built program's
# merivand.INI, or the installed launcher's per-user file) unless one is
# there already; an existing file is never touched.  The file is the
# example (examples/merivand.INI, or the EXAMPLE given) with /home/you
# replaced by the user's home, and the work files in a per-user folder,
# ${XDG_DATA_HOME:-~/.local/share}/merivand/, which is created.  The
# external editor stays off (EditorUse=0).  The [Search] rules for text
# made on Linux are all turned on (LF line ends, whole lines, whole
# characters, subfolders): what a person on Linux expects.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 SETTINGS-FILE [EXAMPLE]" >&2
  exit 2
fi
dest=$1
[ -e "$dest" ] && exit 0

example=${2:-$(cd "$(dirname "$0")/.." && pwd)/examples/merivand.INI}
data=${XDG_DATA_HOME:-$HOME/.local/share}/merivand
mkdir -p -- "$data"

# Escapes a text for the replacement side of a sed s|||.
replacement() { printf '%s' "$1" | sed 's/[|&\\]/\\&/g'; }

tmp=$(mktemp "$dest.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT
# Comment lines (";") keep their text.
sed -e "/^;/!s|/home/you/.local/share/merivand|$(replacement "$data")|g" \
    -e "/^;/!s|/home/you|$(replacement "$HOME")|g" \
    -e 's|^EditorUse=.*|EditorUse=0|' \
    -e 's/^\(AnyLineEnd\|WholeLine\|WholeCharacters\|Subfolders\)=.*/\1=1/' \
    "$example" > "$tmp"
chmod 644 -- "$tmp"
# Links rather than renames, so that a file that appeared meanwhile stays.
ln -- "$tmp" "$dest" 2>/dev/null || true
