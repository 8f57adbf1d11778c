#!/usr/bin/env bash
# A 20,000 x 20,000 grey scan at working scales (bench_raster's
# BM_BigSheet: a 1,000 x 700 view at 1:3125 and 1:5000, the first view, the
# same view again and a pan, by the own reader and the imaging library),
# side by side in one run with another build of the same benchmark (the last
# main, with BigSheetBench.cpp copied into its bench/raster).
# Usage: bench/big_sheet.sh [build folder] [other build folder]
#        (configured with -DTOLVANE_BENCH=ON)
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//; 1s/^/usage: bench\/big_sheet.sh [build folder] [other build folder]\n/'; exit 0 ;; esac
cd "$(dirname "$0")/.."
build=${1:-build}
other=${2:-}
bench="$build/bench/bench_raster"
[ -x "$bench" ] || { echo "No $bench: build with -DTOLVANE_BENCH=ON first" >&2; exit 2; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export TOLVANE_BENCH_DIR="$dir" QT_QPA_PLATFORM=offscreen
# The sheet is written first, outside the timed runs.
"$bench" --benchmark_filter=BM_BigSheetOwn5000Again --benchmark_min_time=0.01 >/dev/null 2>&1
echo "big.tiff: $(( $(stat -c %s "$dir/big.tiff") / 1048576 )) MB, 20000 x 20000"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

run() {
  "$1" --benchmark_filter=BM_BigSheet --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, '/_median/ {gsub(/"/, "", $1); sub(/\/real_time_median/, "", $1); printf "  %-34s %8.1f ms (processor %.1f ms)\n", $1, $3, $4}'
}
echo
echo "This build (medians of 5):"
run "$bench"
if [ -n "$other" ]; then
  echo "$other (medians of 5):"
  run "$other/bench/bench_raster"
fi
