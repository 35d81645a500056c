#!/usr/bin/env bash
# Installs the Debian packages Tiletrio builds and runs with. Does nothing when all are present;
# otherwise runs `apt-get update` once and installs only what is missing (with sudo when not root).
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  # window, input, drawing, text, pictures, sound
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  # compression, ciphers and digests, QR pictures, web requests
  zlib1g-dev libssl-dev libqrencode-dev libcurl4-openssl-dev
  # command line, logging, credential storage, desktop notifications
  libcli11-dev libspdlog-dev libsecret-1-dev libnotify-dev
  # tests, test servers, benchmarks (and the parsers the benchmarks compare against)
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev nlohmann-json3-dev rapidjson-dev
  # fonts for every shipped script and the tile pictures
  fonts-noto-core fonts-droid-fallback fonts-noto-color-emoji fonts-quicksand fonts-comfortaa fonts-nanum
  # screenshots of the real window in automation
  xvfb
  # checks of the installed desktop entry and AppStream metainfo
  appstream desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
