#!/usr/bin/env bash
# Times ferrymark-cli export of a 20,000-row and a 100,000-row category into
# each format, alternating in the same run with the floor: sqlite3 writing the
# same rows as TAB-separated text piped through iconv to UTF-16LE, plus
# reading the same description files (cat to /dev/null; for Paipai, whose
# files have their description files beside them, cp of them into a folder
# beside the floor's file). Pictures are off,
# unless PICTURES is "pictures": then every row has its two picture files
# (20 KB each) in the picture store, the export copies them beside the file,
# and the floor adds `cp` of the same picture files into a folder beside its
# file.
#
#   bench/export_bench.sh [BUILD_DIR] [PAIRS] [FORMATS] [SIZES] [PICTURES]
#
# BUILD_DIR is a build with -DFERRYMARK_BENCH=ON (default build-bench), PAIRS
# the number of alternating runs per format and size (default 5), FORMATS a
# space-separated subset of "tb4 tb5 paipai general", SIZES the rows of the
# categories made (default "20000 100000"). Each export writes into
# an empty folder; a second export into the same folder (files there already)
# is timed too. Prints per format and size the median seconds of the export,
# of the floor and of the export again, rows per second, the median of the
# per-pair ratios (export / floor) and the export's peak memory.
# BENCH_WARMUP=0 leaves out the first untimed export of each format except
# the first one (the first open of the store tidies it once) and the Paipai
# one (it fills the Paipai table from the general rows once), and
# EXPORT_BENCH_AGAIN=0 the export again (printed as 0): for the hours-long
# big sizes. BENCH_PAIRS_LOG=FILE appends every finished pair to FILE as it
# ends ("export FORMAT ROWS SECONDS FLOOR_SECONDS RATIO PEAK_KB LOAD DATE").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
pairs=${2:-5}
formats=${3:-tb4 tb5 paipai general}
sizes=${4:-20000 100000}
pictures=${5:-no-pictures}
warmup=${BENCH_WARMUP:-1}
again_too=${EXPORT_BENCH_AGAIN:-1}
picture_option=--no-pictures
generator_option=()
if [ "$pictures" = pictures ]; then
    picture_option=
    total=0
    for size in $sizes; do total=$((total + size)); done
    generator_option=(--pictures "$total")
fi
cli="$build/src/ferrymark-cli"
gen="$build/bench/bench_export_data"
for tool in "$cli" "$gen" /usr/bin/time sqlite3 iconv; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrymark-export-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "generating the store in $work ..." >&2
# shellcheck disable=SC2086 # one argument per size
"$gen" "${generator_option[@]}" "$work/data" $sizes > "$work/categories"
db="$work/data/DB2.MDB"

# shellcheck source=bench/pairs.sh
. bench/pairs.sh

table_of() {
    case $1 in tb4|tb5) echo BabyData ;; paipai) echo PPData ;; general) echo BaseData ;; esac
}
# The statement giving the picture files the floor copies: two per row.
pictures_of() { # FORMAT TABLE CATEGORY
    local first=图片1
    [ "$1" = paipai ] && first=图片
    echo "select $first||'.jpg' from $2 where cID=$3 union all select 图片2||'.jpg' from $2 where cID=$3"
}
desc_of() {
    case $1 in tb4|tb5) echo 宝贝描述 ;; paipai) echo 商品详情 ;; general) echo 商品描述 ;; esac
}

printf '%-8s %7s %9s %9s %8s %10s %7s %8s\n' format rows export_s floor_s again_s rows/s ratio peak_MB
while read -r cid rows; do
    first=1
    for fmt in $formats; do
        out="$work/out/$fmt-$rows.csv"
        # One run first: fills the Paipai table from the general rows once,
        # and brings the files into the page cache for both sides alike.
        if [ "$warmup" = 1 ] || [ "$first" = 1 ] || [ "$fmt" = paipai ]; then
            "$cli" --data-dir "$work/data" export "$out" --format "$fmt" --category "$cid" \
                $picture_option --if-exists overwrite >/dev/null
        fi
        first=0
        table=$(table_of "$fmt")
        desc=$(desc_of "$fmt")
        : > "$work/e" ; : > "$work/f" ; : > "$work/r" ; : > "$work/m" ; : > "$work/a"
        for ((i = 0; i < pairs; i++)); do
            rm -rf "$work/out"
            /usr/bin/time -f '%e %M' -o "$work/t" \
                "$cli" --data-dir "$work/data" export "$out" --format "$fmt" --category "$cid" \
                $picture_option --if-exists overwrite >/dev/null
            read -r e m < "$work/t"
            /usr/bin/time -f '%e %M' -o "$work/t" bash -c '
                sqlite3 -csv -separator "$(printf "\t")" "$1" "select * from $2 where cID=$3" \
                    | iconv -f UTF-8 -t UTF-16LE > "$4"
                # Description paths are stored relative to the data folder.
                # A Paipai file has its description files beside it: copied.
                if [ "$9" = paipai ]; then
                    mkdir -p "$7"
                    sqlite3 "$1" "select $5 from $2 where cID=$3" | tr "\n" "\0" \
                        | (cd "$(dirname "$1")" && xargs -0 cp -t "$7")
                else
                    sqlite3 "$1" "select $5 from $2 where cID=$3" | tr "\n" "\0" \
                        | (cd "$(dirname "$1")" && xargs -0 cat > /dev/null)
                fi
                if [ "$6" = pictures ]; then
                    mkdir -p "$7"
                    sqlite3 "$1" "$8" | (cd "$(dirname "$1")/images" && tr "\n" "\0" | xargs -0 cp -t "$7")
                fi' _ "$db" "$table" "$cid" "$work/floor.csv" "$desc" "$pictures" "$work/floor" \
                "$(pictures_of "$fmt" "$table" "$cid")" "$fmt"
            rm -rf "$work/floor"
            read -r f _ < "$work/t"
            if [ "$again_too" = 1 ]; then
                /usr/bin/time -f '%e %M' -o "$work/t" \
                    "$cli" --data-dir "$work/data" export "$out" --format "$fmt" --category "$cid" \
                    $picture_option --if-exists overwrite >/dev/null
                read -r again am < "$work/t"
                echo "$again" >> "$work/a"; echo "$am" >> "$work/m"
            else
                echo 0 >> "$work/a"
            fi
            echo "$e" >> "$work/e"; echo "$f" >> "$work/f"; echo "$m" >> "$work/m"
            awk -v e="$e" -v f="$f" 'BEGIN {print e / f}' >> "$work/r"
            log_pair export "$fmt" "$rows" "$e" "$f" "$m"
        done
        e=$(median < "$work/e"); f=$(median < "$work/f"); r=$(median < "$work/r"); a=$(median < "$work/a")
        m=$(sort -g "$work/m" | tail -1)
        awk -v fmt="$fmt" -v rows="$rows" -v e="$e" -v f="$f" -v a="$a" -v r="$r" -v m="$m" 'BEGIN {
            printf "%-8s %7d %9.2f %9.2f %8.2f %10.0f %7.2f %8.1f\n", fmt, rows, e, f, a, rows / e, r, m / 1024 }'
        rm -rf "$work/out"
    done
done < "$work/categories"
