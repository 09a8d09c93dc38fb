#!/usr/bin/env bash
# Runs the fuzz targets of a build tree, each from its seeds (written by the target itself)
# and the inputs kept in fuzz/seeds/<target>/, for a number of seconds each.
#
#   fuzz/run.sh [-j N] <build tree> <seconds> [target...]
#
# New inputs go to <build tree>/fuzz-corpus/<target>, crashes to <build tree>/fuzz-crashes/,
# logs to <build tree>/fuzz-logs/<target>.log. Prints one line per target (runs, seconds,
# result) and fails when any target found a crash, a leak, a hang or ran out of memory.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
jobs=1
if [[ "${1:-}" == "-j" ]]; then jobs="$2"; shift 2; fi
if (($# < 2)); then
  echo "usage: fuzz/run.sh [-j N] <build tree> <seconds> [target...]" >&2
  exit 2
fi
tree="$(cd "$1" && pwd)"
seconds="$2"
shift 2
targets=("$@")
if ((${#targets[@]} == 0)); then
  for t in "$tree"/fuzz/fuzz_*; do [[ -x "$t" ]] && targets+=("$(basename "$t")"); done
fi
if ((${#targets[@]} == 0)); then
  echo "no fuzz targets in $tree/fuzz" >&2
  exit 2
fi
mkdir -p "$tree/fuzz-corpus" "$tree/fuzz-crashes" "$tree/fuzz-logs"

run_one() {
  local t="$1" bin="$tree/fuzz/$1" corpus="$tree/fuzz-corpus/$1" log="$tree/fuzz-logs/$1.log"
  mkdir -p "$corpus"
  local dirs=("$corpus")
  [[ -d "$here/seeds/$t" ]] && dirs+=("$here/seeds/$t")
  local start end status runs
  start=$(date +%s)
  if ! "$bin" -zk_write_seeds="$corpus" >"$log" 2>&1; then
    echo "$t: writing seeds failed" >>"$log"
    status=1
  else
    "$bin" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len=1048576 -print_final_stats=1 \
      -artifact_prefix="$tree/fuzz-crashes/$t-" "${dirs[@]}" >>"$log" 2>&1
    status=$?
  fi
  end=$(date +%s)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  printf '%-28s runs %10s  seconds %5s  %s\n' "$t" "${runs:-?}" "$((end - start))" \
    "$([[ $status == 0 ]] && echo ok || echo "FAILED (see $log)")"
  return "$status"
}
export -f run_one
export tree seconds here

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} >"$tree/fuzz-logs/summary.txt"
status=$?
sort "$tree/fuzz-logs/summary.txt"
if ((status != 0)); then
  for log in "$tree"/fuzz-logs/*.log; do
    if grep -q -E "ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|SUMMARY:|failed" "$log"; then
      echo "---- $log" >&2
      tail -40 "$log" >&2
    fi
  done
  exit 1
fi
