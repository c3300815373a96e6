#!/bin/bash
# Builds everything, in order: the mesh library's WebAssembly module, the
# front end's served tree (which embeds that module), then the native
# programs (which embed the served tree). Build trees live under build/.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"

step() { echo "== build: $*"; }

# A compiler cache keyed without this checkout's folder, so that a fresh clone
# on the same machine reuses what an earlier clone compiled. Without ccache,
# or with a broken cache, the build is only slower.
CACHE_ARGS=()
if command -v ccache > /dev/null && ccache --version > /dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  CACHE_ARGS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    "-DQUARN_PREFIX_MAP=$PWD")
fi
die() { echo "build: $* failed" >&2; exit 1; }

step "tessel WebAssembly module"
cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/wasm32-wasi.cmake" "${CACHE_ARGS[@]}" > build-wasm-configure.log 2>&1 \
  || { cat build-wasm-configure.log; die "configuring the WebAssembly build"; }
rm -f build-wasm-configure.log
cmake --build build/wasm -j "$JOBS" || die "the WebAssembly build"

step "front end"
(cd frontend && npx tsc --noEmit -p .) || die "type-checking the front end"
(cd frontend && node build/build.mjs ../build/wasm/tessel/tessel.wasm) || die "the front-end build"

step "native programs"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${CACHE_ARGS[@]}" > build-native-configure.log 2>&1 \
  || { cat build-native-configure.log; die "configuring the native build"; }
rm -f build-native-configure.log
cmake --build build/native -j "$JOBS" || die "the native build"
