#!/usr/bin/env bash
# Installs what the build, the programs and the tests need on Debian 12 (as root; apt-get update once).
set -euo pipefail
PACKAGES=(cmake g++ ninja-build ccache pkg-config libsdl2-dev libepoxy-dev libgl1-mesa-dri libimgui-dev libstb-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-dejavu-core libfluidsynth-dev timgm6mb-soundfont
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev zlib1g-dev libgtest-dev
  libbenchmark-dev ffmpeg clang libfuzzer-14-dev libassimp-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
