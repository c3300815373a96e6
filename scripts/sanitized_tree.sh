# Sourced by the build script and the fuzz script: configures and builds the
# sanitized tree (clang-14) in the folder given, which holds the mesh
# library under AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
# coverage instrumentation, its tests and the fuzz target. Needs CACHE_ARGS
# from compiler_cache.sh. Returns non-zero with the configure log shown when
# a step fails.
build_sanitized_tree() {  # checkout build-dir jobs
  local checkout=$1 tree=$2 jobs=$3
  mkdir -p "$tree"
  if ! cmake -S "$checkout" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTESSEL_SANITIZED=ON "${CACHE_ARGS[@]}" \
      > "$tree/configure.log" 2>&1; then
    cat "$tree/configure.log" >&2
    return 1
  fi
  cmake --build "$tree" -j "$jobs"
}
