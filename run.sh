#!/bin/bash
# Installs what is missing, builds everything and starts Quarn 5; the files
# given open as plans.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh
./scripts/install_desktop.sh build/native/src/Quarn5 || echo "run: desktop integration not installed" >&2
exec ./build/native/src/Quarn5 "$@"
