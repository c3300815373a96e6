#!/bin/bash
# Builds the libFuzzer target of the request service in the sanitized tree
# (clang-14, AddressSanitizer and UndefinedBehaviorSanitizer; the build script
# has usually built it already), then fuzzes run_mesh_request for a bounded
# time, starting from the shared request corpus. Ends with "1 passed, 0 failed" when nothing crashed,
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
build=${2:-$repo/build/sanitized}

finish() {
  if (($1 == 0)); then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
  exit "$1"
}

source "$repo/scripts/compiler_cache.sh" "$repo"
source "$repo/scripts/sanitized_tree.sh"
if ! build_sanitized_tree "$repo" "$build" "$(nproc)"; then
  echo "run_fuzz: building the sanitized tree failed" >&2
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
