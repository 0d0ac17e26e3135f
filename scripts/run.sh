#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)" --target klondike
exec build/dev/app/klondike "$@"
