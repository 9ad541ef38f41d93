#!/usr/bin/env bash
# Import and export at growing sizes: for each size, import_bench.sh (Taobao
# 4.x, 5.x and Paipai files, pictures off) and export_bench.sh (all four
# formats, pictures off), each against its own floor in the same run, with
# the peak memory of every run. Sizes run smallest first, so a run cut short
# still leaves the smaller tables. Not part of the tests.
#
#   bench/scale_bench.sh [BUILD_DIR] [PAIRS] [SIZES] [LOG]
#
# BUILD_DIR as for the two scripts (default build-bench), PAIRS alternating
# runs per kind and size (default 3), SIZES (default "20000 100000 1000000"),
# LOG a file that receives the output as well (default scale_bench.log in the
# current folder). A 1,000,000-row size needs about 25 GB of free space in
# TMPDIR (the generated files, a store and its 1,000,000 description files)
# and hours on a 2-core machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build-bench}")
pairs=${2:-3}
sizes=${3:-20000 100000 1000000}
log=$(realpath "${4:-scale_bench.log}")
: > "$log"
for rows in $sizes; do
    {
        echo "== $rows rows, $pairs pairs, $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
        echo "-- import"
        IMPORT_BENCH_EXTRAS=0 "$here/import_bench.sh" "$build" "$pairs" "tb4 tb5 paipai" "$rows"
        echo "-- export"
        "$here/export_bench.sh" "$build" "$pairs" "tb4 tb5 paipai general" "$rows"
    } 2>&1 | tee -a "$log"
done
