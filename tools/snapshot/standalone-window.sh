#!/bin/sh
# Starts the Standalone app on its own virtual display, takes a screenshot of the whole
# screen and checks that a window named after the plug-in showed the painted editor.
#   standalone-window.sh <standalone executable> <screenshot.png>
set -eu

app="$1"
shot="$2"

[ -x "$app" ] || { echo "no Standalone app at $app"; exit 1; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
rm -f "$shot"

HOME="$home" xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
    "$1" &
    pid=$!
    sleep 5
    import -window root "$2"
    # Without such a window, import would wait for a click to pick one.
    timeout 10 import -window "Kelo-Tape Echo" "$3/window.png" || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
' sh "$app" "$shot" "$home"

[ -s "$home/window.png" ] || { echo "no window named Kelo-Tape Echo"; exit 1; }
[ -s "$shot" ] || { echo "no screenshot"; exit 1; }

# An empty screen has one colour; the painted faceplate has thousands.
colours="$(identify -format '%k' "$shot")"
echo "screenshot $shot: $colours colours"
[ "$colours" -gt 500 ]
