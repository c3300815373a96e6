#!/bin/bash
# Installs what is missing, builds everything and starts Quarn 5; the files
# given open as plans.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh
exec ./build/native/src/Quarn5 "$@"
