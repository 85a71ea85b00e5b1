#!/bin/sh
# The real program on a Wayland desktop: weston's headless backend with XWayland, in a
# runtime directory of its own. With WAYLAND_DISPLAY and DISPLAY both set the bar runs
# through XWayland (Qt's xcb platform) and appears where LYRAN95.POS puts it (read through
# X and from weston's scene graph), and a right press on its icon button opens the remote bar, which asks the
# window manager to keep it above the others (_NET_WM_STATE_ABOVE); without DISPLAY it runs
# as a Wayland client and says so once; a QT_QPA_PLATFORM of the user's own wins. Skipped
# with the reason when weston cannot start here.
# Argument: the build tree.
set -eu
build=$1
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$tmp/bar.err" ] && cat "$tmp/bar.err"; exit 1; }
for tool in weston weston-debug Xwayland xwininfo xprop xlsatoms xdotool; do
  command -v $tool >/dev/null || skip "needs $tool"
done

tmp=$(mktemp -d)
chmod 700 "$tmp"
weston_pid=
watch_pid=
bar_pid=
cleanup() {
  [ -z "$bar_pid" ] || kill "$bar_pid" 2>/dev/null || true
  [ -z "$watch_pid" ] || kill "$watch_pid" 2>/dev/null || true
  [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# --debug lets weston-debug follow what weston's X window manager is told (below).
XDG_RUNTIME_DIR=$tmp weston --debug --backend=headless-backend.so --xwayland --socket=wayland-lyran95 \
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
# Every property change and request that weston's X window manager sees, as it logs them.
XDG_RUNTIME_DIR=$tmp WAYLAND_DISPLAY=wayland-lyran95 weston-debug xwm-wm-x11 >"$tmp/xwm.log" 2>&1 &
watch_pid=$!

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
# Where a window of the program stands on the screen: weston's window manager puts each X
# window in a frame of its own and places the frame; X tells where the window stands in its
# frame (xwininfo), weston's scene graph where the frame stands. X's own absolute place of
# the window is weston's copy of the frame's place, which weston 10 does not always update
# once it has mapped a window: the frame can stay at the screen's corner there while the
# bar shows in its place. Arguments: the X window, its title.
screen_place() {
  inner=$(x xwininfo -id "$1" | sed -n 's/.*Relative upper-left [XY]: *\(-*[0-9]*\)/\1/p' | tr '\n' ' ')
  frame=$(XDG_RUNTIME_DIR=$tmp WAYLAND_DISPLAY=wayland-lyran95 timeout 10 weston-debug scene-graph 2>/dev/null |
    awk -v t="top-level window '$2'," 'index($0, t) { on = 1; next }
      on && /position:/ { gsub(/[(),]/, " "); print int($2), int($3); exit }')
  set -- $inner $frame
  [ $# = 4 ] && echo "$(($3 + $1)) $(($4 + $2))"
}

# Through XWayland: the saved place.
mkdir "$tmp/home"
for place in "100 50" "400 300"; do
  set -- $place
  printf 'MANHPOS=%s\r\nMANVPOS=%s\r\n' "$1" "$2" >"$tmp/home/LYRAN95.POS"
  start_bar DISPLAY="$display"
  window=$(bar_window) || fail "no bar on XWayland's display"
  loaded libqxcb || fail "the bar does not run on Qt's xcb platform"
  ! loaded libqwayland || fail "the bar loaded Qt's Wayland platform"
  for _ in $(seq 50); do
    at=$(screen_place "$window" LYRAN95) || true
    [ "$at" = "$1 $2" ] && break
    sleep 0.1
  done
  [ "$at" = "$1 $2" ] || fail "the bar stands at ${at:-no place}, LYRAN95.POS says $1 $2"
  [ ! -s "$tmp/bar.err" ] || fail "the bar said something on stderr"
  stop_bar
done

# The remote bar. Headless weston has no seat, so XWayland's pointer stands where the X
# server put it and cannot be moved (a warp, xdotool mousemove, brings Xwayland 22.1 down).
# The bar is placed by LYRAN95.POS with its icon button under the pointer, whose middle is
# 25,32 from the bar's top left, and the right button is pressed there through XTEST: X
# hands the press to the window that X has under the pointer, as it does a mouse's. So X
# must have the bar's place: where weston leaves its copy of the place at the screen's
# corner (above), the bar is started again.
pointer=$(x xdotool getmouselocation) || fail "no pointer on XWayland's display"
px=$(printf '%s\n' "$pointer" | sed -n 's/^x:\([0-9]*\) y:.*/\1/p')
py=$(printf '%s\n' "$pointer" | sed -n 's/.* y:\([0-9]*\) .*/\1/p')
[ -n "$px" ] && [ -n "$py" ] || fail "the pointer stands nowhere: $pointer"
set -- $((px - 25)) $((py - 32))
printf 'MANHPOS=%s\r\nMANVPOS=%s\r\n' "$1" "$2" >"$tmp/home/LYRAN95.POS"
for _ in 1 2 3 4 5; do
  start_bar DISPLAY="$display"
  window=$(bar_window) || fail "no bar on XWayland's display"
  for _ in $(seq 20); do
    at=$(x xwininfo -id "$window" | sed -n 's/.*Absolute upper-left [XY]: *\(-*[0-9]*\)/\1/p' | tr '\n' ' ')
    [ "$at" = "$1 $2 " ] && break
    sleep 0.1
  done
  [ "$at" = "$1 $2 " ] && break
  stop_bar
done
[ "$at" = "$1 $2 " ] || fail "X has the bar at $at each time, LYRAN95.POS says $1 $2"
x xdotool click 3
# The remote bar: the program's other mapped window of the normal type (a hint that shows
# meanwhile is a tooltip).
remote_window() {
  for w in $(x xdotool search --onlyvisible --pid "$bar_pid" --name . 2>/dev/null | grep -vx "$window"); do
    x xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL' && { echo "$w"; return 0; }
  done
  return 1
}
remote=
for _ in $(seq 100); do
  remote=$(remote_window) && break
  sleep 0.1
done
[ -n "$remote" ] || fail "a right press on the icon button opened no remote bar"
x xwininfo -id "$window" | grep -q 'Map State: IsUnMapped' || fail "the bar did not make way for the remote bar"
# What the program asked of the window manager for the remote bar before it was mapped, as
# weston's window manager saw it: Qt sends the window manager _NET_WM_STATE's "add" for the
# state and writes _NET_WM_STATE itself while the window is unmapped (a write that the log
# shows only when it comes after weston has begun to watch the new window).
above=$(x xlsatoms -name _NET_WM_STATE_ABOVE | cut -f 1)
[ -n "$above" ] || fail "XWayland knows no _NET_WM_STATE_ABOVE"
asked_above() {
  grep -F "XCB_CLIENT_MESSAGE (_NET_WM_STATE 1 " "$tmp/xwm.log" | grep -F " win $remote)" |
    grep -Eq "_NET_WM_STATE 1 ($above [0-9]+|[0-9]+ $above) " && return 0
  awk -v w="window $remote, _NET_WM_STATE:" '/^\[/ { on = index($0, w) > 0 } on' "$tmp/xwm.log" |
    grep -q _NET_WM_STATE_ABOVE
}
for _ in $(seq 50); do
  asked_above && break
  sleep 0.1
done
asked_above || fail "the remote bar did not ask to stay above: $(grep -F "$remote" "$tmp/xwm.log" | grep _NET_WM_STATE)"
# A window manager that supports the state keeps it on the mapped window; weston's own
# (10.0) lists only fullscreen and maximised in _NET_SUPPORTED and replaces _NET_WM_STATE
# with those when it maps a window, so there the remote bar stays among the others.
state=$(x xprop -id "$remote" _NET_WM_STATE)
if x xprop -root _NET_SUPPORTED | grep -q _NET_WM_STATE_ABOVE; then
  printf '%s\n' "$state" | grep -q _NET_WM_STATE_ABOVE || fail "the remote bar lost _NET_WM_STATE_ABOVE: $state"
else
  echo "NOTE: the window manager does not support _NET_WM_STATE_ABOVE; the mapped remote bar has $state"
fi
[ ! -s "$tmp/bar.err" ] || fail "the bar said something on stderr"
stop_bar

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
