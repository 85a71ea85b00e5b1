#!/usr/bin/env bash
# Prepares a demo program directory: list 0 holds the songs of Debian's
# planetblupi-music-midi package, and play starts by itself 3 seconds after start.
# Usage: make_demo_home.sh DIR
set -euo pipefail
home=$1
mkdir -p "$home"
songs=(/usr/share/planetblupi/music/*.mid)
[ -e "${songs[0]}" ] || { echo "demo: planetblupi-music-midi is not installed" >&2; exit 1; }
: > "$home/LYRAN.DT0.new"
i=0
for song in "${songs[@]}"; do
  i=$((i + 1))
  rank=1
  [ $((i % 4)) -eq 0 ] && rank=0
  printf 'Planet Blupi tune %02d by Blupi\t%s\t+0\t%d\r\n' "$i" "$song" "$rank" >> "$home/LYRAN.DT0.new"
done
mv "$home/LYRAN.DT0.new" "$home/LYRAN.DT0"
# Settings the demo needs; everything else keeps its default.
printf '%s\r\n' PLAYMOD=0 ATSTART=1 CYCMODE=1 RNDMODE=2 SENDRST=1 INTLOCK=1 AUTOVOL=1 \
  > "$home/LYRAN95.INI"
