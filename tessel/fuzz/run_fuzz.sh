#!/bin/bash
# Builds the libFuzzer target of the request service with clang-14,
# AddressSanitizer and UndefinedBehaviorSanitizer in a configuration of its
# own, then fuzzes run_mesh_request for a bounded time, starting from the
# shared request corpus. Ends with "1 passed, 0 failed" when nothing crashed,
# leaked or overran, "0 passed, 1 failed" otherwise (and exits non-zero).
#
#   tessel/fuzz/run_fuzz.sh <seconds> [build dir]
set -uo pipefail

if (($# < 1 || $# > 2)) || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 <seconds> [build dir]" >&2
  exit 2
fi
seconds=$1
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${2:-${TMPDIR:-/tmp}/tessel-fuzz}

finish() {
  if (($1 == 0)); then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
  exit "$1"
}

mkdir -p "$build"
source "$repo/scripts/compiler_cache.sh" "$repo"
if ! cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTESSEL_FUZZ=ON "${CACHE_ARGS[@]}" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "run_fuzz: configuring the fuzz build failed" >&2
  finish 1
fi
if ! cmake --build "$build" --target tessel_fuzz; then
  echo "run_fuzz: building the fuzz target failed" >&2
  finish 1
fi

# The working corpus grows across runs; the shared corpus seeds it.
work="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts/"
mkdir -p "$work" "$artifacts"
cp -n "$repo"/tessel/tests/corpus/cases/*.request "$work"/ 2>/dev/null

"$build/tessel/tessel_fuzz" "$work" -dict="$here/mesh_op.dict" -max_total_time="$seconds" \
  -timeout=30 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts"
status=$?
if ((status != 0)); then echo "run_fuzz: the fuzzer failed; see $artifacts" >&2; fi
finish "$status"
