#!/usr/bin/env bash
# Times a clean `make test` the way CI runs it: a fresh clone, two cores, no compiler cache.
# Prints the wall time of each stage (packages, configure, build, tests, fuzz smoke) and the
# number of tests ctest ran.
#
#   tools/ci-time.sh [--cores LIST] [--jobs N] [--ccache] [--keep] [--dir DIR] [REPO [COMMIT]]
#
#   REPO     the repository to clone (default: the one holding this script), COMMIT its commit
#            (default: HEAD).
#   --cores  the CPUs every stage is pinned to with taskset (default 0,1); --jobs the parallel
#            jobs (default: the number of those CPUs).
#   --ccache keep the compiler cache on (default: CCACHE_DISABLE=1, a cold build).
#   --dir    clone into DIR (must not exist); --keep leaves the clone in place afterwards.
# Logs of each stage go to <clone>/ci-time-logs/ (kept with --keep).
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cores=0,1
jobs=
ccache=0
keep=0
dir=
while (($#)); do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --ccache) ccache=1; shift ;;
    --keep) keep=1; shift ;;
    --dir) dir="$2"; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    -*) echo "ci-time: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
repo="${1:-$here}"
commit="${2:-HEAD}"
if [[ -z "$jobs" ]]; then
  jobs=$(taskset -c "$cores" nproc)
fi
if [[ -z "$dir" ]]; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/zk-ci-time.XXXXXX") && rmdir "$dir"
fi
if [[ -e "$dir" ]]; then
  echo "ci-time: $dir exists" >&2
  exit 2
fi
commit=$(git -C "$repo" rev-parse --verify "$commit^{commit}") || exit 2
git clone --quiet --no-checkout "$repo" "$dir" || exit 2
git -C "$dir" checkout --quiet --detach "$commit" || exit 2
logs="$dir/ci-time-logs"
mkdir -p "$logs"
if ((!keep)); then
  trap 'rm -rf "$dir"' EXIT
fi
if ((ccache)); then unset CCACHE_DISABLE; else export CCACHE_DISABLE=1; fi

cd "$dir" || exit 2
echo "ci-time: $(git log -1 --format='%h %s' | cut -c1-70)"
echo "ci-time: clone $dir, cpus $cores, $jobs jobs, ccache $( ((ccache)) && echo on || echo off)"

total=0
failed=
cpu_total=0
# cpu_now: seconds of CPU (user and system) used by the finished children of this shell. Called
# in this shell, not in $(...): a subshell counts only its own children.
cpu_now=0
children_cpu() {
  times >"$logs/.times"
  cpu_now=$(tail -1 "$logs/.times" | awk '{ for (i = 1; i <= 2; i++) { split($i, p, /m|s/); t += p[1] * 60 + p[2] } }
                                         END { printf "%.1f", t }')
}
# stage <name> <command...>: runs the command pinned to the cores, logs it, prints its wall time
# and the CPU time it used (the machine's other load shows as wall time beyond CPU / cores).
stage() {
  local name="$1" start end status cpu0 cpu1
  shift
  children_cpu
  cpu0=$cpu_now
  start=$(date +%s.%N)
  taskset -c "$cores" "$@" >"$logs/$name.log" 2>&1
  status=$?
  end=$(date +%s.%N)
  children_cpu
  cpu1=$cpu_now
  local secs cpu
  secs=$(echo "$end - $start" | bc)
  cpu=$(echo "$cpu1 - $cpu0" | bc)
  total=$(echo "$total + $secs" | bc)
  cpu_total=$(echo "$cpu_total + $cpu" | bc)
  printf '%-12s %8.1f s  %6.1f min  cpu %6.1f min  %s\n' "$name" "$secs" "$(echo "$secs / 60" | bc -l)" \
    "$(echo "$cpu / 60" | bc -l)" "$([[ $status == 0 ]] && echo ok || echo "FAILED (see $logs/$name.log)")"
  if ((status != 0)) && [[ -z "$failed" ]]; then failed=$name; fi
  return "$status"
}

make_args=(JOBS="$jobs")
if make -n -s configure-test >/dev/null 2>&1; then
  # The Makefile names each stage of `make test`.
  stage packages make -s deps
  stage configure make -s "${make_args[@]}" configure-test
  stage build make -s "${make_args[@]}" build-test
  stage tests make -s "${make_args[@]}" check-test
  stage fuzz-smoke make -s "${make_args[@]}" fuzz-smoke
else
  # An older Makefile: a GCC test tree, then a clang fuzz tree (the same commands as its
  # `make test`, stage by stage).
  stage packages make -s deps
  stage configure cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON \
    -DZK_BENCHMARKS=OFF
  stage build cmake --build build/test -j "$jobs"
  stage tests bash -c "cd build/test && ctest -j $jobs --timeout 300 --output-on-failure"
  stage fuzz-config cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZK_FUZZ=ON -DZK_TESTS=OFF \
    -DZK_BENCHMARKS=OFF
  stage fuzz-build cmake --build build/fuzz -j "$jobs" --target zk_fuzzers
  stage fuzz-smoke bash fuzz/run.sh -j "$jobs" build/fuzz 3
fi
printf '%-12s %8.1f s  %6.1f min  cpu %6.1f min\n' total "$total" "$(echo "$total / 60" | bc -l)" \
  "$(echo "$cpu_total / 60" | bc -l)"

count=$(grep -Eo 'tests failed out of [0-9]+' "$logs/tests.log" 2>/dev/null | grep -Eo '[0-9]+$' | tail -1)
passed=$(grep -Eo '[0-9]+% tests passed' "$logs/tests.log" 2>/dev/null | tail -1)
fuzzers=$(grep -c ' ok$' "$logs/fuzz-smoke.log" 2>/dev/null)
echo "tests run: ${count:-?} (${passed:-no summary}); fuzz targets ok: ${fuzzers:-0}"
if ((keep)); then echo "clone kept in $dir"; fi
if [[ -n "$failed" ]]; then
  echo "ci-time: stage $failed failed" >&2
  exit 1
fi
