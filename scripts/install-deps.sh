#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages that building, running and testing need and
# that are not there yet. Needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config dpkg-dev file
  qt6-base-dev libgl1-mesa-dev libqt6sql6-sqlite libsqlite3-dev
  libgumbo-dev libcpp-httplib-dev libquazip1-qt6-dev qt6-charts-dev libqt6opengl6-dev
  libgtest-dev libbenchmark-dev
  fonts-noto-cjk qt6-translations-l10n xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run as root to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
