#!/usr/bin/env bash
# Installs every Debian package the project needs, when it is missing. Run as root, or with sudo at hand.
set -euo pipefail
# zip: the tests read back an archive made by the common zip command, as a maintainer would rebuild data.zip.
packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  zlib1g-dev libsdl2-dev libgtest-dev libbenchmark-dev
  libopenmpt-dev libvorbis-dev libpixman-1-dev zip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
