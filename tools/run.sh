#!/usr/bin/env bash
# Sets up, builds and starts LYRAN95. Arguments go to the program (the list
# directories); --demo first starts it on a prepared demo home that plays at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
if [ "${1:-}" = "--demo" ]; then
  shift
  export LYRAN95_HOME="$PWD/build/demo-home"
  bash tools/make_demo_home.sh "$LYRAN95_HOME"
fi
exec ./build/lyran95 "$@"
