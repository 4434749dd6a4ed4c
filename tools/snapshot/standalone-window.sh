#!/bin/sh
# Starts the Standalone app on its own virtual display (on a machine without audio devices,
# such as CI, it finds none), takes a screenshot of the whole screen and checks that a window named after the
# plug-in showed the painted editor, and that no other window (an error message) opened.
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
    # Every top-level window with a name; an error dialog would be one more.
    xwininfo -root -children | grep "\"" > "$3/windows.txt" || true
    import -window root "$2"
    # Without such a window, import would wait for a click to pick one.
    timeout 10 import -window "Kelo-Tape Echo" "$3/window.png" || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
' sh "$app" "$shot" "$home"

[ -s "$home/window.png" ] || { echo "no window named Kelo-Tape Echo"; exit 1; }
if grep -v '"Kelo-Tape Echo"' "$home/windows.txt"; then
  echo "the app opened other windows besides its own (an error message?)"
  exit 1
fi
[ -s "$shot" ] || { echo "no screenshot"; exit 1; }

# An empty screen has one colour; the painted faceplate has thousands.
colours="$(identify -format '%k' "$shot")"
echo "screenshot $shot: $colours colours"
[ "$colours" -gt 500 ]
