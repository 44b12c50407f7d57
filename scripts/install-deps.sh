#!/usr/bin/env bash
# Installs every Debian package the project needs, when it is missing. Run as root, or with sudo at hand.
# Besides the native build, the test command builds for 64-bit ARM, 32-bit x86 and 32-bit ARM: Debian's
# cross compilers, the target's libraries by multiarch (the architectures are added to dpkg here) and
# qemu-user to run the ARM programs. The run command asks for the native build's packages alone (--native):
# a player's machine gets no cross compilers and no foreign architectures.
set -euo pipefail
native_only=0
[ "${1:-}" = "--native" ] && native_only=1
# zip: the tests read back an archive made by the common zip command, as a maintainer would rebuild data.zip.
packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  zlib1g-dev libsdl2-dev libgtest-dev libbenchmark-dev
  libopenmpt-dev libvorbis-dev libpixman-1-dev zip
)
foreign=()
if [ "$native_only" -eq 0 ]; then
  # xvfb and xdotool: a test starts its own X server and asks it which window has the focus and is on top.
  # jq: the layout check reads the build's compile_commands.json.
  packages+=(g++-aarch64-linux-gnu g++-i686-linux-gnu g++-arm-linux-gnueabihf qemu-user xvfb xdotool jq)
  foreign=(arm64 i386 armhf)
fi
# The libraries of the cross builds (benchmarks are native only). They install beside the amd64 ones.
for arch in "${foreign[@]}"; do
  packages+=("zlib1g-dev:$arch" "libsdl2-dev:$arch" "libgtest-dev:$arch" "libopenmpt-dev:$arch" "libvorbis-dev:$arch")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
added=0
for arch in "${foreign[@]}"; do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "adding the $arch architecture to dpkg"
    $sudo dpkg --add-architecture "$arch"
    added=1
  fi
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ "$added" -eq 0 ] && exit 0
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
fi
$sudo apt-get update -qq
[ ${#missing[@]} -eq 0 ] || $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
