#!/bin/sh
# The software centre's entry: appstreamcli finds nothing to say of it, alone and in an
# installed tree beside the menu entry it names; each screenshot it names is a picture
# of data/screenshots/ of the size it gives. Arguments: cmake, the build tree, the
# entry, the screenshots directory.
set -eu
cmake=$1
build=$2
entry=$3
shots=$4
fail() { echo "FAIL: $*"; exit 1; }
command -v appstreamcli >/dev/null || { echo "SKIP: needs appstreamcli"; exit 77; }
appstreamcli validate --no-net --pedantic "$entry" || fail "appstreamcli validate"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
DESTDIR=$tmp "$cmake" --install "$build" --prefix /usr >/dev/null
appstreamcli validate-tree --no-net --pedantic "$tmp" || fail "appstreamcli validate-tree"

# Width and height from a PNG's header, as decimal numbers.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
count=0
for line in $(sed -n 's/.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*\/\([^/<]*\)<\/image>.*/\1,\2,\3/p' "$entry"); do
  width=${line%%,*}
  rest=${line#*,}
  height=${rest%%,*}
  file=$shots/${rest#*,}
  [ -f "$file" ] || fail "no screenshot $file"
  [ "$(png_size "$file")" = "$width $height" ] || fail "$file is $(png_size "$file"), the entry says $width $height"
  count=$((count + 1))
done
[ "$count" -ge 2 ] || fail "the entry names $count screenshots"
echo PASS
