#!/usr/bin/env bash
# Creates the folder that an editor profile's EditorDir names: a per-user
# directory that holds the macro file and a link to the editor program.
#
#   bash scripts/editor-dir.sh NAME PROGRAM
#
# makes ${XDG_DATA_HOME:-~/.local/share}/merivand/editors/NAME/ with a link
# named like PROGRAM to the program found in PATH (or to PROGRAM itself
# when it is a path), and prints the EditorDir and EditorPGM lines for the
# profile.  An existing link of that name is replaced.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 NAME PROGRAM" >&2
  exit 2
fi
name=$1
program=$2
case $name in
  */*|.|..|'') echo "$0: NAME must be a plain folder name" >&2; exit 2 ;;
esac

if [[ $program == */* ]]; then
  target=$(realpath -- "$program")
else
  target=$(command -v -- "$program" || true)
fi
if [ -z "$target" ] || [ ! -x "$target" ]; then
  echo "$0: no program $program" >&2
  exit 1
fi

dir=${XDG_DATA_HOME:-$HOME/.local/share}/merivand/editors/$name
link=$(basename -- "$program")
# Every folder made here is the user's alone, whatever the umask: another
# user who may change one could have the link lead to a program of theirs.
(umask 077 && mkdir -p -- "$dir")
ln -sfn -- "$target" "$dir/$link"
echo "EditorDir=$dir/"
echo "EditorPGM=$link"
