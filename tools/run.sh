#!/usr/bin/env bash
# Installs what is missing, builds the plug-in in Release, installs the VST3 and the
# LV2 into ~/.vst3 and ~/.lv2, and starts the Standalone app when there is a display;
# without one it renders a short demo through a few factory presets into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

# kelo-render is a tool: it renders the demo when there is no display.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKELO_BUILD_TOOLS=ON
cmake --build build --parallel "$(nproc)"
cmake --install build

artefacts="$PWD/build/KeloTapeEcho_artefacts/Release"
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
