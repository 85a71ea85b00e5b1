#!/usr/bin/env bash
# The real program playing a song in real time through a sound server, against FluidSynth's
# command-line player playing the same song with the same SoundFont and settings into the
# same server, both paced by the server: process CPU time over the same stretch of wall
# time, in interleaved pairs, as ratios with their spread. Then the program's CPU use
# while it sits stopped after a run. The server is a private PulseAudio with a null sink,
# started here (or the one PULSE_SERVER names).
# Usage: bench/play_cpu_bench.sh [build dir] [song.mid] [seconds] [pairs]
set -euo pipefail
build=${1:-build}
song=${2:-/usr/share/planetblupi/music/music006.mid}
seconds=${3:-60}
pairs=${4:-3}
sf2=${LYRAN95_SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
buffer=(4096 2)   # the program's own period size and count
tick=$(getconf CLK_TCK)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

if [ -z "${PULSE_SERVER:-}" ]; then
  mkdir -p "$work/pulse"
  XDG_RUNTIME_DIR="$work/pulse" HOME="$work/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --load="module-null-sink sink_name=null" --load=module-native-protocol-unix >"$work/pulse.log" 2>&1 &
  export PULSE_SERVER="unix:$work/pulse/pulse/native"
  for _ in $(seq 50); do HOME="$work/pulse" pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  export HOME="$work/pulse"
fi
pactl info >/dev/null || { echo "no sound server"; exit 1; }

cpu() { awk -v t="$tick" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }
# CPU seconds of process $1 from $2 seconds after its start to $3 seconds later.
measure() {
  sleep "$2"; local a; a=$(cpu "$1")
  sleep "$3"; local b; b=$(cpu "$1")
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b - a }'
}

# The program: list 0 holds the song, auto start after 3 s, no reset signal, endless.
mkdir -p "$work/home"
printf '%s\t%s\t+0\t1\r\n' "Bench song" "$song" > "$work/home/LYRAN.DT0"
printf '%s\r\n' PLAYMOD=0 ATSTART=1 CYCMODE=1 SENDRST=0 INTLOCK=0 > "$work/home/LYRAN95.INI"
lyran() {
  LYRAN95_HOME="$work/home" LYRAN95_AUDIO_DRIVER=pulseaudio LYRAN95_SOUNDFONT="$sf2" \
    XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=offscreen "$build/lyran95" >/dev/null 2>&1 &
  local pid=$!
  measure $pid 6 "$seconds"
  kill $pid; wait $pid 2>/dev/null || true
}
# FluidSynth's own player, the same SoundFont and settings, its PulseAudio driver.
fluid() {
  fluidsynth -q -ni -a pulseaudio -z "${buffer[0]}" -c "${buffer[1]}" -o synth.dynamic-sample-loading=1 \
    -o player.reset-synth=0 "$sf2" "$song" >/dev/null 2>&1 &
  local pid=$!
  measure $pid 3 "$seconds"
  kill $pid; wait $pid 2>/dev/null || true
}

echo "playing $seconds s of $(basename "$song") with $(basename "$sf2") through PulseAudio, $pairs pairs"
ratios=()
for i in $(seq "$pairs"); do
  if ((i % 2)); then a=$(lyran); b=$(fluid); else b=$(fluid); a=$(lyran); fi
  r=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')
  ratios+=("$r")
  echo "pair $i: lyran95 $a s CPU, fluidsynth $b s CPU, ratio $r"
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1; s += $1 } END {
  printf "ratio: mean %.3f, min %.3f, max %.3f over %d pairs (target <= 1.05)\n", s / NR, r[1], r[NR], NR }'

# Stopped after a run: a one-way run of a short song, then 20 s of sitting idle.
python3 - "$work/short.mid" <<'PY'
import sys, struct
track = bytes([0, 0xC0, 0]) + b''.join(bytes([0, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0]) for _ in range(2)) + bytes([0, 0xFF, 0x2F, 0])
data = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480) + b'MTrk' + struct.pack('>I', len(track)) + track
open(sys.argv[1], 'wb').write(data)
PY
printf '%s\t%s\t+0\t1\r\n' "Short song" "$work/short.mid" > "$work/home/LYRAN.DT0"
printf '%s\r\n' PLAYMOD=0 ATSTART=1 CYCMODE=0 SENDRST=1 INTLOCK=1 > "$work/home/LYRAN95.INI"
LYRAN95_HOME="$work/home" LYRAN95_AUDIO_DRIVER=pulseaudio LYRAN95_SOUNDFONT="$sf2" \
  XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=offscreen "$build/lyran95" >/dev/null 2>&1 &
lyran=$!
idle_cpu=$(measure $lyran 10 20)
streams=$(pactl list short sink-inputs | wc -l)
kill $lyran; wait $lyran 2>/dev/null || true
awk -v a="$idle_cpu" -v s="$streams" 'BEGIN {
  printf "stopped after a run: %.3f %% of one core over 20 s (target <= 0.2 %%), %d output streams open\n", a / 20 * 100, s }'
