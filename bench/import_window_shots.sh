#!/usr/bin/env bash
# The import window's pictures for the user guide (docs/images/import-file.png,
# import-folder.png, import-progress.png) and its timing: generates a 20,000-row
# Taobao 4.x file with pictures, names it like a seller's file
# (.../淘宝/店铺.csv with its picture folder 店铺/) and imports it through the
# window under Xvfb with bench_import_window. Then, unless PAIRS is 0, PAIRS
# alternating imports of the same file without pictures through the window and
# through ferrymark-cli.
#
#   bench/import_window_shots.sh [BUILD_DIR] [PAIRS]
#
# BUILD_DIR is a build with -DFERRYMARK_BENCH=ON and the windows (default
# build-bench); PAIRS defaults to 3.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
pairs=${2:-3}
gen="$build/bench/bench_import_data"
window="$build/bench/bench_import_window"
cli="$build/src/ferrymark-cli"
for tool in "$gen" "$window" "$cli" xvfb-run /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (build with -DFERRYMARK_BENCH=ON)" >&2; exit 1; }
done

# A fixed folder, so that the pictures show a path a seller might have.
work="${TMPDIR:-/tmp}/店主"
[ ! -e "$work" ] || { echo "$work exists already; remove it first" >&2; exit 1; }
mkdir -p "$work/淘宝"
trap 'rm -rf "$work"' EXIT
"$gen" "$work" tb4 20000 --pictures >/dev/null
mv "$work/tb4-20000.csv" "$work/淘宝/店铺.csv"
mv "$work/tb4-20000" "$work/淘宝/店铺"
rm -f "$work"/tb4-20000.*

run_window() { LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1400x900x24" "$window" "$@" 2>/dev/null; }

echo "with pictures, through the window (pictures into docs/images):"
run_window "$work/淘宝/店铺.csv" docs/images
for ((i = 1; i <= pairs; i++)); do
    echo "pair $i without pictures:"
    run_window --no-pictures "$work/淘宝/店铺.csv"
    rm -rf "$work/data"
    /usr/bin/time -f "  ferrymark-cli: seconds %e, peak %M KB" \
        "$cli" --data-dir "$work/data" import "$work/淘宝/店铺.csv" --kind taobao --no-pictures >/dev/null
done
