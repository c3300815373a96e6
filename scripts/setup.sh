#!/bin/bash
# Installs what the build and the tests need: Debian packages, then the
# front end's npm packages from the committed lock file. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  clang-14 lld-14 libclang-rt-14-dev wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
  libgtest-dev libgmock-dev libbenchmark-dev
  libtbb-dev nlohmann-json3-dev libbrotli-dev libpng-dev
  libgtk-4-dev libwebkitgtk-6.0-dev libsoup-3.0-dev libsecret-1-dev libsecret-tools gnome-keyring
  nodejs chromium xvfb xauth xclip dbus dbus-x11 libgl1-mesa-dri libglib2.0-bin desktop-file-utils shared-mime-info qpdf poppler-utils unzip xdotool
  fonts-liberation2 fonts-noto-cjk
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [[ ! -d frontend/node_modules ]] || [[ frontend/package-lock.json -nt frontend/node_modules/.package-lock.json ]]; then
  echo "setup: installing front-end packages"
  (cd frontend && npm ci --no-audit --no-fund)
fi
