#!/bin/sh
# The Debian package, built from the build tree as the README says.
#   lint:    lintian reports no error on it.
#   install: dpkg -i puts the program in /usr/bin and in the menu, and the MIME cache that
#            "Open with" reads names it for MIDI files; dpkg -r takes all of it away again.
#            Needs root and a machine where the package is not installed yet (a CI run's
#            fresh machine); the package is removed again however the test ends.
# Arguments: lint|install, the build tree.
set -eu
mode=$1
build=$2
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null || skip "needs $tool"
done
case $mode in
  lint) command -v lintian >/dev/null || skip "needs lintian" ;;
  install)
    [ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
    ! dpkg-query -W -f='${Status}' lyran95 2>/dev/null | grep -q installed ||
      skip "a lyran95 package is installed here already (dpkg -r lyran95 takes it away)"
    ;;
esac

tmp=$(mktemp -d)
installed=
cleanup() {
  [ -z "$installed" ] || dpkg -r lyran95 >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$tmp/lyran95_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$tmp"; fail "no $deb"; }

if [ "$mode" = lint ]; then
  # Root is warned about, and the tags are shown; errors fail.
  lintian --fail-on error --info "$deb" 2>&1 | grep -v 'running with root privileges' || true
  lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports an error"
  echo PASS
  exit 0
fi

installed=yes
DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -i"; }
files=$(dpkg -L lyran95)
[ "$(env -u DISPLAY /usr/bin/lyran95 --version)" = "LYRAN95 $version" ] || fail "/usr/bin/lyran95 --version"
entry=/usr/share/applications/lyran95.desktop
grep -qx 'Exec=/usr/bin/lyran95 %F' "$entry" || fail "the menu entry does not start /usr/bin/lyran95"
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$entry" 2>&1) || true
  [ -z "$out" ] || fail "desktop-file-validate: $out"
fi
for type in audio/midi audio/x-midi; do
  grep -q "^$type=.*lyran95.desktop" /usr/share/applications/mimeinfo.cache ||
    fail "the MIME cache does not name lyran95.desktop for $type"
done
[ -s /usr/share/man/man1/lyran95.1.gz ] || fail "no manual page"
[ -s /usr/share/doc/lyran95/copyright ] || fail "no copyright file"

DEBIAN_FRONTEND=noninteractive dpkg -r lyran95 >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -r"; }
installed=
for f in $files; do
  [ -d "$f" ] || [ ! -e "$f" ] || fail "$f is left after dpkg -r"
done
left=$(find /usr -name '*lyran95*' 2>/dev/null)
[ -z "$left" ] || fail "left under /usr: $left"
! grep -q lyran95 /usr/share/applications/mimeinfo.cache || fail "the MIME cache still names lyran95"
echo PASS
