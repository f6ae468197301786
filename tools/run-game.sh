#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs Vant on the bundled data folder.
# Without a display it runs headless (SDL's offscreen driver); ZQ_FRAMES and ZQ_SCREENSHOT work as documented.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build build/release --target Vant
cd build/release/bin
exec ./Vant "$@"
