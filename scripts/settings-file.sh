#!/usr/bin/env bash
# Puts a working settings file at the path given (the built program's
# merivand.INI, or the installed launcher's per-user file) unless one is
# there already; an existing file is never touched.  The file is the
# example (examples/merivand.INI, or the EXAMPLE given) with /home/you
# replaced by the user's home, and the work files in a per-user folder,
# ${XDG_DATA_HOME:-~/.local/share}/merivand/, which is created; the paths
# are written in Shift JIS, or, for a path without a Shift JIS form, as
# they are with CodePage=65001 on.  The
# external editor stays off (EditorUse=0).  The [Search] rules for text
# made on Linux are all turned on (LF line ends, whole lines, whole
# characters, subfolders), and so is [View] Desktop: what a person on
# Linux expects.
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

# The file is bytes, so sed takes it byte by byte.
export LC_ALL=C

# Escapes a text for the replacement side of a sed s|||.
replacement() { printf '%s' "$1" | sed 's/[|&\\]/\\&/g'; }

# The program reads the file in its code page, Shift JIS, so the paths put
# into it are written in Shift JIS.  A path without a Shift JIS form (an
# accented letter, say) is kept as it is and the file is made UTF-8 with
# CodePage=65001, the one code page that holds every host path.
shift_jis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932 2>/dev/null; }
code_page=()
if ! home_bytes=$(shift_jis "$HOME") || ! data_bytes=$(shift_jis "$data"); then
  home_bytes=$HOME
  data_bytes=$data
  code_page=(-e 's|^;CodePage=65001$|CodePage=65001|')
fi

tmp=$(mktemp "$dest.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT
# Comment lines (";") keep their text.
sed -e "/^;/!s|/home/you/.local/share/merivand|$(replacement "$data_bytes")|g" \
    -e "/^;/!s|/home/you|$(replacement "$home_bytes")|g" \
    -e 's|^EditorUse=.*|EditorUse=0|' \
    -e 's/^\(AnyLineEnd\|WholeLine\|WholeCharacters\|Subfolders\)=.*/\1=1/' \
    -e 's/^Desktop=.*/Desktop=1/' \
    "${code_page[@]}" "$example" > "$tmp"
chmod 644 -- "$tmp"
# Links rather than renames, so that a file that appeared meanwhile stays.
ln -- "$tmp" "$dest" 2>/dev/null || true
