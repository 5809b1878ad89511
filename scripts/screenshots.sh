#!/usr/bin/env bash
# Takes the screenshots of the main window, the About box, the result list
# of a search and the viewer, then the one window and the viewer with
# [View] Desktop on, that window over files in three encodings and the plan
# of a replace there, on a private X server (Xvfb) and writes them to
# docs/screenshots/.  Needs xvfb, xdotool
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
mkdir -p "$work/work"
sjis() { iconv -f UTF-8 -t CP932; }
printf 'テスト\r\n' | sjis > "$work/資料/メモ.TXT"
printf '定例会議 議事録\r\n\r\n1. 前回の課題\r\n   ERROR 表示の文言を見直す (済)\r\n2. 今回の決定事項\r\n   ログの ERROR 行を毎朝確認する\r\n   次回は金曜日\r\n' \
  | sjis > "$work/資料/会議.TXT"
printf '/* 処理の結果 */\r\n#define\tRESULT_OK\t\t0\r\n#define\tRESULT_ERROR\t\t1\t/* ERROR */\r\n#define\tRESULT_ERROR_TIMEOUT\t2\t/* ERROR: 時間切れ */\r\n' \
  | sjis > "$work/資料/sources/result.h"
printf '夜間処理ログ\r\n02:00 開始\r\n02:14 ERROR 接続がタイムアウトしました\r\n02:15 再試行\r\n02:16 完了\r\n' \
  | sjis > "$work/資料/処理.LOG"
cp "$program" "$work/merivand"
printf '[Default]\r\nDefaultDir=%s\r\n[Install]\r\nInstallDir=%s/\r\n[UseFile]\r\nDataFile=DATA.TXT\r\nJointFile=JOINT.TXT\r\nPointerFile=POINTER.TXT\r\n' \
  "$work/資料" "$work/work" | sjis > "$work/merivand.INI"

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

# Enter closes the About box.  Two steps back from Btn_Exec is ComboBox1:
# search for ERROR and take the result list.
xdotool windowfocus --sync "$about"
xdotool key Return
sleep 0.3
xdotool windowfocus --sync "$main"
xdotool key --delay 50 shift+Tab shift+Tab E R R O R Tab Tab space
results=$(window "検索文字列リスト")
[ -n "$results" ] || { echo "the result list did not appear" >&2; exit 1; }
sleep 0.5
import -window "$results" "$out/result-list.png"

# Btn_Edit has the focus: the first hit opens in the viewer, titled with
# its path.
xdotool windowfocus --sync "$results"
xdotool key space
viewer=$(window ".*/会議\\.TXT")
[ -n "$viewer" ] || { echo "the viewer did not appear" >&2; exit 1; }
sleep 0.5
import -window "$viewer" "$out/viewer.png"

# The same search with [View] Desktop on (and the subfolders searched): the
# program starts anew on its own settings file, in its one window, the
# search box taking the keys; Return searches.
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
printf '[Default]\r\nDefaultDir=%s\r\n[Install]\r\nInstallDir=%s/\r\n[UseFile]\r\nDataFile=DATA.TXT\r\nJointFile=JOINT.TXT\r\nPointerFile=POINTER.TXT\r\n[Search]\r\nAnyLineEnd=1\r\nSubfolders=1\r\n[View]\r\nDesktop=1\r\n' \
  "$work/資料" "$work/work" | sjis > "$work/desktop.INI"
XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb \
  "$work/merivand" --settings "$work/desktop.INI" &
app_pid=$!
desktop=$(window "Merivand 検索")
[ -n "$desktop" ] || { echo "the desktop window did not appear" >&2; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$desktop"
xdotool key --delay 50 E R R O R Return
sleep 1.5 # the hits, the first one previewed
import -window "$desktop" "$out/desktop-window.png"

# The fourth hit, in a header, opened with Return from the hits: the viewer
# with its line numbers, the hit in the middle and ERROR marked.
xdotool key --delay 50 alt+i Down Down Down Return
viewer=$(window ".*/result\\.h")
[ -n "$viewer" ] || { echo "the viewer did not appear with Desktop on" >&2; exit 1; }
sleep 0.5
import -window "$viewer" "$out/viewer-desktop.png"

# A Japanese search over files in three encodings (UTF-8 settings, each
# file read in its own encoding); the string comes back as the last one
# searched, kept in the state folder.
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
mkdir -p "$work/三つの符号化"
printf '議事録 (UTF-8)\n次回の議事録は金曜日\n' > "$work/三つの符号化/utf8.txt"
printf '議事録 (Shift JIS)\r\n' | iconv -f UTF-8 -t CP932 > "$work/三つの符号化/sjis.txt"
printf '議事録 (EUC-JP)\n古い議事録の控え\n' | iconv -f UTF-8 -t EUC-JP > "$work/三つの符号化/euc.txt"
printf '[Default]\r\nDefaultDir=%s\r\nCodePage=65001\r\n[Install]\r\nInstallDir=%s/\r\n[UseFile]\r\nDataFile=DATA.TXT\r\nJointFile=JOINT.TXT\r\nPointerFile=POINTER.TXT\r\n[Search]\r\nAnyLineEnd=1\r\nWholeLine=1\r\nWholeCharacters=1\r\nDetectEncoding=1\r\n[View]\r\nDesktop=1\r\n' \
  "$work/三つの符号化" "$work/work" > "$work/encodings.INI"
mkdir -p "$work/state/merivand"
printf 'search=議事録\ncase=0\n' > "$work/state/merivand/window"
printf '会議録\n' > "$work/state/merivand/replace-history"
chmod 600 "$work/state/merivand/window" "$work/state/merivand/replace-history"
XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb \
  "$work/merivand" --settings "$work/encodings.INI" &
app_pid=$!
desktop=$(window "Merivand 検索")
[ -n "$desktop" ] || { echo "the desktop window did not appear in UTF-8" >&2; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$desktop"
xdotool key Return
sleep 1.5
import -window "$desktop" "$out/desktop-encodings.png"

# The plan of replacing it with the text kept in the replace box's
# history: a click into the box, Down for the text, a click on 置換 (the
# window opens 1000 pixels wide, the replace row 66 pixels down).
xdotool mousemove --window "$desktop" 500 66 click 1
xdotool key Down
xdotool mousemove --window "$desktop" 950 66 click 1
plan=$(window "置換の確認")
[ -n "$plan" ] || { echo "the replace plan did not appear" >&2; exit 1; }
sleep 1
import -window "$plan" "$out/replace-plan.png"
xdotool windowfocus --sync "$plan"
xdotool key Escape
echo "wrote $out/main-window.png $out/about-box.png $out/result-list.png $out/viewer.png" \
  "$out/desktop-window.png $out/viewer-desktop.png $out/desktop-encodings.png $out/replace-plan.png"
