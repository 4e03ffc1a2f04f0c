#!/usr/bin/env bash
# Builds Glimvane and runs it behind the desktop.
#   scripts/run.sh           a normal instance for monitor 0 (`glimvane -m 0`) playing the bundled
#                            demo playlist (resources/scenes/demo.zeq, demo2.zeq), switching every
#                            PLAYTIME seconds (default 8)
#   scripts/run.sh SCENE     a preview of that one scene (`glimvane -f SCENE`)
#   ICON_VIEW=1 scripts/run.sh   the normal instance in the icon-view mode, showing the icons of
#                            a private desktop folder (build/run-desktop) over the scene
# The settings live in build/run-config (XDG_CONFIG_HOME), written fresh on every run, so the
# user's own ~/.config/Tessavo/Glimvane.ini is never read or touched.
# With no X display it runs under a private Xvfb for RUN_SECONDS (default 20), takes a
# screenshot every SHOT_SECONDS (default 4) as build/run-screenshot-1.png, -2.png, ... and
# records what the sound device mixed to build/run-audio.raw (SDL's disk driver: 44100 Hz,
# 16-bit, stereo).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target glimvane

program=build/release/app/glimvane
config="$root/build/run-config"
mkdir -p "$config/Tessavo"
if [ $# -ge 1 ]; then
  args=(-f "$1")
else
  args=(-m 0)
  # A fresh file each run: the rotation writes its state into it.
  cat > "$config/Tessavo/Glimvane.ini" <<EOF
[Monitor0]
playtime=${PLAYTIME:-8}
Mute=0
SoundVolume=70
PlayList\\File000=$root/resources/scenes/demo.zeq
PlayList\\File001=$root/resources/scenes/demo2.zeq
EOF
  if [ "${ICON_VIEW:-0}" = 1 ]; then
    echo "OldIcnRnd=1" >> "$config/Tessavo/Glimvane.ini"
    desk="$root/build/run-desktop"
    if [ ! -d "$desk" ]; then
      mkdir -p "$desk/Projects"
      printf 'Glimvane draws these icons itself.\n' > "$desk/notes.txt"
      printf '[Desktop Entry]\nType=Application\nName=Text Editor\nIcon=accessories-text-editor\nExec=true\n' \
        > "$desk/editor.desktop"
      chmod +x "$desk/editor.desktop"
    fi
    printf 'XDG_DESKTOP_DIR="%s"\n' "$desk" > "$config/user-dirs.dirs"
    export XDG_STATE_HOME="$root/build/run-state"  # the icons' positions
  fi
fi
export XDG_CONFIG_HOME="$config"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$program" "${args[@]}"
fi

source scripts/xvfb.sh
audio=build/run-audio.raw
rm -f build/run-screenshot*.png "$audio"
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk} SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-$audio} \
  "$program" "${args[@]}" &
pid=$!
seconds=${RUN_SECONDS:-20}
every=${SHOT_SECONDS:-4}
shots=0
elapsed=0
while [ "$elapsed" -lt "$seconds" ]; do
  step=$every
  [ $((elapsed + step)) -gt "$seconds" ] && step=$((seconds - elapsed))
  sleep "$step"
  elapsed=$((elapsed + step))
  kill -0 "$pid" 2>/dev/null || break
  shots=$((shots + 1))
  xwd -root -silent | /usr/bin/convert xwd:- "png:build/run-screenshot-$shots.png"
  echo "screenshot: build/run-screenshot-$shots.png (${elapsed} s)"
done
kill "$pid" 2>/dev/null || true
code=0
wait "$pid" 2>/dev/null || code=$?
[ -f "$audio" ] && echo "sound: $audio ($(stat -c %s "$audio") bytes)"
echo "glimvane exited with $code"
