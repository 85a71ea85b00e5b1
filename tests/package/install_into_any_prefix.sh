#!/bin/sh
# cmake --install into prefixes of any name: the menu entry names the installed program
# by its full path (quoted where the path holds a space), passes desktop-file-validate and
# starts the program; the prefix's MIME cache names the entry for MIDI files and its icon
# cache is made, when their tools are there. Without the tools the install says nothing
# of them. Arguments: the cmake program and the build tree.
set -eu
cmake=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

check_prefix() {
  prefix=$1
  expected_exec=$2
  "$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.out" 2>"$tmp/install.err" ||
    { cat "$tmp/install.err"; fail "install into $prefix"; }
  [ ! -s "$tmp/install.err" ] || { cat "$tmp/install.err"; fail "the install into $prefix said something on stderr"; }
  entry=$prefix/share/applications/lyran95.desktop
  [ -f "$entry" ] || fail "no $entry"
  if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$entry" 2>&1) || true
    [ -z "$out" ] || fail "desktop-file-validate: $out"
  fi
  grep -qxF "Exec=$expected_exec %F" "$entry" || { grep '^Exec' "$entry"; fail "Exec is not $expected_exec %F"; }
  grep -qxF "TryExec=$prefix/bin/lyran95" "$entry" || { grep '^TryExec' "$entry"; fail "TryExec"; }
  # The Exec line as a desktop splits it: this form of quoting is the shell's.
  eval "set -- $(sed -n 's/^Exec=\(.*\) %F$/\1/p' "$entry")"
  version=$(env -u DISPLAY "$1" --version) || fail "$1 --version"
  [ "$version" = "LYRAN95 $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
    fail "the entry's program says $version"
  if command -v update-desktop-database >/dev/null; then
    grep -qx 'audio/midi=lyran95.desktop;' "$prefix/share/applications/mimeinfo.cache" ||
      fail "the MIME cache of $prefix does not name the entry"
    grep -qx 'audio/x-midi=lyran95.desktop;' "$prefix/share/applications/mimeinfo.cache" ||
      fail "the MIME cache of $prefix does not name the entry for audio/x-midi"
  fi
  if command -v gtk-update-icon-cache >/dev/null; then
    [ -s "$prefix/share/icons/hicolor/icon-theme.cache" ] || fail "no icon cache in $prefix"
  fi
}

check_prefix "$tmp/plain" "$tmp/plain/bin/lyran95"
check_prefix "$tmp/my apps" "\"$tmp/my apps/bin/lyran95\""

# Without the desktop's tools on PATH the install still ends well and says nothing.
mkdir "$tmp/bin"
ln -s "$(command -v "$cmake")" "$tmp/bin/cmake"
PATH=$tmp/bin "$tmp/bin/cmake" --install "$build" --prefix "$tmp/bare" >/dev/null 2>"$tmp/bare.err" ||
  { cat "$tmp/bare.err"; fail "install without the desktop's tools"; }
[ ! -s "$tmp/bare.err" ] || { cat "$tmp/bare.err"; fail "the install without tools said something"; }
[ -f "$tmp/bare/share/applications/lyran95.desktop" ] || fail "no entry without the tools"
echo "PASS"
