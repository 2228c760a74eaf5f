#!/usr/bin/env bash
# Stacking speed and memory against decoding alone, on sample series written by veltran-stack:
# 10 frames at 2048 × 1536 and at 6000 × 4000 (JPEG quality 95), plus 40-frame series of both
# sizes to show that memory does not grow with the number of frames.
#
#   bash bench/stack_bench.sh [build folder] [work folder]
#
# Each measurement is the best of RUNS runs (default 5), as wall-clock time and as the CPU time of
# the process (user + system), which moves less on a shared machine; peak memory is the maximum
# resident size /usr/bin/time reports. Decoding is the program's loader alone, on one thread;
# stacking runs with each thread count of THREADS (default "1 2 4"). Targets: stacking on one
# thread ≤ 3 × decoding, peak ≤ 25 × the bytes of one frame + 100 MB, and the 40-frame peak within
# 5 % of the 10-frame peak.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
work="${2:-$(mktemp -d /tmp/veltran_bench.XXXXXX)}"
stacker="$build/bin/veltran-stack"
[ -x "$stacker" ] || { echo "no $stacker: build first (ninja -C $build veltran-stack)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }
mkdir -p "$work"

series() {  # name width height frames
  local dir="$work/$1"
  if [ ! -f "$dir/sample_$(printf %02d "$4").jpg" ]; then
    rm -rf "$dir"
    "$stacker" --make-sample "$dir" --size "$2x$3" --frames "$4" --quality 95 >/dev/null
  fi
  echo "$dir"
}

runs="${RUNS:-5}"

# best of $runs: prints "wall_seconds cpu_seconds peak_kb"
measure() {
  local best_s="" best_c="" best_kb=0 s u y c kb
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %U %S %M" -o "$work/.time" "$@" >/dev/null 2>&1
    read -r s u y kb <"$work/.time"
    c=$(awk "BEGIN{print $u + $y}")
    if [ -z "$best_s" ] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s; fi
    if [ -z "$best_c" ] || awk "BEGIN{exit !($c < $best_c)}"; then best_c=$c; fi
    [ "$kb" -gt "$best_kb" ] && best_kb=$kb
  done
  echo "$best_s $best_c $best_kb"
}

threads="${THREADS:-1 2 4}"
printf "%-11s %6s %7s %9s %9s %6s %9s %9s %6s %9s %9s\n" size frames threads decode_s stack_s ratio \
  dec_cpu_s stk_cpu_s ratio peak_MB limit_MB
declare -A peak
for series in "2048 1536 10" "2048 1536 40" "6000 4000 10" "6000 4000 40"; do
  read -r w h n <<<"$series"
  dir=$(series "s${w}x${h}_$n" "$w" "$h" "$n")
  out="$work/out_${w}x${h}_$n"
  rm -rf "$out"; mkdir -p "$out"
  read -r dec dcpu _ < <(measure "$stacker" --decode-only "$dir"/sample_*.jpg)
  frame_mb=$(awk "BEGIN{printf \"%.1f\", $w*$h*3/1048576}")
  limit=$(awk "BEGIN{printf \"%.0f\", 25*$frame_mb+100}")
  for t in $threads; do
    read -r stk scpu kb < <(measure "$stacker" --threads "$t" --output-dir "$out" "$dir"/sample_*.jpg)
    peak["$w.$n.$t"]=$kb
    printf "%-11s %6d %7d %9.2f %9.2f %6.2f %9.2f %9.2f %6.2f %9.0f %9.0f\n" "${w}x${h}" "$n" "$t" "$dec" "$stk" \
      "$(awk "BEGIN{print $stk/$dec}")" "$dcpu" "$scpu" "$(awk "BEGIN{print $scpu/$dcpu}")" \
      "$(awk "BEGIN{print $kb/1024}")" "$limit"
  done
done
for w in 2048 6000; do
  for t in $threads; do
    awk -v a="${peak[$w.10.$t]}" -v b="${peak[$w.40.$t]}" -v w="$w" -v t="$t" \
      'BEGIN{printf "peak 40 vs 10 frames at width %s, %s threads: %+.1f %%\n", w, t, (b-a)*100/a}'
  done
done
echo "series and results in $work"
