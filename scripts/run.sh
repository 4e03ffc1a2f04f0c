#!/usr/bin/env bash
# Runs Glimvane's main job on a bundled default. Until the player exists this builds the tools
# and prints the record tree of the bundled sample scene with the scene dumper.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target zeqdump
exec build/release/tools/zeqdump/zeqdump "${1:-resources/scenes/sample.zeq}"
