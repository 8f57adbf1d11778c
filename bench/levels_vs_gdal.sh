#!/usr/bin/env bash
# Reduced views of a 124-megapixel grey scan (9,350 x 13,244, LZW): drawn
# whole at 1:5000 (the first view, and redrawn) and a 1,280 x 800 view at a
# sixth panned across it (bench_raster's BM_ReducedView), and of a
# 20,000 x 20,000 one at working scales: a 1,000 x 700 view at 1:3125 and
# 1:5000, the first view, the same view again and a pan (BM_BigSheet), by
# the own reader and the imaging library, side by side in one run with
# another build of the same benchmarks (the last main, with its sources of
# bench/raster copied in) and with gdal_translate -r average of the first
# sheet's windows to the same sizes.
# Usage: bench/levels_vs_gdal.sh [build folder] [other build folder]
#        (configured with -DTOLVANE_BENCH=ON; gdal_translate comes with gdal-bin)
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//; 1s/^/usage: bench\/levels_vs_gdal.sh [build folder] [other build folder]\n/'; exit 0 ;; esac
cd "$(dirname "$0")/.."
build=${1:-build}
other=${2:-}
bench="$build/bench/bench_raster"
[ -x "$bench" ] || { echo "No $bench: build with -DTOLVANE_BENCH=ON first" >&2; exit 2; }
command -v gdal_translate >/dev/null || { echo "gdal_translate is not installed (gdal-bin)" >&2; exit 2; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export TOLVANE_BENCH_DIR="$dir" QT_QPA_PLATFORM=offscreen
# The sheets are written first, outside the timed runs.
"$bench" --benchmark_filter='BM_ReducedViewOwnRedraw|BM_BigSheetOwn5000Again' --benchmark_min_time=0.01 >/dev/null 2>&1
echo "grey.tiff: $(( $(stat -c %s "$dir/grey.tiff") / 1048576 )) MB, 9350 x 13244"
echo "big.tiff: $(( $(stat -c %s "$dir/big.tiff") / 1048576 )) MB, 20000 x 20000"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

run() {
  "$1" --benchmark_filter='BM_ReducedView|BM_BigSheet' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, '/_median/ {gsub(/"/, "", $1); sub(/\/real_time_median/, "", $1); printf "  %-34s %8.1f ms (processor %.1f ms)\n", $1, $3, $4}'
}
echo
echo "This build (medians of 5):"
run "$bench"
if [ -n "$other" ]; then
  echo "$other (medians of 5):"
  run "$other/bench/bench_raster"
fi

. bench/best_ms.sh
echo
echo "gdal_translate -r average (median of 5, process start included):"
echo "  whole at 1:5000 (719 x 1019):   $(median_ms gdal_translate -q -outsize 719 1019 -r average "$dir/grey.tif" "$dir/whole.tif") ms"
echo "  a view at a sixth (1280 x 800):  $(median_ms gdal_translate -q -srcwin 768 480 7680 4800 -outsize 1280 800 -r average "$dir/grey.tif" "$dir/pan.tif") ms"
