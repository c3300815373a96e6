#!/bin/bash
# Installs what is missing, builds everything and starts Quarn 5; the files
# given open as plans (relative paths from the caller's directory).
set -euo pipefail
caller="$PWD"
cd "$(dirname "$0")"
root="$PWD"
./scripts/setup.sh
./scripts/build.sh
./scripts/install_desktop.sh build/native/src/Quarn5 || echo "run: desktop integration not installed" >&2
cd "$caller"
exec "$root/build/native/src/Quarn5" "$@"
