#!/usr/bin/env bash
# The data-safety probes at full size: 200,000-row Taobao 4.x and 5.x files
# imported by ferrymark-cli and killed with SIGKILL at several moments; after
# each kill the next start must show the whole file or nothing, no hidden
# category, no 5.x staging rows and exactly one description file per stored
# row. Then two import-dir runs at once and two 5.x exports of one category at
# once must give exact counts. Prints one line per probe and exits 1 on the
# first that does not hold.
#
#   bench/faults_bench.sh [BUILD_DIR] [ROWS] [KILL_SECONDS]
#
# BUILD_DIR is a build with -DFERRYMARK_BENCH=ON (default build-bench), ROWS
# the file size (default 200000), KILL_SECONDS the moments (default "1 5 20").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
rows=${2:-200000}
moments=${3:-1 5 20}
cli="$build/src/ferrymark-cli"
gen="$build/bench/bench_import_data"
for tool in "$cli" "$gen" sqlite3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (build with -DFERRYMARK_BENCH=ON)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrymark-faults-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

q() { sqlite3 "$work/data/DB2.MDB" "$1"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

for kind in tb4 tb5; do
    file=$("$gen" "$work/files" "$kind" "$rows")
    for moment in $moments; do
        rm -rf "$work/data"
        "$cli" --data-dir "$work/data" import "$file" --kind taobao --no-pictures >/dev/null 2>&1 &
        pid=$!
        sleep "$moment"
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        # The next start cleans up.
        "$cli" --data-dir "$work/data" categories >/dev/null
        stored=$(q "select count(*) from BabyData")
        hidden=$(q "select count(*) from Category where isVisible=0")
        staging=$(q "select count(*) from BabyNewData")
        general=$(q "select count(*) from BaseData")
        referenced=$(q "select count(distinct 宝贝描述) from BabyData")
        files=$(find "$work/data/desc" -type f 2>/dev/null | wc -l)
        printf '%-4s killed after %3ss: %7d rows, %d hidden, %d staging, %d general, %d files for %d descriptions\n' \
            "$kind" "$moment" "$stored" "$hidden" "$staging" "$general" "$files" "$referenced"
        { [ "$stored" = 0 ] || [ "$stored" = "$rows" ]; } || fail "partial import"
        [ "$hidden" = 0 ] && [ "$staging" = 0 ] && [ "$general" = "$stored" ] || fail "leftovers"
        [ "$files" = "$referenced" ] || fail "description files do not match the rows"
    done
    rm -rf "$work/files"
done

# Two folder imports at once.
rm -rf "$work/data"
per=$((rows / 10))
for shop in a b; do
    for i in 1 2 3; do
        "$gen" "$work/$shop/f$i" tb4 "$per" >/dev/null
    done
done
"$cli" --data-dir "$work/data" import-dir "$work/a" --kind taobao --no-pictures >/dev/null 2>&1 &
first=$!
"$cli" --data-dir "$work/data" import-dir "$work/b" --kind taobao --no-pictures >/dev/null 2>&1 &
second=$!
wait "$first" && wait "$second" || fail "an import-dir run failed"
stored=$(q "select count(*) from BabyData")
echo "two import-dir runs of 3 x $per rows each: $stored rows"
[ "$stored" = $((6 * per)) ] || fail "import-dir counts"

# Two 5.x exports of one category at once.
rm -rf "$work/data" "$work/out"
mkdir -p "$work/out"
file=$("$gen" "$work/files" tb4 "$rows")
"$cli" --data-dir "$work/data" import "$file" --kind taobao --no-pictures >/dev/null
for n in 1 2; do
    "$cli" --data-dir "$work/data" export "$work/out/$n.csv" --format tb5 --category 1 --no-pictures >/dev/null 2>&1 &
    eval "export$n=\$!"
done
wait "$export1" && wait "$export2" || fail "an export failed"
for n in 1 2; do
    count=$("$cli" --data-dir "$work/check$n" import "$work/out/$n.csv" --kind taobao --no-pictures |
        sed -n 's/.*个文件，\([0-9]*\) 条记录.*/\1/p')
    echo "5.x export $n of $rows rows: $count rows"
    [ "$count" = "$rows" ] || fail "5.x export counts"
done
echo "all probes hold"
