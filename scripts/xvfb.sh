# Sourced by the scripts: when no X display is available, starts a private Xvfb (with -noreset,
# so monitor layouts set with xrandr survive) and exports DISPLAY; stops it on exit.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      GLIMVANE_XVFB_PID=$!
      export DISPLAY=":$n"
      trap 'kill $GLIMVANE_XVFB_PID 2>/dev/null || true' EXIT
      for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      break
    fi
  done
fi
