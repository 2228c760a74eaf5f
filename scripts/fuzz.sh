#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang and runs each for SECONDS (default 60),
# one after the other at the lowest priority. Everything stays in build-fuzz/, outside git:
#   build-fuzz/seeds/<target>/     the starting corpus, written afresh by make_fuzz_seeds
#   build-fuzz/corpus/<target>/    inputs the fuzzer found new coverage with, kept across runs
#   build-fuzz/findings/<target>/  crash, leak, timeout and out-of-memory inputs
#   build-fuzz/logs/<target>.log   the fuzzer's output
#   build-fuzz/summary.txt         executions, coverage and time of each target
# FUZZ_TARGETS="jpeg png" runs only those targets; FUZZ_RUNS=N runs N inputs per target instead
# of a time. Exits 1 when any target found something.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
bash scripts/deps.sh --fuzz
out=build-fuzz
if [ ! -f $out/build.ninja ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B $out -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRAN_FUZZ=ON -DVELTRAN_BUILD_GUI=OFF -DVELTRAN_BUILD_BENCH=OFF >/dev/null
fi
nice -n 19 cmake --build $out --target fuzzers -j "$(nproc)"

rm -rf $out/seeds
$out/bin/make_fuzz_seeds $out/seeds
mkdir -p $out/logs

targets=(${FUZZ_TARGETS:-})
if [ ${#targets[@]} -eq 0 ]; then
  for f in $out/bin/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi
limit=(-max_total_time="$seconds")
[ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
found=0
printf '%-14s %12s %8s %8s %8s %7s  %s\n' target executions exec/s cov ft seconds result >$out/summary.txt
for t in "${targets[@]}"; do
  mkdir -p $out/corpus/"$t" $out/findings/"$t"
  seeds=$out/seeds/"$t"
  [ -d "$seeds" ] || seeds=
  echo "fuzzing $t ..." >&2
  start=$(date +%s)
  result=clean
  nice -n 19 $out/bin/fuzz_"$t" $out/corpus/"$t" $seeds "${limit[@]}" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix=$out/findings/"$t"/ -print_final_stats=1 >$out/logs/"$t".log 2>&1 || { result=FOUND; found=1; }
  elapsed=$(( $(date +%s) - start ))
  log=$out/logs/"$t".log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-14s %12s %8s %8s %8s %7s  %s\n' "$t" "${execs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "$elapsed" "$result" \
    | tee -a $out/summary.txt >&2
done
if [ $found = 1 ]; then
  echo "Findings are in $out/findings/ and the reports in $out/logs/. Turn each into a case of the" >&2
  echo "ordinary tests (tests/app/io/bad_input_test.cpp) before fixing it." >&2
fi
exit $found
