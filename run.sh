#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window on the bundled service simulator (the
# program starts it on a free loopback port and stops it when the window closes).
#   ./run.sh          the window on the simulator
#   ./run.sh --real   the window on the real service hosts
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh --target quorvel quorvel-sim

program=(build/bin/quorvel)
[ "${1:-}" = "--real" ] || program+=(--simulator)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the window opens on a virtual X server (xvfb-run), where you cannot"
  echo "see it. Run this on a desktop, or log in with 'ssh -X' to see the window."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "${program[@]}"
fi
exec "${program[@]}"
