#!/usr/bin/env bash
# Puts a working settings file at the path given (the built program's
# merivand.INI, or the installed launcher's per-user file) unless one is
# there already; an existing file is never touched.  The file is the
# example (examples/merivand.INI, or the EXAMPLE given) with /home/you
# replaced by the user's home, and the work files in a per-user folder,
# ${XDG_DATA_HOME:-~/.local/share}/merivand/, which is created for the
# user alone (0700).  The file turns CodePage=65001 on (UTF-8, with a
# comment saying what that changes), so the paths are written as they
# are.  A relative XDG_DATA_HOME is ignored, as the XDG base-directory
# rules say.  A home that a settings line cannot hold (a control
# character, a CR or LF among them, or not an absolute path) is refused
# with a message.  The external editor stays off (EditorUse=0).  The
# [Search] rules for text made on Linux are all turned on (LF line ends,
# whole lines, whole characters, subfolders, each file in its own
# encoding, binary files passed over), and so is [View] Desktop: what a
# person on Linux expects.  The comments name the editor-profile script
# by its full path.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 SETTINGS-FILE [EXAMPLE]" >&2
  exit 2
fi
dest=$1
[ -e "$dest" ] && exit 0

example=${2:-$(cd "$(dirname "$0")/.." && pwd)/examples/merivand.INI}

# The file is bytes, so sed takes it byte by byte.
export LC_ALL=C

# Whether a path can stand in a settings line: absolute, and without a
# control character (a CR or LF would end the line).
is_settings_path() {
  case $1 in
    /*) ;;
    *) return 1 ;;
  esac
  [[ $1 != *[[:cntrl:]]* ]]
}

home=${HOME:-}
if ! is_settings_path "$home"; then
  echo "HOME must be an absolute path without control characters" >&2
  exit 1
fi
data_home=${XDG_DATA_HOME:-}
is_settings_path "$data_home" || data_home=$home/.local/share
data=$data_home/merivand
# Every folder made here is the user's alone whatever the umask (mkdir
# -p -m would set the mode of the last one only).
[ -d "$data" ] || (umask 077 && mkdir -p -- "$data")

# Escapes a text for the replacement side of a sed s|||.
replacement() { printf '%s' "$1" | sed 's/[|&\\]/\\&/g'; }

# The user's file is UTF-8 (CodePage=65001): every path and every search
# string has a form there, "¥" and "\" stay two characters, and the
# windows draw "\" as a backslash.  The example's commented line becomes
# the key, with the comment above it saying what it changes.
comment=(
  '; On in this file: the search string, the hit lines that the work'
  '; files hold, the file names and this file are UTF-8, so every character'
  '; can be searched for ("¥" and "\" are two characters) and the windows'
  '; draw "\" as a backslash.  Shift JIS and EUC-JP files are still found'
  '; ([Search] DetectEncoding).  A ";" before the line brings Shift JIS back.'
)
lines=
for line in "${comment[@]}"; do
  lines+="$(replacement "$line")\n"
done

# The comments tell how to make an editor profile's folder with
# "bash scripts/editor-dir.sh"; they name the script by its full path, the
# one shipped beside the example (the installed tree) or else the one
# beside this script (the source tree), so that the command runs from
# anywhere.
editor_script=$(cd -- "$(dirname -- "$example")" && pwd)/editor-dir.sh
[ -f "$editor_script" ] || editor_script=$(cd -- "$(dirname -- "$0")" && pwd)/editor-dir.sh
printf -v editor_command 'bash %q' "$editor_script"

tmp=$(mktemp -- "$dest.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT
# Comment lines (";") keep their text.  The data folder's path goes in
# first as a mark (a control byte, which no path here holds), so that the
# home put in next is never itself taken for /home/you.
sed -e "/^;/!s|/home/you/.local/share/merivand|\x01|g" \
    -e "/^;/!s|/home/you|$(replacement "$home")|g" \
    -e "/^;/!s|\x01|$(replacement "$data")|g" \
    -e 's|^EditorUse=.*|EditorUse=0|' \
    -e 's/^\(AnyLineEnd\|WholeLine\|WholeCharacters\|Subfolders\|DetectEncoding\|SkipBinary\)=.*/\1=1/' \
    -e 's/^Desktop=.*/Desktop=1/' \
    -e "s|^;CodePage=65001\$|${lines}CodePage=65001|" \
    -e "/^;/s|bash scripts/editor-dir\.sh|$(replacement "$editor_command")|g" \
    "$example" > "$tmp"
chmod 644 -- "$tmp"
# Links rather than renames, so that a file that appeared meanwhile stays.
ln -- "$tmp" "$dest" 2>/dev/null || true
