#!/usr/bin/env bash
# Builds the Debian package of a build folder, unpacks it into a temporary
# root and checks what an install would get: the programs run from there, the
# package lists its dependencies, the desktop files pass their validators.
# Usage: check_package.sh BUILD_DIR VERSION. Exit 77: cannot be checked here.
set -euo pipefail
build=$1
version=$2
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing"; exit 77; }
command -v cpack >/dev/null || { echo "cpack missing"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb="$work/out/ferrymark_${version}_${arch}.deb"
[ -f "$deb" ] || { ls -l "$work/out"; fail "no package named $(basename "$deb")"; }

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6sql6-sqlite; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
grep -q fonts-wqy-microhei <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks fonts-wqy-microhei"

root="$work/root"
dpkg-deb -x "$deb" "$root"
id=io.github.ferrymark.Ferrymark
for file in usr/bin/ferrymark-cli \
            usr/share/man/man1/ferrymark-cli.1.gz \
            usr/share/bash-completion/completions/ferrymark-cli; do
    [ -f "$root/$file" ] || fail "$file is not in the package"
done
gui=no
grep -q '^FERRYMARK_GUI:BOOL=ON' "$build/CMakeCache.txt" && gui=yes
if [ $gui = yes ]; then
    for file in usr/bin/ferrymark \
                usr/share/applications/$id.desktop \
                usr/share/metainfo/$id.metainfo.xml \
                usr/share/icons/hicolor/scalable/apps/$id.svg \
                usr/share/ferrymark/help/Ferrymark_Help.html \
                usr/share/ferrymark/help/Ferrymark_about.html; do
        [ -f "$root/$file" ] || fail "$file is not in the package"
    done
    "$root/usr/bin/ferrymark" --version | grep -qx "ferrymark $version" || fail "ferrymark --version"
    if grep -q '^RSVG_CONVERT:FILEPATH=/' "$build/CMakeCache.txt"; then
        for size in 16 24 32 48 64 128 256; do
            [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}x${size} icon"
        done
    fi
    grep -q "release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo release"
    if grep -q '@FERRYMARK' "$root/usr/share/ferrymark/help/Ferrymark_about.html"; then
        fail "about page not configured"
    fi
fi

# The installed command-line program, run from the unpacked root.
[ "$("$root/usr/bin/ferrymark-cli" --version)" = "ferrymark-cli $version" ] || fail "ferrymark-cli --version"
data="$work/shop"
"$root/usr/bin/ferrymark-cli" --data-dir "$data" init || fail "ferrymark-cli init"
[ -s "$data/DB2.MDB" ] || fail "init made no DB2.MDB"
"$root/usr/bin/ferrymark-cli" --data-dir "$data" categories >/dev/null || fail "ferrymark-cli categories"

if [ $gui = no ]; then
    :
elif command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
else
    echo "desktop-file-validate not installed: desktop entry not validated"
fi
if [ $gui = no ]; then
    :
elif command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
else
    echo "appstreamcli not installed: metainfo not validated"
fi
echo "package $(basename "$deb") checked"
