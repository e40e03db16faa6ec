#!/usr/bin/env bash
# Walks the first road of a new library in the real application under a virtual X display and
# saves screenshots: fresh data folder, setup wizard in local mode, sign-in, dashboard,
# Collections, Add Item (a book with a title and one copy), "Save Item", the item listed, and the
# dashboard counting it. One run per variant: light, dark, and Arabic (light).
#
# Usage: scripts/road_screenshots.sh [VARIANT...]     (default: light dark ar)
#   OUT=folder      where the PNGs go (default: docs/screenshots/road)
#   KEEP=1          keep each variant's data folder and application log (path printed)
#   PEEK=1          also save the screen between steps (peek-*.png), to see where a run went astray
# Needs a built build/src/shelvora and xvfb, xdotool, x11-apps, imagemagick (scripts/setup.sh).
#
# There is no window manager, so the script places the main window itself and reaches some
# buttons by mouse at positions measured on the 1440x900 screen; Arabic mirrors them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
app=${SHELVORA_APP:-$here/build/src/shelvora}
out=${OUT:-$here/docs/screenshots/road}
variants=("$@"); [ ${#variants[@]} -gt 0 ] || variants=(light dark ar)
[ -x "$app" ] || { echo "build the application first: $app" >&2; exit 1; }
mkdir -p "$out"

screen_w=1440 screen_h=900
xvfb_pid="" app_pid="" work=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  app_pid="" xvfb_pid=""
}
trap cleanup EXIT

# --- X helpers -------------------------------------------------------------------------------------
rtl=0
key() { xdotool key --delay 80 "$@"; sleep 0.4; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.4; }
# Clicks at x,y of a window, measured in its left-to-right layout; mirrored for Arabic.
click_on() {  # window x y
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local x=$2; [ "$rtl" = 1 ] && x=$((WIDTH - $2))
  xdotool mousemove $((X + x)) $((Y + $3)) click 1; sleep 0.6
}
# Viewable top-level windows, topmost first: "id width height left top".
windows() {
  xwininfo -root -children | awk '/^ +0x/ {for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) print $1, $i}' |
    while read -r id geom; do
      xwininfo -id "$id" | grep -q 'IsViewable' || continue
      IFS='x+' read -r w h l t <<<"$geom"
      [ "$w" -gt 10 ] && echo "$id $w $h $l $t"
    done
}
top_window() { windows | sed -n 1p; }  # reads all: no broken pipe under pipefail
# Waits until the topmost window's title matches (the window title follows the screen).
wait_title() {  # regex [seconds]
  local until=$(( $(date +%s) + ${2:-20} ))
  while [ "$(date +%s)" -lt "$until" ]; do
    xdotool getwindowname "$(top_window | cut -d' ' -f1)" 2>/dev/null | grep -Eq "$1" && { sleep 0.8; return 0; }
    sleep 0.3
  done
  echo "timed out waiting for a window titled /$1/" >&2; return 1
}
# Waits for a new top-level window over the main one (a dialog).
wait_dialog() {  # main_id [seconds]
  local until=$(( $(date +%s) + ${2:-20} ))
  while [ "$(date +%s)" -lt "$until" ]; do
    [ "$(top_window | cut -d' ' -f1)" != "$1" ] && { sleep 1; return 0; }
    sleep 0.3
  done
  echo "timed out waiting for a dialog" >&2; return 1
}
# The screen as the user sees it. On Xvfb a capture of the root shows later dialogs black, so
# each window is captured by itself and laid over the root, bottom to top.
shot() {  # name
  local file="$out/catalogue-road-$1-$variant.png" tmp layers=() i=0
  tmp=$(mktemp -d)
  xwd -root -silent | convert xwd:- "png:$tmp/root.png"
  while read -r id w h l t; do
    xwd -id "$id" -silent | convert xwd:- "png:$tmp/$i.png" || continue
    layers=("$tmp/$i.png" -geometry "+$l+$t" -composite "${layers[@]}"); i=$((i + 1))
  done < <(windows)
  convert "$tmp/root.png" "${layers[@]}" "png:$file"
  rm -rf "$tmp"
  echo "$file"
}

peek() { [ "${PEEK:-}" = 1 ] && shot "peek-$1" >/dev/null || true; }

# --- One variant -----------------------------------------------------------------------------------
road() {
  local theme=light language=en
  case "$variant" in
    light) ;; dark) theme=dark ;; ar) language=ar ;;
    *) echo "unknown variant $variant (light, dark, ar)" >&2; return 1 ;;
  esac
  rtl=0
  work=$(mktemp -d /tmp/shelvora-road-XXXXXX)
  mkdir -p "$work"/{home,config,data,programdata,Backups}
  local n; for n in $(seq 90 120); do [ -e /tmp/.X$n-lock ] || break; done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 ${screen_w}x${screen_h}x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
  sleep 1
  # A fresh data folder, and a home and XDG folders of its own so no real configuration is read or written.
  HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/home \
    ProgramData=$work/programdata SHELVORA_DB_KEY=road-screenshots-test-key QT_QPA_PLATFORM=xcb \
    "$app" >"$work/app.log" 2>&1 & app_pid=$!
  wait_title 'Setup'
  local win dialog; win=$(top_window | cut -d' ' -f1)

  # Setup wizard: language, theme, mode (local is chosen already), administrator, library, settings, password.
  if [ "$language" = ar ]; then click_on "$win" 506 277; rtl=1; fi
  key Return
  sleep 1
  # The theme tiles sit lower under the taller Arabic heading.
  local tile_y; case "$language-$theme" in en-light) tile_y=222 ;; en-dark) tile_y=285 ;; ar-light) tile_y=277 ;; ar-dark) tile_y=353 ;; esac
  click_on "$win" 506 "$tile_y"
  peek theme
  key Return
  sleep 1.5
  shot 01-setup-local
  key Return
  sleep 1
  # Tab order: name, designation, dialing code (kept at its default), phone, email.
  key Tab; type_text "Rahim Uddin"; key Tab; type_text "Head Librarian"
  key Tab Tab; type_text "2025550143"; key Tab; type_text "rahim@city-lib.org"
  peek admin; sleep 0.8; key Return; sleep 1.5
  key Tab; type_text "City Library"; peek library; sleep 0.8; key Return; sleep 2
  # The backup folder opens a folder dialog: type the path into it.
  key Tab Tab Return
  wait_dialog "$win"
  xdotool windowfocus "$(top_window | cut -d' ' -f1)"; sleep 0.3
  type_text "$work/Backups"; key Return; sleep 3
  peek settings
  click_on "$win" 864 625   # Continue
  sleep 2.5
  key Tab; type_text "secret1"; key Tab; type_text "secret1"; peek password; sleep 0.8; key Return
  sleep 3
  peek complete
  key Tab space   # Go to Sign In

  # Sign-in: the administrator's address is filled in, the password field has the focus.
  sleep 3
  type_text "secret1"
  shot 02-sign-in
  key Return
  wait_dialog "$win" 30   # the library profile questions of the first sign-in
  # No window manager maximizes the dashboard: fill the screen by hand.
  xdotool windowmove "$win" 0 0 windowsize "$win" $screen_w $screen_h; sleep 2
  dialog=$(top_window | cut -d' ' -f1)
  click_on "$dialog" 339 519   # Skip and configure manually
  sleep 1.5
  click_on "$win" 124 214   # Collection Manager: its entries with their counts
  sleep 1.5
  shot 03-dashboard-empty

  # Collections, Add Item: a book titled "Dune", one copy with its accession number and shelf.
  click_on "$win" 109 255
  sleep 2.5
  click_on "$win" 1286 129
  wait_dialog "$win"
  dialog=$(top_window | cut -d' ' -f1)
  # Title (lower under the Arabic heading); then Ctrl+Tab visits the other required fields:
  # the copy's accession number and its shelf.
  if [ "$language" = ar ]; then click_on "$dialog" 792 341; else click_on "$dialog" 792 295; fi
  type_text "Dune"
  key ctrl+Tab; type_text "ACC-0001"
  key ctrl+Tab; type_text "A-12"
  sleep 1.5
  shot 04-add-item
  click_on "$dialog" 1093 724   # Save Item
  sleep 1.5
  shot 05-item-added
  key Escape
  sleep 2
  shot 06-item-listed
  click_on "$win" 36 38   # back to the dashboard
  sleep 3
  shot 07-dashboard-counted

  cleanup
  if [ "${KEEP:-}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}

for variant in "${variants[@]}"; do road; done
