#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache lld pkg-config python3
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libx11-dev libxext-dev libfreetype-dev libfontconfig-dev libpixman-1-dev
    libxfixes-dev libxrender-dev libxinerama-dev
    libpng-dev libjpeg62-turbo-dev libgif-dev fonts-dejavu-core xvfb xauth xdotool xclip x11-apps
    desktop-file-utils
    nlohmann-json3-dev
    x11-xkb-utils libxkbcommon-dev xkb-data xdg-utils xdg-user-dirs
    libasound2-dev libsndfile1-dev
    clang libclang-rt-dev
    libsodium-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
