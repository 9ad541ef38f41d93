#!/usr/bin/env bash
# Import and export on a PostgreSQL store with the server on this machine,
# each alternating in the same run with its floor, and the peak memory of
# the program.
#
#   bench/pg_bench.sh [BUILD_DIR] [PAIRS] [SIZES] [KINDS] [FORMATS]
#
# BUILD_DIR is a build with -DFERRYMARK_BENCH=ON (default build-bench), PAIRS
# the alternating runs per case (default 3), SIZES the rows (default
# "20000 100000"), KINDS the import kinds (subset of "tb4 tb5 paipai", default
# tb4, "" for none), FORMATS the export formats (subset of "tb4 tb5 paipai
# general", default "tb4 general", "" for none).
#
# The script starts a throwaway server (initdb into a temporary folder as the
# postgres user, listening on 127.0.0.1 only, fsync off as in the tests) and
# removes it on every way out.
#
# Import: ferrymark-cli --database URL import FILE --no-pictures into a fresh
# database whose tables the program made beforehand (init), against the floor
# `psql \copy` of the same rows as TSV into a table of text columns plus
# `psql \copy` of as many 4 KB description pieces as (path, bytes) rows into
# a two-column table (on a server store descriptions are rows too).
# Export: bench_export_data makes a data folder, whose rows go to the server
# with \copy and whose description files become rows there (read by the
# server itself), then ferrymark-cli --database URL export --no-pictures of
# each category, against the floor `psql \copy (SELECT ...) TO STDOUT` of the
# same rows piped through iconv to UTF-16LE plus a binary \copy of the bytes
# of their description rows (for Paipai, whose descriptions are files beside
# the CSV, written one file per row).
#
# PG_BENCH_PICTURES=1 runs both with pictures (the script's SIZES then best
# 20000 alone): the import files name five 2 KB pictures per Taobao row and
# two per Paipai row, the export rows two of 20 KB each. The import floor
# then also copies the picture bytes as (name, bytes) rows; the export floor
# also writes the bytes of the store's pictures out of a binary \copy into
# as many files of 20 KB in the target folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-bench}")
pairs=${2:-3}
sizes=${3:-20000 100000}
kinds=${4-tb4}
formats=${5-tb4 general}
with_pictures=${PG_BENCH_PICTURES:-0}
cli="$build/src/ferrymark-cli"
gen_import="$build/bench/bench_import_data"
gen_export="$build/bench/bench_export_data"
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
for tool in "$cli" "$gen_import" "$gen_export" /usr/bin/time iconv od sqlite3 "$pg_bin/initdb" "$pg_bin/pg_ctl" psql; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (build with -DFERRYMARK_BENCH=ON; apt-get install postgresql)" >&2; exit 1; }
done

# --- The server ----------------------------------------------------------------
as_postgres() {
    if [ "$(id -un)" = postgres ]; then "$@"
    elif [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"
    else sudo -u postgres "$@"
    fi
}
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrymark-pg-bench.XXXXXX")
chmod 755 "$work"
pg_dir="$work/server"
cleanup() {
    as_postgres "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir -p "$pg_dir"
chown postgres: "$pg_dir" 2>/dev/null || sudo chown postgres: "$pg_dir"
port=
for p in $(seq 56432 56632); do
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { port=$p; break; }
done
[ -n "$port" ] || { echo "no free port" >&2; exit 1; }
as_postgres "$pg_bin/initdb" -D "$pg_dir/data" -U postgres -E UTF8 --locale=C.UTF-8 --auth=trust >/dev/null
as_postgres "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$pg_dir -c fsync=off" start >/dev/null
export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres
url() { echo "postgresql://postgres@127.0.0.1:$port/$1"; }
fresh_db() { psql -q -d postgres -c "DROP DATABASE IF EXISTS $1 WITH (FORCE)" -c "CREATE DATABASE $1" >/dev/null; }
# ---------------------------------------------------------------------------------

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
cli_kind() { case $1 in paipai) echo paipai ;; *) echo taobao ;; esac; }

import_once() { # base kind: prints "seconds peakKB"
    fresh_db shop
    rm -rf "$work/data"
    "$cli" --data-dir "$work/data" --database "$(url shop)" init >/dev/null
    local pictures=(--no-pictures)
    [ "$with_pictures" = 1 ] && pictures=(--pictures "$1")
    /usr/bin/time -f '%e %M' -o "$work/t" \
        "$cli" --data-dir "$work/data" --database "$(url shop)" import "$1.csv" --kind "$(cli_kind "$2")" \
        "${pictures[@]}" >/dev/null
    cat "$work/t"
}

# Notes one pair: our seconds, the floor's, our peak KB (and their ratio).
record_pair() {
    echo "$1" >> "$work/e"; echo "$2" >> "$work/f"; echo "$3" >> "$work/m"
    awk -v e="$1" -v f="$2" 'BEGIN {print e / f}' >> "$work/r"
}
# Prints the line of the pairs noted: FORMAT NAME ROWS.
report_pairs() {
    local e f r m
    e=$(median < "$work/e"); f=$(median < "$work/f"); r=$(median < "$work/r")
    m=$(sort -g "$work/m" | tail -1)
    awk -v fmt="$1" -v name="$2" -v rows="$3" -v e="$e" -v f="$f" -v r="$r" -v m="$m" 'BEGIN {
        printf fmt, name, rows, e, f, rows / e, r, m / 1024 }'
}

# The description bytes as rows for the floor: one (path, \\x hex) line per 4 KB
# piece, made once per file outside the timed part (the program encodes its
# own bytes inside its time).
desc_rows() { # base
    od -An -v -tx1 -w4096 "$1.desc" | tr -d ' ' | awk '{printf "desc/d%06d.htm\t\\\\x%s\n", NR, $0}' > "$1.desc.tsv"
    : > "$1.pictures.tsv"
    if [ "$with_pictures" = 1 ]; then
        # shellcheck disable=SC2016 # perl's own variables
        find "$1" -type f -print0 | perl -0 -ne 'chomp; open(my $f, "<:raw", $_) or die; local $/;
            my $b = <$f>; my ($n) = m{([^/]+)$}; print "$n\t\\\\x", unpack("H*", $b), "\n"' > "$1.pictures.tsv"
    fi
}

import_floor_once() { # base: prints "seconds"
    local columns
    columns=$(head -n 1 "$1.tsv" | awk -F'\t' '{for (i = 1; i <= NF; i++) printf "%sc%d text", (i > 1 ? "," : ""), i}')
    fresh_db floor
    psql -q -d floor -c "CREATE TABLE t($columns)" -c "CREATE TABLE d(path text, bytes bytea)" \
        -c "CREATE TABLE p(name text, bytes bytea)" >/dev/null
    /usr/bin/time -f '%e' -o "$work/t" bash -c '
        tail -n +2 "$1.tsv" | psql -q -d floor -c "\copy t FROM STDIN WITH (FORMAT csv, DELIMITER E'"'"'\t'"'"', QUOTE E'"'"'\b'"'"')" &&
        psql -q -d floor -c "\copy d FROM '"'"'$1.desc.tsv'"'"'" &&
        psql -q -d floor -c "\copy p FROM '"'"'$1.pictures.tsv'"'"'"' _ "$1"
    cat "$work/t"
}

echo "# import (medians of $pairs alternating pairs)"
printf '%-7s %7s %9s %9s %10s %7s %9s\n' kind rows import_s floor_s rows/s ratio peak_MB
for rows in $sizes; do
    for kind in $kinds; do
        picture_option=()
        [ "$with_pictures" = 1 ] && picture_option=(--pictures)
        base=$("$gen_import" "$work/files" "$kind" "$rows" "${picture_option[@]}")
        base=${base%.csv}
        desc_rows "$base"
        import_once "$base" "$kind" >/dev/null
        import_floor_once "$base" >/dev/null
        : > "$work/e"; : > "$work/f"; : > "$work/r"; : > "$work/m"
        for ((i = 0; i < pairs; i++)); do
            read -r e m < <(import_once "$base" "$kind")
            f=$(import_floor_once "$base")
            record_pair "$e" "$f" "$m"
        done
        report_pairs "%-7s %7d %9.2f %9.2f %10.0f %7.2f %9.1f\n" "$kind" "$rows"
        rm -rf "$work/files" "$work/data"
    done
done

# Writes each field of a one-column binary COPY on stdin into a file of its
# own in folder $1.
write_fields() {
    mkdir -p "$1"
    # shellcheck disable=SC2016 # perl's own variables
    perl -e 'binmode STDIN; my $dir = shift; my ($header, $count, $length, $bytes);
        read(STDIN, $header, 19) == 19 or die "no COPY header";
        for (my $n = 0; read(STDIN, $count, 2) == 2 && unpack("n", $count) != 0xffff; ++$n) {
            read(STDIN, $length, 4) == 4 or die "cut short"; my $size = unpack("N", $length);
            read(STDIN, $bytes, $size) == $size or die "cut short";
            open(my $f, ">:raw", sprintf("%s/d%06d.htm", $dir, $n)) or die; print $f $bytes; close $f or die;
        }' "$1"
}
export -f write_fields

table_of() { case $1 in tb4|tb5) echo BabyData ;; paipai) echo PPData ;; general) echo BaseData ;; esac; }
desc_of() { case $1 in tb4|tb5) echo 宝贝描述 ;; paipai) echo 商品详情 ;; general) echo 商品描述 ;; esac; }

echo
echo "# export (medians of $pairs alternating pairs)"
# The export store: bench_export_data fills a data folder, then its rows go
# to the server with \copy and its description files with one INSERT that
# reads them on the server (the same machine), as migrate --to would leave
# them but in minutes less at 100,000 rows.
# shellcheck disable=SC2086 # one argument per size
export_pictures=0
if [ "$with_pictures" = 1 ]; then
    for size in $sizes; do export_pictures=$((export_pictures + size)); done
fi
# shellcheck disable=SC2086 # one argument per size
"$gen_export" --pictures "$export_pictures" "$work/data" $sizes > "$work/categories"
"$cli" --data-dir "$work/data" categories > /dev/null # description paths made relative
fresh_db shop
"$cli" --data-dir "$work/server-data" --database "$(url shop)" init > /dev/null
start=$(date +%s.%N)
for table in Category BaseData BabyData; do
    quoted=$(sqlite3 "$work/data/DB2.MDB" "SELECT group_concat('\"' || name || '\"', ',') FROM pragma_table_info('$table')")
    sqlite3 -csv "$work/data/DB2.MDB" "SELECT * FROM $table" \
        | psql -q -d shop -c "\copy \"$table\"($quoted) FROM STDIN WITH (FORMAT csv)"
done
psql -q -d shop -c "INSERT INTO \"StoredDescription\"(\"Path\", \"Bytes\")
    SELECT 'desc/' || f, pg_read_binary_file('$work/data/desc/' || f) FROM pg_ls_dir('$work/data/desc') AS f" \
    -c "INSERT INTO \"StoredPicture\"(\"Name\", \"Bytes\")
    SELECT f, pg_read_binary_file('$work/data/images/' || f) FROM pg_ls_dir('$work/data/images') AS f" \
    -c "ANALYZE" >/dev/null
echo "export store on the server ($(psql -At -d shop -c 'SELECT count(*) FROM "BaseData"') listings," \
    "$(psql -At -d shop -c 'SELECT count(*) FROM "StoredDescription"') descriptions):" \
    "$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN {printf "%.1f", e - s}') s"
printf '%-8s %7s %9s %9s %10s %7s %8s\n' format rows export_s floor_s rows/s ratio peak_MB
store=(--data-dir "$work/server-data" --database "$(url shop)")
export_option=(--no-pictures)
[ "$with_pictures" = 1 ] && export_option=()
while read -r cid rows; do
    for fmt in $formats; do
        out="$work/out/$fmt-$rows.csv"
        # One run first: fills a layout table from the general rows once.
        "$cli" "${store[@]}" export "$out" --format "$fmt" --category "$cid" "${export_option[@]}" --if-exists overwrite >/dev/null
        table=$(table_of "$fmt")
        desc=$(desc_of "$fmt")
        : > "$work/e"; : > "$work/f"; : > "$work/r"; : > "$work/m"
        for ((i = 0; i < pairs; i++)); do
            rm -rf "$work/out"
            /usr/bin/time -f '%e %M' -o "$work/t" \
                "$cli" "${store[@]}" export "$out" --format "$fmt" --category "$cid" "${export_option[@]}" >/dev/null
            read -r e m < "$work/t"
            # The floor: the same rows as text in UTF-16, the bytes of their
            # description rows (for Paipai, whose descriptions are files
            # beside the CSV, written one file per row, as the pictures
            # are), and with pictures the pictures as files.
            rm -rf "$work/floor-pictures" "$work/floor-desc"
            desc_sink=/dev/null
            [ "$fmt" = paipai ] && desc_sink="$work/floor-desc"
            /usr/bin/time -f '%e' -o "$work/t" bash -c '
                psql -q -d shop -c "\copy (SELECT * FROM \"$1\" WHERE \"cID\"=$2) TO STDOUT" \
                    | iconv -f UTF-8 -t UTF-16LE > "$3"
                psql -q -d shop -c "\copy (SELECT d.\"Bytes\" FROM \"$1\" t JOIN \"StoredDescription\" d
                    ON d.\"Path\" = t.\"$4\" WHERE t.\"cID\"=$2) TO STDOUT WITH (FORMAT binary)" \
                    | if [ "$7" = /dev/null ]; then cat > /dev/null; else write_fields "$7"; fi
                if [ "$5" = 1 ]; then
                    mkdir -p "$6"
                    psql -q -d shop -c "\copy (SELECT \"Bytes\" FROM \"StoredPicture\") TO STDOUT WITH (FORMAT binary)" \
                        | split -b 20480 -a 6 - "$6/p"
                fi' \
                _ "$table" "$cid" "$work/floor.csv" "$desc" "$with_pictures" "$work/floor-pictures" "$desc_sink"
            read -r f < "$work/t"
            record_pair "$e" "$f" "$m"
        done
        report_pairs "%-8s %7d %9.2f %9.2f %10.0f %7.2f %8.1f\n" "$fmt" "$rows"
        rm -rf "$work/out"
    done
done < "$work/categories"
