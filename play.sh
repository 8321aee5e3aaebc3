#!/usr/bin/env bash
# Builds the program in Release and plays the game in GAME_FOLDER (the demo game by default).
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"

program=build/release/app/Tessel
if [[ ! -x "$program" ]]; then
  echo "play.sh: the program Tessel is not built yet; nothing can be played." >&2
  exit 1
fi
game=${1:-build/release/demo}
if [[ ! -d "$game" ]]; then
  echo "play.sh: no game folder at $game" >&2
  exit 1
fi
# The game folder is where the program would live; point it there without copying.
TESSEL_GAME_FOLDER=$(cd "$game" && pwd) exec "$program" Play Title Window
