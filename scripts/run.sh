#!/usr/bin/env bash
# Runs Glimvane's main job on a bundled default. Until the player draws behind the desktop this
# builds the headless renderer and renders the bundled demo scene (a picture under a slowly
# moving camera) to a PNG file: scripts/run.sh [SCENE [OUT.png [SECONDS]]].
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target zeqrender zeqdump
scene="${1:-resources/scenes/demo.zeq}"
out="${2:-build/release/demo.png}"
build/release/tools/zeqdump/zeqdump "$scene"
exec build/release/tools/zeqrender/zeqrender --size 1280x800 --time "${3:-8}" -o "$out" "$scene"
