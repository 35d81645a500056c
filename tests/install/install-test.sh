#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the desktop files there with the desktop's own
# validators, moves the whole tree elsewhere and starts the installed binary headless: it must read
# its resources from the moved prefix, not from the build folder.
#   install-test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/prefix"
p=$tmp/prefix
id=org.tiletrio.Tiletrio

[ -x "$p/bin/tiletrio" ] || fail "no bin/tiletrio"
[ -f "$p/share/tiletrio/Data.json" ] || fail "no share/tiletrio/Data.json"
[ ! -e "$p/share/tiletrio/.bake" ] || fail "the baker's stamps were installed"
[ -f "$p/share/tiletrio/AppIcon/128.png" ] || fail "no window icon among the resources"
for size in 16 24 32 48 64 128 256 512; do
  icon=$p/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$icon" ] || fail "no icon $icon"
  # The PNG header's width and height (bytes 16-23, big-endian).
  dims=$(od -An -j16 -N8 -tu1 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$icon is $dims"
done
desktop-file-validate "$p/share/applications/$id.desktop" || fail "desktop-file-validate refused the entry"
appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "appstreamcli refused the metainfo: $(appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml")"
grep -q "^Icon=$id$" "$p/share/applications/$id.desktop" || fail "the entry names another icon"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
info=$("$p/bin/tiletrio" info --quiet --data-dir "$tmp/data")
grep -qx "resources folder: $p/share/tiletrio" <<<"$info" ||
  fail "the installed binary does not read its prefix: $(grep 'resources folder' <<<"$info")"
# A headless start that draws the start screen from the installed resources.
"$p/bin/tiletrio" --headless --quiet --data-dir "$tmp/data" --screenshot "$tmp/start.png" ||
  fail "the installed game did not start headless"
[ -s "$tmp/start.png" ] || fail "no picture of the start screen"
echo "install test: installed, validated and started from $p"
