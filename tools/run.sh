#!/usr/bin/env bash
# Installs what is missing, builds the plug-in in Release, installs the VST3 and the
# LV2 into ~/.vst3 and ~/.lv2, and starts the Standalone app when there is a display;
# without one it renders a short demo through a few factory presets into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKELO_BUILD_TESTS=OFF -DKELO_BUILD_BENCHMARKS=OFF
cmake --build build --parallel "$(nproc)"

artefacts="$PWD/build/KeloTapeEcho_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Kelo-Tape Echo.vst3" "$HOME/.lv2/Kelo-Tape Echo.lv2"
cp -R "$artefacts/VST3/Kelo-Tape Echo.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Kelo-Tape Echo.lv2" "$HOME/.lv2/"
echo "Installed the VST3 into $HOME/.vst3 and the LV2 into $HOME/.lv2."

standalone="$artefacts/Standalone/Kelo-Tape Echo"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the Standalone app: $standalone"
  exec "$standalone"
else
  echo "No display found, so the Standalone app was not started."
  echo "On a desktop, start it with: \"$standalone\""
  echo
  echo "Rendering a demo phrase through a few factory presets instead:"
  build/tools/kelo-render/kelo-render --demo out
  echo "The demo files are in $PWD/out/ (phrase.wav is the dry phrase)."
fi
