#!/usr/bin/env bash
# Builds the program in Release and plays the game in GAME_FOLDER (the demo game by default).
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"

program=build/release/app/Tessel
game=${1:-build/release/demo}
if [[ ! -d "$game" ]]; then
  echo "play.sh: no game folder at $game" >&2
  exit 1
fi
# The game folder is where the program would live; point it there without copying. The
# words are the program's own: word 3 "Window" plays in a window (word 1 is not "TestPlay",
# so the logo shows; word 2 is not "HideTitle", so the title does).
TESSEL_GAME_FOLDER=$(cd "$game" && pwd) exec "$program" Play Title Window
