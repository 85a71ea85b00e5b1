#!/bin/sh
# The real program on a Wayland desktop: weston's headless backend with XWayland, in a
# runtime directory of its own. With WAYLAND_DISPLAY and DISPLAY both set the bar runs
# through XWayland (Qt's xcb platform) and appears where LYRAN95.POS puts it (read through
# X with xwininfo); without DISPLAY it runs as a Wayland client and says so once; a
# QT_QPA_PLATFORM of the user's own wins. Skipped with the reason when weston cannot start here.
# Argument: the build tree.
set -eu
build=$1
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$tmp/bar.err" ] && cat "$tmp/bar.err"; exit 1; }
for tool in weston Xwayland xwininfo xdotool; do
  command -v $tool >/dev/null || skip "needs $tool"
done

tmp=$(mktemp -d)
chmod 700 "$tmp"
weston_pid=
bar_pid=
cleanup() {
  [ -z "$bar_pid" ] || kill "$bar_pid" 2>/dev/null || true
  [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

XDG_RUNTIME_DIR=$tmp weston --backend=headless-backend.so --xwayland --socket=wayland-lyran95 \
  --width=1024 --height=768 --idle-time=0 >"$tmp/weston.log" 2>&1 &
weston_pid=$!
display=
for _ in $(seq 200); do
  display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$tmp/weston.log")
  [ -n "$display" ] && [ -S "$tmp/wayland-lyran95" ] && break
  kill -0 "$weston_pid" 2>/dev/null || { tail -5 "$tmp/weston.log"; skip "weston with XWayland cannot start here"; }
  sleep 0.1
done
[ -n "$display" ] || { tail -5 "$tmp/weston.log"; skip "weston offered no XWayland display"; }

# A Wayland session as the desktop's login gives it; the program's own variables.
start_bar() {
  env -u QT_QPA_PLATFORM -u LYRAN95_EXIT_WHEN_SHOWN XDG_RUNTIME_DIR="$tmp" WAYLAND_DISPLAY=wayland-lyran95 \
    XDG_SESSION_TYPE=wayland LYRAN95_HOME="$tmp/home" LYRAN95_AUDIO_DRIVER=file \
    LYRAN95_AUDIO_FILE="$tmp/out.wav" "$@" "$build/lyran95" >"$tmp/bar.out" 2>"$tmp/bar.err" &
  bar_pid=$!
}
stop_bar() {
  kill "$bar_pid" 2>/dev/null || true
  wait "$bar_pid" 2>/dev/null || true
  bar_pid=
}
x() { DISPLAY=$display "$@"; }
bar_window() {
  for _ in $(seq 200); do
    w=$(x xdotool search --onlyvisible --pid "$bar_pid" --name '^LYRAN95$' 2>/dev/null | head -n 1) || true
    [ -n "$w" ] && { echo "$w"; return 0; }
    kill -0 "$bar_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
loaded() { grep -q "$1" "/proc/$bar_pid/maps"; }

# Through XWayland: the saved place, read through X.
mkdir "$tmp/home"
for place in "100 50" "400 300"; do
  set -- $place
  printf 'MANHPOS=%s\r\nMANVPOS=%s\r\n' "$1" "$2" >"$tmp/home/LYRAN95.POS"
  start_bar DISPLAY="$display"
  window=$(bar_window) || fail "no bar on XWayland's display"
  loaded libqxcb || fail "the bar does not run on Qt's xcb platform"
  ! loaded libqwayland || fail "the bar loaded Qt's Wayland platform"
  info=$(x xwininfo -id "$window")
  at=$(printf '%s\n' "$info" | sed -n 's/.*Absolute upper-left [XY]: *\(-*[0-9]*\)/\1/p' | tr '\n' ' ')
  [ "$at" = "$1 $2 " ] || fail "the bar is at $at, LYRAN95.POS says $1 $2"
  [ ! -s "$tmp/bar.err" ] || fail "the bar said something on stderr"
  stop_bar
done

# A Wayland client where there is no XWayland: it says once that the desktop places its
# windows, and runs.
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  skip "needs Qt's Wayland platform (qt6-wayland) for the run without XWayland"
start_bar
sleep 3
kill -0 "$bar_pid" 2>/dev/null || fail "the bar did not run as a Wayland client"
loaded libqwayland || fail "the bar does not run on Qt's Wayland platform"
[ "$(grep -c 'Wayland' "$tmp/bar.err")" = 1 ] || fail "the Wayland note is not said once"
stop_bar

# The user's own platform wins, even with XWayland there.
start_bar DISPLAY="$display" QT_QPA_PLATFORM=offscreen
sleep 3
kill -0 "$bar_pid" 2>/dev/null || fail "the bar did not run offscreen"
loaded libqoffscreen || fail "the user's QT_QPA_PLATFORM was not taken"
[ ! -s "$tmp/bar.err" ] || fail "the bar said something on stderr"
stop_bar
echo PASS
