#!/usr/bin/env bash
# Times ferrymark-cli import of generated Taobao 4.x, 5.x and Paipai files of
# 20,000 and 100,000 rows (pictures off), alternating in the same run with the
# floor: sqlite3's .import of the same rows as UTF-8 TSV into a fresh database
# file (its default journal) plus creating as many 4 KB files in one folder
# (split -b 4096). Each import starts from an empty data folder. Then one
# import per kind of 20,000 rows with pictures, and the parser alone.
#
#   bench/import_bench.sh [BUILD_DIR] [PAIRS] [KINDS] [SIZES]
#
# BUILD_DIR is a build with -DFERRYMARK_BENCH=ON (default build-bench), PAIRS
# the number of alternating runs per kind and size (default 5), KINDS a subset
# of "tb4 tb5 paipai", SIZES of "20000 100000". Prints per kind and size the
# median seconds of both, rows per second, the median of the per-pair ratios
# and the import's peak memory. IMPORT_BENCH_EXTRAS=0 leaves out the runs with
# pictures and the parser alone. BENCH_WARMUP=0 leaves out the first
# untimed run of each side (the generator has just written the files, so
# they are in the page cache anyway): for the hours-long big sizes.
# BENCH_PAIRS_LOG=FILE appends every finished pair to FILE as it ends
# ("import KIND ROWS SECONDS FLOOR_SECONDS RATIO PEAK_KB LOAD DATE"), so a
# run cut short still leaves the pairs it finished.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
pairs=${2:-5}
kinds=${3:-tb4 tb5 paipai}
sizes=${4:-20000 100000}
extras=${IMPORT_BENCH_EXTRAS:-1}
warmup=${BENCH_WARMUP:-1}
cli="$build/src/ferrymark-cli"
gen="$build/bench/bench_import_data"
parse="$build/bench/bench_csv_parse"
for tool in "$cli" "$gen" "$parse" /usr/bin/time sqlite3 split; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (build with -DFERRYMARK_BENCH=ON)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrymark-import-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/pairs.sh
. bench/pairs.sh
cli_kind() { case $1 in paipai) echo paipai ;; *) echo taobao ;; esac; }

import_once() { # file kind [options...]: prints "seconds peakKB"
    local file=$1 kind=$2
    shift 2
    rm -rf "$work/data"
    /usr/bin/time -f '%e %M' -o "$work/t" \
        "$cli" --data-dir "$work/data" import "$file" --kind "$(cli_kind "$kind")" "$@" >/dev/null
    cat "$work/t"
}

floor_once() { # base: prints "seconds"
    local base=$1
    rm -rf "$work/floor"
    mkdir -p "$work/floor/desc"
    /usr/bin/time -f '%e' -o "$work/t" bash -c '
        sqlite3 "$1/floor.db" ".mode tabs" ".import $2.tsv t" &&
        split -b 4096 -a 6 "$2.desc" "$1/desc/d"' _ "$work/floor" "$base"
    cat "$work/t"
}

printf '%-7s %7s %9s %9s %10s %7s %9s\n' kind rows import_s floor_s rows/s ratio peak_MB
for rows in $sizes; do
    for kind in $kinds; do
        base=$("$gen" "$work/files" "$kind" "$rows")
        base=${base%.csv}
        # One run of each first, so both sides start with the files in the page cache.
        if [ "$warmup" = 1 ]; then
            import_once "$base.csv" "$kind" --no-pictures >/dev/null
            floor_once "$base" >/dev/null
        fi
        : > "$work/e"; : > "$work/f"; : > "$work/r"; : > "$work/m"
        for ((i = 0; i < pairs; i++)); do
            read -r e m < <(import_once "$base.csv" "$kind" --no-pictures)
            f=$(floor_once "$base")
            echo "$e" >> "$work/e"; echo "$f" >> "$work/f"; echo "$m" >> "$work/m"
            awk -v e="$e" -v f="$f" 'BEGIN {print e / f}' >> "$work/r"
            log_pair import "$kind" "$rows" "$e" "$f" "$m"
        done
        e=$(median < "$work/e"); f=$(median < "$work/f"); r=$(median < "$work/r")
        m=$(sort -g "$work/m" | tail -1)
        awk -v k="$kind" -v rows="$rows" -v e="$e" -v f="$f" -v r="$r" -v m="$m" 'BEGIN {
            printf "%-7s %7d %9.2f %9.2f %10.0f %7.2f %9.1f\n", k, rows, e, f, rows / e, r, m / 1024 }'
        if [ "$kind" = tb4 ] && [ "$rows" = "${sizes%% *}" ]; then
            "$parse" "$base.csv" taobao > "$work/parse"
        fi
        rm -rf "$work/files" "$work/data" "$work/floor"
    done
done

[ "$extras" = 1 ] || exit 0

echo
echo "with pictures (5 per Taobao row, 2 per Paipai row, 2 KB each), ${sizes%% *} rows:"
for kind in $kinds; do
    base=$("$gen" "$work/files" "$kind" "${sizes%% *}" --pictures)
    base=${base%.csv}
    read -r e m < <(import_once "$base.csv" "$kind" --pictures "$base")
    awk -v k="$kind" -v rows="${sizes%% *}" -v e="$e" -v m="$m" 'BEGIN {
        printf "%-7s %7d %9.2f s %10.0f rows/s %9.1f MB\n", k, rows, e, rows / e, m / 1024 }'
    rm -rf "$work/files" "$work/data"
done

if [ -s "$work/parse" ]; then
    echo
    echo "parser alone (tb4, ${sizes%% *} rows): $(cat "$work/parse")"
fi
