#!/usr/bin/env bash
# The real program playing a song in real time into its WAV sink, against FluidSynth's
# command-line player playing the same song with the same SoundFont and settings into
# its own file driver, in the same run: process CPU time over the same stretch of wall
# time, as a ratio. Then the program's CPU use while it sits stopped after a run.
# Usage: bench/play_cpu_bench.sh [build dir] [song.mid] [seconds]
set -euo pipefail
build=${1:-build}
song=${2:-/usr/share/planetblupi/music/music006.mid}
seconds=${3:-60}
sf2=${LYRAN95_SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
tick=$(getconf CLK_TCK)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

cpu() { awk -v t="$tick" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }
# CPU seconds of process $1 from $2 seconds after its start to $3 seconds later.
measure() {
  sleep "$2"; local a; a=$(cpu "$1")
  sleep "$3"; local b; b=$(cpu "$1")
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b - a }'
}

# The program: list 0 holds the song, auto start after 3 s, no reset signal.
mkdir -p "$work/home"
printf '%s\t%s\t+0\t1\r\n' "Bench song" "$song" > "$work/home/LYRAN.DT0"
printf '%s\r\n' PLAYMOD=0 ATSTART=1 CYCMODE=1 SENDRST=0 INTLOCK=0 > "$work/home/LYRAN95.INI"
LYRAN95_HOME="$work/home" LYRAN95_AUDIO_DRIVER=file LYRAN95_AUDIO_FILE="$work/lyran.wav" \
  LYRAN95_SOUNDFONT="$sf2" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen "$build/lyran95" &
lyran=$!
lyran_cpu=$(measure $lyran 6 "$seconds")
kill $lyran; wait $lyran 2>/dev/null || true

# FluidSynth's own player, same SoundFont and settings, into its file driver, in blocks
# of 512 frames like the program's WAV sink.
fluidsynth -q -ni -a file -o audio.file.name="$work/fluid.wav" \
  -o audio.period-size=512 -o synth.dynamic-sample-loading=1 -o player.reset-synth=0 "$sf2" "$song" >/dev/null 2>&1 &
fluid=$!
fluid_cpu=$(measure $fluid 3 "$seconds")
kill $fluid; wait $fluid 2>/dev/null || true

echo "playing $seconds s of $(basename "$song") with $(basename "$sf2")"
echo "lyran95:    $lyran_cpu s CPU"
echo "fluidsynth: $fluid_cpu s CPU"
awk -v a="$lyran_cpu" -v b="$fluid_cpu" 'BEGIN { printf "ratio:      %.3f (target <= 1.10)\n", a / b }'

# Stopped after a run: a one-way run of a short song, then 20 s of sitting idle.
python3 - "$work/short.mid" <<'PY'
import sys, struct
track = bytes([0, 0xC0, 0]) + b''.join(bytes([0, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0]) for _ in range(2)) + bytes([0, 0xFF, 0x2F, 0])
data = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480) + b'MTrk' + struct.pack('>I', len(track)) + track
open(sys.argv[1], 'wb').write(data)
PY
printf '%s\t%s\t+0\t1\r\n' "Short song" "$work/short.mid" > "$work/home/LYRAN.DT0"
printf '%s\r\n' PLAYMOD=0 ATSTART=1 CYCMODE=0 SENDRST=1 INTLOCK=1 > "$work/home/LYRAN95.INI"
LYRAN95_HOME="$work/home" LYRAN95_AUDIO_DRIVER=file LYRAN95_AUDIO_FILE="$work/idle.wav" \
  LYRAN95_SOUNDFONT="$sf2" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen "$build/lyran95" &
lyran=$!
idle_cpu=$(measure $lyran 10 20)
kill $lyran; wait $lyran 2>/dev/null || true
awk -v a="$idle_cpu" 'BEGIN { printf "stopped after a run: %.3f %% of one core over 20 s (target <= 0.2 %%)\n", a / 20 * 100 }'
