#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game (try --help).
# The platform sandbox runs in the background for as long as the game runs; the game's platform
# user is the sandbox's test player unless TX_PLATFORM_USER_ID says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)" --target klondike tx_sandbox
# The sandbox's lines go to a file; the game starts once the sandbox says it listens.
sandboxLog=$(mktemp "${TMPDIR:-/tmp}/tx_sandbox.XXXXXX")
build/dev/tools/sandbox/tx_sandbox >"$sandboxLog" 2>&1 &
sandbox=$!
trap 'kill "$sandbox" 2>/dev/null || true; wait "$sandbox" 2>/dev/null || true; rm -f "$sandboxLog"' EXIT
for _ in $(seq 100); do
  grep -q "listening on" "$sandboxLog" && break
  if ! kill -0 "$sandbox" 2>/dev/null; then
    cat "$sandboxLog" >&2
    echo "run.sh: the platform sandbox did not start (is its port, TX_SANDBOX_PORT or 8080, taken?)" >&2
    exit 1
  fi
  sleep 0.1
done
grep "listening on" "$sandboxLog" || { echo "run.sh: the platform sandbox did not answer in 10 s" >&2; exit 1; }
TX_PLATFORM_USER_ID="${TX_PLATFORM_USER_ID:-tx-test-player}" build/dev/app/klondike "$@"
