#!/usr/bin/env bash
# The picture of thumbnails in the grid and the description pane for the user
# guide (docs/images/thumbnails.png): a data folder with a category of
# listings whose picture columns name pictures of the store (drawn here with
# ImageMagick, one of them missing on purpose) and whose descriptions are
# files of the description store; the main window shown on it under Xvfb.
#
#   bench/thumbnail_shots.sh [BUILD_DIR] [OUTPUT_PNG]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
output=${2:-docs/images/thumbnails.png}
for tool in "$build/src/ferrymark" "$build/src/ferrymark-cli" xvfb-run convert import sqlite3 iconv xdotool; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
"$build/src/ferrymark-cli" --data-dir "$data" init >/dev/null
mkdir -p "$data/images" "$data/desc"

colours=(tomato gold seagreen steelblue orchid coral khaki turquoise salmon plum slateblue olivedrab)
titles=(纯棉短袖T恤 修身牛仔裤 针织开衫 连帽卫衣 雪纺连衣裙 休闲西装 羊毛围巾 帆布双肩包 运动跑鞋 真丝衬衫 格子半身裙 羽绒马甲)
sql="INSERT INTO Category(cID,cName,cImPath,pID,tID,isVisible) VALUES(1,'春季新款','',0,1,-1);"
for i in "${!titles[@]}"; do
    c=${colours[$i]}
    for side in a b c; do
        convert -size 480x480 "gradient:white-$c" -fill "$c" -draw "roundrectangle 90,120 390,400 40,40" \
            -fill white -font DejaVu-Sans-Bold -pointsize 90 -gravity center -annotate +0+30 "$((i + 1))$side" \
            "$data/images/item$i$side.jpg"
    done
    printf '<h2>%s</h2><p>面料舒适，做工精细，<b>包邮</b>。</p><ul><li>尺码：S M L XL</li><li>颜色：多色可选</li></ul>\r\n' \
        "${titles[$i]}" | iconv -f UTF-8 -t GB18030 >"$data/desc/item$i.htm"
    third="item${i}c"
    [ "$i" -ne 2 ] || third="removed-picture"
    price=$((59 + i * 20)).9
    sql+="INSERT INTO BaseData(bID,商品名称,商品数量,商品价格,图片1,图片2,图片3,商品描述,商家编码,省,市,cID,选择)
          VALUES($((i + 1)),'2025春 ${titles[$i]}',$((10 + i * 3)),$price,'item${i}a','item${i}b','$third',
                 'desc/item$i.htm','SKU-$((1001 + i))','浙江','杭州',1,$((i % 3 == 0 ? -1 : 0)));"
    sql+="INSERT INTO BabyData(宝贝名称,宝贝价格,宝贝数量,新图片,宝贝描述,商家编码,bID,cID,选择)
          VALUES('2025春 ${titles[$i]}',$price,$((10 + i * 3)),'item${i}a:1:0:|;item${i}b:1:1:|;$third:1:2:|;',
                 'desc/item$i.htm','SKU-$((1001 + i))',$((i + 1)),1,0);"
done
sqlite3 "$data/DB2.MDB" "$sql"

export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" LC_ALL=C.UTF-8
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
    "$1" --data-dir "$2" &
    app=$!
    for _ in $(seq 50); do
        window=$(xdotool search --onlyvisible --name "Ferrymark" 2>/dev/null | head -1 || true)
        [ -z "$window" ] || break
        sleep 0.2
    done
    xdotool windowmove "$window" 0 0 windowsize "$window" 1400 900
    sleep 1.5
    # The third listing: one of its pictures is missing from the store.
    xdotool mousemove 700 240 click 1
    sleep 1.5
    import -window root "$3"
    kill "$app"
' _ "$build/src/ferrymark" "$data" "$work/shot.png"
cp "$work/shot.png" "$output"
echo "$output"
