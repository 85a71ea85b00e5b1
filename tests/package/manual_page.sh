#!/bin/sh
# The manual page as man reads it: no warning; it names every environment variable of the
# README's table and every option --help names, and --help names those variables too.
# Arguments: the build tree and the README.
set -eu
build=$1
readme=$2
fail() { echo "FAIL: $*"; exit 1; }
page=$build/lyran95.1
[ -f "$build/lyran95.1.gz" ] || fail "no compressed manual page"
zcmp "$build/lyran95.1.gz" "$page" || fail "the compressed page is not the page"
command -v man >/dev/null || { echo "SKIP: needs man"; exit 77; }
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || true
[ -z "$warnings" ] || fail "man warns: $warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | col -b)
help=$(env -u DISPLAY "$build/lyran95" --help)
variables=$(sed -n 's/^| `\(LYRAN95_[A-Z_]*\)`.*/\1/p' "$readme")
[ -n "$variables" ] || fail "the README lists no environment variables"
for v in $variables LYRAN95_EXIT_WHEN_SHOWN; do
  printf '%s\n' "$text" | grep -q "$v" || fail "the manual page does not name $v"
  printf '%s\n' "$help" | grep -q "$v" || fail "--help does not name $v"
done
for option in $(printf '%s\n' "$help" | grep -o -- ' --*[a-zA-Z][a-z]*' | sort -u); do
  printf '%s\n' "$text" | grep -q -- "$option" || fail "the manual page does not name $option"
done
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS"; do
  printf '%s\n' "$text" | grep -qx "$section" || fail "no section $section"
done
echo PASS
