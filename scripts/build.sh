#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, RelWithDebInfo).
#   scripts/build.sh [cmake configure options...] [--target T...]
# Options before --target go to cmake's configure step (for example -DQUORVEL_GUI=OFF);
# without --target everything is built.
set -euo pipefail
cd "$(dirname "$0")/.."
configure=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ]; then
    shift
    targets=("$@")
    break
  fi
  configure+=("$1")
  shift
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build build --target "${targets[@]}"
else
  cmake --build build
fi
