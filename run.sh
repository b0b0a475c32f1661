#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled service simulator on a free loopback
# port and opens the window on it. Closing the window ends the simulator.
#   ./run.sh          the window on the simulator
#   ./run.sh --real   the window on the real service hosts
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh --target quorvel quorvel-sim

program=(build/src/app/quorvel)
if [ "${1:-}" != "--real" ]; then
  announce=$(mktemp)
  build/tools/sim/quorvel-sim --port 0 >"$announce" &
  sim=$!
  trap 'kill "$sim" 2>/dev/null; rm -f "$announce"' EXIT
  # The simulator's first line names the address it listens on.
  for _ in $(seq 100); do
    grep -q 'listening on' "$announce" && break
    kill -0 "$sim" 2>/dev/null || { echo "The simulator did not start." >&2; exit 1; }
    sleep 0.1
  done
  address=$(sed -n 's/.*listening on \([^ ]*\).*/\1/p' "$announce" | head -n 1)
  [ -n "$address" ] || { echo "The simulator did not say where it listens." >&2; exit 1; }
  echo "Service simulator on $address"
  program+=(--service-host "$address")
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the window opens on a virtual X server (xvfb-run), where you cannot"
  echo "see it. Run this on a desktop, or log in with 'ssh -X' to see the window."
  xvfb-run -a -s "-screen 0 1280x800x24" "${program[@]}"
else
  "${program[@]}"
fi
