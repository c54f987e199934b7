#!/usr/bin/env bash
# Screenshots of the ririvar window under Xvfb, for looking at: every page of the wizard on the demo pair
# (started as `make run` starts it, on the saved comparison "Demo"), the Options menu, the about box and the
# help window. The pictures go to BUILD_DIR/screenshots (not kept in the repository).
#   scripts/screenshots-main.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
gui="$build/app/ririvar"
out="$build/screenshots"
[ -x "$gui" ] || { echo "screenshots-main: $gui is missing; build it first" >&2; exit 2; }
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots-main: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 2; }
done
mkdir -p "$out"
rm -f "$out"/*.png

# The demo pair and its saved comparison, exactly as `make run` makes them (without opening anything).
RIRIVAR_DEMO=cli "$here/run-demo.sh" "$build" >/dev/null

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
exec 2> >(grep -v "XGetInputFocus returned" >&2) # xdotool's complaint about a server without a window manager

export XDG_CACHE_HOME="$build/screenshots/cache"
AppData="$build/demo-settings" QT_QPA_PLATFORM=xcb "$gui" _user=demo --saved Demo &
app=$!

window() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
shot() { sleep 0.6; import -window root "$out/$1.png"; echo "$out/$1.png"; }
main=$(window "Ririvar Data differencing")
sleep 2.2 # the fade-in takes about 1.7 seconds
# No window manager runs here: give the window the keyboard focus and type into it.
key() { xdotool windowfocus --sync "$main" 2>/dev/null; xdotool key "$@"; }

shot 1-comparison-on-start
key alt+n;        shot 2-welcome
key alt+n;        shot 3-first-query
key alt+n;        shot 4-second-query
key alt+n;        shot 5-comparison
# Hide matching on (the check box in the toolbar), then off again; then group by the first column.
xdotool mousemove --window "$main" 380 54 click 1; shot 5b-hide-matching
xdotool mousemove --window "$main" 380 54 click 1
xdotool mousemove --window "$main" 560 54 click 1; sleep 0.3; xdotool key Down Return; shot 5c-grouped
key alt+n
key alt+o;        shot 6-options-menu
key Escape
key alt+o; sleep 0.3; xdotool key Up Return
about=$(window "^About$"); shot 7-about-box
xdotool windowfocus --sync "$about" 2>/dev/null; xdotool key Return
key alt+h
help=$(window "Ririvar Help"); shot 8-help-contents
# The Search tab (the help window lies at the top left): search for a word and show the results.
xdotool mousemove --window "$help" 171 17 click 1; sleep 0.3
xdotool mousemove --window "$help" 120 50 click 1; xdotool type --delay 20 "scrambled"; xdotool key Return
sleep 1.5; shot 9-help-search
# SIGTERM closes the window the ordinary way (settings saved, windows gone), as a desktop session would.
kill -TERM "$app"
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && { echo "screenshots-main: the window did not close on SIGTERM within 5 s" >&2; kill -KILL "$app"; }
wait "$app" 2>/dev/null || true
app=
