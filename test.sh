#!/bin/bash
# Installs what is missing, builds everything and runs every test suite:
# C++ (CTest), the front end's unit tests (vitest), its type check, the
# browser tests in headless chromium, the WebAssembly checks and the window
# tests under Xvfb. Ends with one line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")"
ROOT="$PWD"
LOGS="$ROOT/build/test-logs"
JOBS="${JOBS:-$(nproc)}"

mkdir -p build
STAGE_TIMES="$ROOT/build/stage-times.tsv"
rm -f "$STAGE_TIMES"
source scripts/stage_times.sh
stage_begin "packages"
./scripts/setup.sh || { echo "setup failed"; echo "0 passed, 1 failed"; exit 1; }
stage_end
./scripts/build.sh || { echo "build failed"; echo "0 passed, 1 failed"; exit 1; }
mkdir -p "$LOGS"

PASSED=0
FAILED=0
SUITES_FAILED=()

count() {  # suite passed failed
  PASSED=$((PASSED + $2))
  FAILED=$((FAILED + $3))
  if (( $3 > 0 )); then SUITES_FAILED+=("$1"); fi
  echo "== $1: $2 passed, $3 failed"
}

# "X% tests passed, F tests failed out of T" -> passed failed
ctest_counts() {
  local line total failed
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$1" | tail -1)
  if [[ -z "$line" ]]; then echo "0 1"; return; fi
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  echo "$((total - failed)) $failed"
}

# The last "N passed, N failed" line of a log -> passed failed
summary_counts() {
  local line
  line=$(grep -E "^[0-9]+ passed, [0-9]+ failed" "$1" | tail -1)
  if [[ -z "$line" ]]; then echo "0 1"; return; fi
  sed -E 's/^([0-9]+) passed, ([0-9]+) failed.*/\1 \2/' <<<"$line"
}

echo "== C++ tests"
stage_begin "test: ctest"
ctest --test-dir build/native -LE window -j "$JOBS" --output-on-failure --timeout 600 > "$LOGS/ctest.log" 2>&1
grep -E "Failed|\*\*\*|tests passed" "$LOGS/ctest.log" | tail -40
stage_end
count "ctest" $(ctest_counts "$LOGS/ctest.log")

echo "== mesh library tests (sanitized)"
stage_begin "test: ctest (sanitized tessel)"
ctest --test-dir build/sanitized -j "$JOBS" --output-on-failure --timeout 600 > "$LOGS/ctest-sanitized.log" 2>&1
grep -E "Failed|\*\*\*|tests passed" "$LOGS/ctest-sanitized.log" | tail -40
stage_end
count "ctest-sanitized" $(ctest_counts "$LOGS/ctest-sanitized.log")

echo "== window tests"
stage_begin "test: window (ctest)"
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir build/native -L window --output-on-failure --timeout 600 \
  > "$LOGS/window.log" 2>&1
grep -E "Failed|\*\*\*|tests passed" "$LOGS/window.log" | tail -20
stage_end
count "window" $(ctest_counts "$LOGS/window.log")

echo "== front-end unit tests"
stage_begin "test: vitest"
(cd frontend && npx vitest run --reporter=default --reporter=json --outputFile="$LOGS/vitest.json") > "$LOGS/vitest.log" 2>&1
stage_end
tail -8 "$LOGS/vitest.log"
if [[ -s "$LOGS/vitest.json" ]]; then
  # The failed tests by file and name, with the first line of their message.
  node -e 'for (const f of require(process.argv[1]).testResults) for (const t of f.assertionResults) if (t.status === "failed") console.log(`FAIL ${f.name.replace(/.*frontend\//, "")} > ${t.fullName}: ${(t.failureMessages[0] ?? "").split("\n")[0].slice(0, 300)}`)' "$LOGS/vitest.json"
  count "vitest" $(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests + (r.success || r.numFailedTests ? 0 : 1))' "$LOGS/vitest.json")
else
  count "vitest" 0 1
fi

echo "== browser tests"
stage_begin "test: browser"
(cd frontend && node tests-browser/run.mjs) > "$LOGS/browser.log" 2>&1
stage_end
# Each failed test with the first lines of its error, then the summary.
grep -E -A2 "^FAIL" "$LOGS/browser.log" | head -60
grep -E "^[0-9]+ passed, [0-9]+ failed" "$LOGS/browser.log" | tail -1
count "browser" $(summary_counts "$LOGS/browser.log")

# A script suite: its own "N passed, N failed" line when it prints one,
# otherwise its exit code counts as one test.
script_suite() {  # name log command...
  local name=$1 log=$2
  shift 2
  stage_begin "test: $name"
  "$@" > "$log" 2>&1
  local status=$?
  stage_end
  suite_result "$name" "$log" "$status"
}

# Counts a finished script suite from its log and exit status.
suite_result() {  # name log status
  local name=$1 log=$2 status=$3
  # The failed checks with their detail lines come first, since the tail shows only the last ones.
  grep -E -A4 "^FAIL" "$log" | head -40
  tail -3 "$log" | grep -v "^FAIL"
  if grep -qE "^[0-9]+ passed, [0-9]+ failed" "$log"; then
    local counts
    counts=$(summary_counts "$log")
    if (( status != 0 )) && [[ "${counts#* }" == "0" ]]; then counts="${counts% *} 1"; fi
    count "$name" $counts
  elif (( status == 0 )); then
    count "$name" 1 0
  else
    count "$name" 0 1
  fi
}

echo "== WebAssembly checks"
script_suite "tessel-wasm" "$LOGS/tessel-wasm.log" node tessel/tests/run_wasm_tests.mjs build/wasm/tessel/tessel.wasm
script_suite "boolean-wasm" "$LOGS/boolean-wasm.log" node tessel/tests/boolean_wasm_check.mjs build/wasm/tessel/tessel.wasm build/native/tessel/tessel-run
script_suite "geom2d-wasm" "$LOGS/geom2d-wasm.log" node tessel/tests/geom2d_wasm_check.mjs

# Node script suites run side by side, WINDOW_JOBS at a time (each window check
# has its own Xvfb display, session bus and folders): "name=script" each.
# Their logs are read and counted in the order given, once all have ended.
parallel_node_suites() {  # stage jobs name=script...
  local stage=$1 jobs=$2 entry name
  shift 2
  stage_begin "$stage"
  for entry in "$@"; do
    name=${entry%%=*}
    while (( $(jobs -rp | wc -l) >= jobs )); do wait -n; done
    (
      started=$(date +%s.%N)
      node "${entry#*=}" > "$LOGS/$name.log" 2>&1
      status=$?
      echo "$status $(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')" > "$LOGS/$name.status"
    ) &
  done
  wait
  stage_end
  local status seconds
  for entry in "$@"; do
    name=${entry%%=*}
    read -r status seconds < "$LOGS/$name.status" || { status=1; seconds="?"; }
    echo "-- $name (${seconds} s)"
    suite_result "$name" "$LOGS/$name.log" "$status"
  done
}

echo "== window checks of the front end (application window under Xvfb)"
export QUARN_TEST_BINARY="$ROOT/build/native/src/Quarn5_test"
# Two at once by default: with three at once on a loaded 2-core machine the
# frame-paced trains and input-road checks ran out of time. The longest come
# first, so that no long one starts last.
WINDOW_JOBS="${WINDOW_JOBS:-2}"
parallel_node_suites "test: window checks ($WINDOW_JOBS at once)" "$WINDOW_JOBS" \
  "main-road-window=frontend/editor/frame/testing/main_road_window_check.mjs" \
  "webgl-window=frontend/render/webgl/testing/window_check.mjs" \
  "input-road-window=frontend/editor/frame/testing/input_road_window_check.mjs" \
  "backup-window=frontend/platform/backups/testing/backup_window_check.mjs" \
  "native-menu-window=frontend/editor/menu/testing/native_menu_window_check.mjs" \
  "trains-window=frontend/sim/testing/trains_window_check.mjs" \
  "sky-window=frontend/sim/sky/testing/sky_window_check.mjs" \
  "startup-files-window=frontend/io/import/testing/startup_files_window_check.mjs" \
  "text-box-window=frontend/document/richtext/testing/text_box_window_check.mjs" \
  "solids-window=frontend/objects/solids/testing/solids_window_check.mjs" \
  "tunnel-window=frontend/objects/paths/testing/tunnel_window_check.mjs" \
  "openings-window=frontend/objects/types/testing/openings_window_check.mjs"

echo "== fuzzing the request service (bounded)"
script_suite "fuzz" "$LOGS/fuzz.log" tessel/fuzz/run_fuzz.sh "${FUZZ_SECONDS:-60}" build/sanitized

stage_table | tee "$LOGS/stage-times.txt"
echo "${#SUITES_FAILED[@]} suites with failures: ${SUITES_FAILED[*]:-none}; logs in $LOGS"
echo "$PASSED passed, $FAILED failed"
(( FAILED == 0 ))
