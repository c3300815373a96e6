# Sourced by the build steps: when ccache works, sets CACHE_ARGS to the CMake
# arguments that compile through it, keyed without this checkout's folder, so
# that a fresh clone on the same machine reuses what an earlier clone
# compiled. Without ccache, or with a broken one, CACHE_ARGS stays empty and
# the build is only slower.
#   source scripts/compiler_cache.sh <checkout folder>
CACHE_ARGS=()
if command -v ccache > /dev/null && ccache --version > /dev/null 2>&1; then
  export CCACHE_BASEDIR="$1" CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  CACHE_ARGS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    "-DQUARN_PREFIX_MAP=$1")
fi
