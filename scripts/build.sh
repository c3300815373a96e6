#!/bin/bash
# Builds everything, in order: the mesh library's WebAssembly module, the
# front end's served tree (which embeds that module), the native programs
# (which embed the served tree), then the sanitized tree of the mesh
# library's tests and fuzz target. Build trees live under build/.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"

source scripts/compiler_cache.sh "$PWD"
source scripts/stage_times.sh
source scripts/sanitized_tree.sh

step() { echo "== build: $*"; }
die() { echo "build: $* failed" >&2; exit 1; }

step "tessel WebAssembly module"
stage_begin "build: WebAssembly module"
cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/wasm32-wasi.cmake" "${CACHE_ARGS[@]}" > build-wasm-configure.log 2>&1 \
  || { cat build-wasm-configure.log; die "configuring the WebAssembly build"; }
rm -f build-wasm-configure.log
cmake --build build/wasm -j "$JOBS" || die "the WebAssembly build"
stage_end

step "front end"
stage_begin "build: front end"
(cd frontend && npx tsc --noEmit -p .) || die "type-checking the front end"
(cd frontend && node build/build.mjs ../build/wasm/tessel/tessel.wasm) || die "the front-end build"
stage_end

step "native programs"
stage_begin "build: native programs"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${CACHE_ARGS[@]}" > build-native-configure.log 2>&1 \
  || { cat build-native-configure.log; die "configuring the native build"; }
rm -f build-native-configure.log
cmake --build build/native -j "$JOBS" || die "the native build"
stage_end

step "sanitized mesh library, its tests and fuzz target"
stage_begin "build: sanitized tessel"
build_sanitized_tree "$PWD" build/sanitized "$JOBS" || die "the sanitized build"
stage_end
