#!/usr/bin/env bash
# Resident memory of the real program, beside Qt's hello-world label measured in turns
# with it: sitting idle after start-up with its SoundFont loaded, and while it plays a
# song into its WAV sink. Prints min / median / max in MiB over the runs.
# Usage: bench/memory_bench.sh [build dir] [runs] [song.mid]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
song=${3:-/usr/share/planetblupi/music/music006.mid}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

rss() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
# Resident MB of the command $3... $1 seconds after its start, with the environment's
# settings for home $2.
sample() {
  local wait=$1 home=$2; shift 2
  # A runtime directory of its own: the copy before may not have let go of its socket.
  local run; run=$(mktemp -d -p "$work")
  LYRAN95_HOME="$home" LYRAN95_AUDIO_DRIVER=file LYRAN95_AUDIO_FILE="$home/out.wav" \
    XDG_RUNTIME_DIR="$run" QT_QPA_PLATFORM=offscreen "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$wait"
  rss $pid
  kill $pid; wait $pid 2>/dev/null || true
}
spread() { sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "min %6.1f  median %6.1f  max %6.1f MiB\n", v[1], m, v[NR] }'; }

mkdir -p "$work/idle" "$work/play"
printf '%s\t%s\t+0\t1\r\n' "Bench song" "$song" > "$work/play/LYRAN.DT0"
printf '%s\r\n' PLAYMOD=0 ATSTART=1 CYCMODE=1 SENDRST=1 INTLOCK=1 > "$work/play/LYRAN95.INI"
hello=() fluid=() tim=() playing=()
for ((i = 0; i < runs; i++)); do
  hello+=("$(sample 3 "$work/idle" "$build/bench/minimal_window_baseline" --stay)")
  fluid+=("$(LYRAN95_SOUNDFONT=/usr/share/sounds/sf2/FluidR3_GM.sf2 sample 3 "$work/idle" "$build/lyran95")")
  tim+=("$(LYRAN95_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2 sample 3 "$work/idle" "$build/lyran95")")
  # Auto start after 4 s; 6 s of the song.
  playing+=("$(LYRAN95_SOUNDFONT=/usr/share/sounds/sf2/FluidR3_GM.sf2 sample 10 "$work/play" "$build/lyran95")")
done
echo "resident memory, offscreen, $runs runs each"
echo "  Qt hello-world label, shown:            $(printf '%s\n' "${hello[@]}" | spread)"
echo "  lyran95 idle, FluidR3 (<= 47.7 = 50 MB): $(printf '%s\n' "${fluid[@]}" | spread)"
echo "  lyran95 idle, TimGM6mb:                 $(printf '%s\n' "${tim[@]}" | spread)"
echo "  lyran95 playing $(basename "$song"), FluidR3: $(printf '%s\n' "${playing[@]}" | spread)"
