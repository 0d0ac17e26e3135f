#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game (try --help).
# The platform sandbox runs in the background for as long as the game runs; the game's platform
# user is the sandbox's test player unless TX_PLATFORM_USER_ID says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)" --target klondike tx_sandbox
build/dev/tools/sandbox/tx_sandbox &
sandbox=$!
trap 'kill "$sandbox" 2>/dev/null || true; wait "$sandbox" 2>/dev/null || true' EXIT
TX_PLATFORM_USER_ID="${TX_PLATFORM_USER_ID:-tx-test-player}" build/dev/app/klondike "$@"
