# Sourced by the build and test steps: records the wall and CPU time of each
# stage in $STAGE_TIMES (one "name<TAB>wall s<TAB>cpu s" line a stage) and
# prints them as a table. CPU time is that of the stage's finished child
# processes, read from the process record of the script that sourced this file.
#   stage_begin "name"; ...; stage_end
#   stage_table
STAGE_TIMES="${STAGE_TIMES:-$PWD/build/stage-times.tsv}"
export STAGE_TIMES

_child_cpu_ticks() {
  local stat
  stat=$(< "/proc/$$/stat")
  stat=${stat##*) }
  read -r -a fields <<< "$stat"
  echo $((fields[14] + fields[15]))  # cutime + cstime
}

stage_begin() {
  _stage_name=$1
  _stage_start=$(date +%s.%N)
  _stage_ticks=$(_child_cpu_ticks)
}

stage_end() {
  local end ticks hz
  end=$(date +%s.%N)
  ticks=$(_child_cpu_ticks)
  hz=$(getconf CLK_TCK)
  mkdir -p "$(dirname "$STAGE_TIMES")"
  awk -v n="$_stage_name" -v s="$_stage_start" -v e="$end" -v t=$((ticks - _stage_ticks)) -v hz="$hz" \
    'BEGIN { printf "%s\t%.1f\t%.1f\n", n, e - s, t / hz }' >> "$STAGE_TIMES"
}

stage_table() {
  [[ -s "$STAGE_TIMES" ]] || return 0
  echo "== stage times ($(nproc) cores)"
  awk -F'\t' 'BEGIN { printf "%-34s %9s %9s\n", "stage", "wall s", "cpu s" }
    { printf "%-34s %9.1f %9.1f\n", $1, $2, $3; w += $2; c += $3 }
    END { printf "%-34s %9.1f %9.1f\n", "total", w, c }' "$STAGE_TIMES"
}
