#!/usr/bin/env bash
# Builds Glimvane and plays the bundled demo scene behind the desktop: `glimvane -f SCENE`.
# With no X display it runs under a private Xvfb for a few seconds and writes a screenshot of
# the screen to build/run-screenshot.png (RUN_SECONDS=N sets how long it plays first).
#   scripts/run.sh [SCENE]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target glimvane

scene=${1:-resources/scenes/demo.zeq}
[ -f "$scene" ] || scene=resources/scenes/sample.zeq
program=build/release/app/glimvane

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$program" -f "$scene"
fi

source scripts/xvfb.sh
"$program" -f "$scene" &
pid=$!
sleep "${RUN_SECONDS:-4}"
shot=build/run-screenshot.png
xwd -root -silent | /usr/bin/convert xwd:- "png:$shot"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "screenshot: $shot"
