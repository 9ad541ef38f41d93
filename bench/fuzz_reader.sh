#!/usr/bin/env bash
# Builds the CSV reader's fuzz target with clang, libFuzzer and the address
# and undefined-behaviour sanitizers (into build-fuzz), and runs it.
#
#   bench/fuzz_reader.sh [SECONDS] [JOBS]
#
# SECONDS defaults to 900 (15 minutes); JOBS parallel fuzzing processes
# (default 1). The corpus grows in build-fuzz/fuzz-corpus (seeded with a few
# small files of each layout); a crash, hang or failed check is written to
# build-fuzz/fuzz-artifacts/ and ends the run with a non-zero status. Replay
# one with: build-fuzz/fuzz/fuzz_csv_reader FILE
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ferrymark_install "${FERRYMARK_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

seconds=${1:-900}
jobs=${2:-1}
build=${FERRYMARK_FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFERRYMARK_GUI=OFF -DFERRYMARK_FUZZ=ON >/dev/null
cmake --build "$build" -j2 --target fuzz_csv_reader

corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"

# Seeds: a control byte (see fuzz/fuzz_csv_reader.cpp), then the text.
seed() { # name control text [utf16|utf16be|gb18030]
    local file="$corpus/seed-$1"
    printf "$2" > "$file"
    case "${4:-}" in
    utf16) printf '%b' "$3" | iconv -f UTF-8 -t UTF-16LE >> "$file" ;;
    utf16be) printf '%b' "$3" | iconv -f UTF-8 -t UTF-16BE >> "$file" ;;
    gb18030) printf '%b' "$3" | iconv -f UTF-8 -t GB18030 >> "$file" ;;
    *) printf '%b' "$3" >> "$file" ;;
    esac
}
tb4='宝贝名称\t宝贝类目\t店铺类目\t宝贝价格\t宝贝描述\t宝贝属性\t新图片\t视频'
seed tb4-utf8 '\x20' "$tb4\r\n\"裙\"\t1\t\"1,2\"\t12.50\t\"<p a=\"\"b\"\">x\r\ny</p>\"\t\"1:2\"\t\"p:0:0:|;q:1:1:|;\"\t\r\n\r\nshort\t2\r\n3\tx\t\t\t\t\t\r\n"
seed tb4-utf16 '\x14' "$tb4\n\"a\tb\"\tabc\t\t1e2\t\"\"\t\t\"p:0:0:|;\"\tv\n" utf16
seed tb4-cr '\x48' "$tb4\r\"a\"\t1\r\"b\r\"\t2\t,3,\r" utf16
seed tb5 '\x62' "version 1.00\tx\r\ntitle\tcid\n宝贝名称\t宝贝类目\t店铺类目\t关联线下服务\textra\r\n\"t\"\t1\t\t\"s\"\tmore\r\n\"u\"\t\t\r\n"
seed paipai '\x21' "id\t商品名称\t市场价格\t图片\t图片2\t商品详情\t7天免邮包退\r\n1\t\"p\"\t9\t\"a.jpg\"\t\"../b.jpg\"\t\"d.htm\"\t\"x\"\r\n2\t\"q\"\t\t\t\t\"C:\\\\\\\\d\\\\\\\\e.HTML\"\r\n3\t\"r\"\t\t\t\t\"<b>\"\"t\"\"</b>\"\r\n"
# Spreadsheet-saved (comma) files without a mark, in GB18030 and UTF-8, and UTF-16BE.
seed tb4-comma-gb '\xa0' "宝贝名称,宝贝类目,\"店铺类目\",宝贝价格,宝贝描述\r\n\"裙,\"\"长\"\"\",1,\"1,2\",0.3,\"<p>\r\n</p>\"\r\n\r\n短,2\r\n" gb18030
seed tb5-comma-utf8 '\xe0' "version 1.00,,,\ntitle,cid,sku_barcode,user_name\n宝贝名称,宝贝类目,sku 条形码,用户名称\n\"t\",1,\"b\"\"c\",u\n"
seed paipai-utf16be '\x81' "\"id\"\t\"商品名称\"\t\"市场价\"\t\"商品详情\"\r\n-1\t\"p\"\t9\t\"{A}.htm\"" utf16be

# Allocation stacks are not recorded (most of the time went there); crash
# reports keep their own stack.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
"$build/fuzz/fuzz_csv_reader" -max_total_time="$seconds" -timeout=10 -max_len=120000 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "${parallel[@]}" "$corpus"
