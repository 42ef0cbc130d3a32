#!/usr/bin/env bash
# The README's picture of the desktop (docs/desktop.png): a session as a user has it, made on
# a display of its own (Xvfb) by the launcher of a build: the states mapped with a theme of
# their areas and its legend, their browser, the ButtonPads, a statement typed into the
# statement window and the states it selected. usage: make_desktop_screenshot.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)"
launcher="$build/bin/zodavozi"
[[ -x "$launcher" ]] || { echo "no $launcher: build the launcher first" >&2; exit 1; }
for tool in Xvfb xdotool import convert dbus-daemon gdbus; do
  command -v "$tool" > /dev/null || { echo "$tool is needed (scripts/deps.sh installs it)" >&2; exit 1; }
done
work="$(mktemp -d)"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
for ext in tab dat map id; do cp "$here/../shared/fixtures/us/states.$ext" "$work/"; done
mkdir -p "$work/home"

# A display of its own, at a number nobody uses.
number=140
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$number ]] && break; sleep 0.1; done
export DISPLAY=":$number"
started="$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\n' ' ')"
bus="${started%% *}"
pids+=("$(awk '{print $2}' <<< "$started")")
export DBUS_SESSION_BUS_ADDRESS="$bus"

HOME="$work/home" QT_QPA_PLATFORM=xcb "$launcher" --desktop -nosplash < /dev/null 2> "$work/run.err" &
app=$!
pids+=("$app")
call() {
  gdbus call --session --dest "org.corvane.Corvane.Application_$app" --object-path /org/corvane/Application \
    --timeout 60 --method "org.corvane.ICorvane2.$1" "$2" > /dev/null
}
frame=""
for _ in $(seq 300); do
  frame="$(xdotool search --all --onlyvisible --pid "$app" --name '^Corvane$' 2> /dev/null | head -1 || true)"
  [[ -n "$frame" ]] && break
  sleep 0.1
done
[[ -n "$frame" ]] || { cat "$work/run.err" >&2; echo "the frame did not come" >&2; exit 1; }
until call Eval 'NumWindows()' 2> /dev/null; do sleep 0.1; done

call Do "Open Table \"$work/states.tab\" As states"
call Do 'Map From states'
call Do 'Shade states With area_sqdeg Ranges 0 : 5 Brush (2, 16774348, 0), 5 : 10 Brush (2, 16767620, 0), 10 : 20 Brush (2, 16750899, 0), 20 : 50 Brush (2, 15158332, 0), 50 : 1000 Brush (2, 11543834, 0)'
call Do 'Browse * From states'
call Do 'Run Menu Command 612'
call Do 'Set Map Window WindowID(1) Center (-96, 38.5) Zoom 3000 Units "mi"'
sleep 1
# A statement typed into the statement window, as a user types it: the states it selects
# are shown in the map and the browser.
geometry="$(xdotool getwindowgeometry --shell "$frame")"
height="$(sed -n 's/^HEIGHT=//p' <<< "$geometry")"
xdotool windowfocus --sync "$frame"
xdotool mousemove --window "$frame" 400 $((height - 40)) click 1
sleep 0.3
xdotool type --delay 15 'Select * From states Where area_sqdeg > 40'
xdotool key Return
sleep 1
call Do 'Set Window WindowID(1) Front'
sleep 0.5
xdotool mousemove 1270 1010
sleep 0.5
import -window root "$work/screen.png"
width="$(sed -n 's/^WIDTH=//p' <<< "$geometry")"
left="$(sed -n 's/^X=//p' <<< "$geometry")"
top="$(sed -n 's/^Y=//p' <<< "$geometry")"
# The frame with its title bar's worth above its client area, when the display has one.
convert "$work/screen.png" -crop "${width}x$((height + top))+${left}+0" +repage -resize 80% -strip -colors 192 \
  "PNG8:$here/docs/desktop.png"
echo "wrote docs/desktop.png ($(stat -c %s "$here/docs/desktop.png") bytes)"
