#!/usr/bin/env bash
# Sets up, builds and starts LYRAN95. Arguments go to the program (the list directories).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
exec ./build/lyran95 "$@"
