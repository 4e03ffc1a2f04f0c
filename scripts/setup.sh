#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Glimvane needs.
# Idempotent: only packages that are missing are installed; uses sudo when not root.
set -euo pipefail

PACKAGES=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # graphics: GL through libepoxy, EGL on Mesa (llvmpipe needs the dri package)
  libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libgles-dev
  # pictures and meshes; the face our text pictures are made with (assetgen)
  libpng-dev libjpeg-dev libstb-dev libassimp-dev libmeshoptimizer-dev zlib1g-dev
  # real pictures and X-file models the picture and mesh tests read
  mate-backgrounds assimp-testmodels fonts-liberation2
  # desktop: X11, Qt 6
  libx11-dev libxrandr-dev libxext-dev libxcb1-dev qt6-base-dev
  # desktop icon view: GIO (opening files, key files), key text, icons and file types, and the
  # file manager whose desktop the run test sits beside
  libglib2.0-dev libxkbcommon-dev adwaita-icon-theme shared-mime-info pcmanfm
  # sound
  libsdl2-dev libsdl2-mixer-dev
  # test hosts and tools: virtual X server, window manager, tray host, screenshots, sound fixtures
  xvfb x11-xserver-utils x11-utils x11-apps xdotool openbox trayer imagemagick sox lame
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive

# Another installation (a second setup started at the same time, the system's own updates)
# may hold the package manager's locks: wait for them, up to 10 minutes, instead of failing.
# apt-get waits for the dpkg lock itself (DPkg::Lock::Timeout); the package lists' lock is
# waited for here as well when fuser is there to see its holder.
LOCK_SECONDS=600
APT=($SUDO apt-get -o "DPkg::Lock::Timeout=$LOCK_SECONDS")
wait_for_locks() {
  command -v fuser >/dev/null 2>&1 || return 0
  local locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock)
  local waited=0
  while $SUDO fuser "${locks[@]}" >/dev/null 2>&1; do
    if [ "$waited" -eq 0 ]; then
      echo "setup: another package installation is running; waiting for it (up to 10 minutes)" >&2
    fi
    [ "$waited" -ge "$LOCK_SECONDS" ] && break
    sleep 2
    waited=$((waited + 2))
  done
}
wait_for_locks
"${APT[@]}" update -qq
wait_for_locks
"${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
