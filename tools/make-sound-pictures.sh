#!/usr/bin/env bash
# Renders kelo-render's built-in test phrase through every factory preset and draws a
# spectrogram of each into docs/sound/, with an index page docs/sound/README.md.
#
#   bash tools/make-sound-pictures.sh [BUILD_DIR]     (default: build)
#
# Builds kelo-render first when BUILD_DIR has none. Needs sox.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
renderer="$build/tools/kelo-render/kelo-render"
out="docs/sound"
tail_seconds=4

command -v sox >/dev/null || { echo "sox is missing: sudo bash tools/install-deps.sh" >&2; exit 1; }

if [ ! -x "$renderer" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELO_BUILD_TOOLS=ON
  cmake --build "$build" --target kelo-render --parallel "$(nproc)"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Factory presets only: a "Default Setting" the user saved must not colour the pictures.
export HOME="$work/home"
mkdir -p "$HOME"

"$renderer" --demo "$work/demo" >/dev/null
phrase="$work/demo/phrase.wav"

slug() {
  printf '%s' "$1" | tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9]\{1,\}/-/g' -e 's/^-//' -e 's/-$//'
}

draw() {   # draw IN.wav OUT.png TITLE
  sox "$1" -n spectrogram -x 900 -y 200 -z 100 -t "$3" -c "kelo-render, built-in test phrase, ${tail_seconds} s tail" -o "$2"
}

mkdir -p "$out"
rm -f "$out"/*.png

index="$out/README.md"
{
  echo "# Kelo-Tape Echo: the factory presets as spectrograms"
  echo
  echo "The same short test phrase (five plucked notes panned left and right, then a click at"
  echo "2.0 s) rendered through each factory preset with \`kelo-render\`, with a ${tail_seconds}-second tail."
  echo "Each picture shows the left channel above the right; time runs left to right, frequency"
  echo "bottom to top, brighter is louder. Regenerate them with \`bash tools/make-sound-pictures.sh\`."
  echo
  echo "## The dry phrase"
  echo
  echo "![The dry test phrase](phrase.png)"
} >"$index"
draw "$phrase" "$out/phrase.png" "Kelo-Tape Echo test phrase (dry)"

count=0
while read -r number name; do
  file="$(printf '%02d' "$number")-$(slug "$name")"
  "$renderer" "$phrase" "$work/$file.wav" --preset "$number" --tail "$tail_seconds" >/dev/null
  draw "$work/$file.wav" "$out/$file.png" "Kelo-Tape Echo: $name"
  printf '\n## %s. %s\n\n![%s](%s.png)\n' "$number" "$name" "$name" "$file" >>"$index"
  count=$((count + 1))
done < <("$renderer" --list-presets | sed -n 's/^ *\([0-9][0-9]*\)  \(.*\)$/\1 \2/p')

echo "Wrote $count spectrograms and the dry phrase into $out/ (index: $index)."
