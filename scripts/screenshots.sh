#!/usr/bin/env bash
# Takes the screenshots of the main window and of the About box on a private
# X server (Xvfb) and writes them to docs/screenshots/.  Needs xvfb, xdotool
# and imagemagick's import.  Usage: scripts/screenshots.sh [build directory]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/screenshots
program="$build/merivand"
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 1; }
mkdir -p "$out"
bash scripts/setup.sh imagemagick

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A small tree with Japanese names to show in the directory list.
mkdir -p "$work/資料/報告書" "$work/資料/議事録" "$work/資料/sources" "$work/runtime"
chmod 700 "$work/runtime"
printf 'テスト\r\n' > "$work/資料/メモ.TXT"
cp "$program" "$work/merivand"
printf '[Default]\r\nDefaultDir=%s\r\n' "$work/資料" | iconv -f UTF-8 -t CP932 > "$work/merivand.INI"

# Xvfb chooses a free display and writes its number to the descriptor given.
exec {fd}> >(cat > "$work/display")
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec {fd}>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$work/merivand" &
app_pid=$!

window() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1; }

main=$(window "検索ディレクトリ指定")
[ -n "$main" ] || { echo "the main window did not appear" >&2; exit 1; }
sleep 0.5 # let the first paint finish
import -window "$main" "$out/main-window.png"

# Help > Version: click the menu's title, then its first entry.
xdotool windowfocus --sync "$main"
xdotool mousemove --window "$main" 24 10 click 1
sleep 0.3
xdotool key Down Return
about=$(window "バージョン情報")
[ -n "$about" ] || { echo "the About box did not appear" >&2; exit 1; }
sleep 0.5
import -window "$about" "$out/about-box.png"

# Enter closes the About box; Tab to Btn_Exit and press it to end the program.
xdotool windowfocus --sync "$about"
xdotool key Return
sleep 0.3
xdotool windowfocus --sync "$main"
xdotool key --delay 50 Tab Tab Tab space
wait "$app_pid" || true
app_pid=
echo "wrote $out/main-window.png $out/about-box.png"
