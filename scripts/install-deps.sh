#!/usr/bin/env bash
# Installs every system package the build, the tests and the benchmarks need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    juce-modules-source
    libasound2-dev libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    # the drawing tests move and press the X server's pointer through XTest
    libxtst-dev
    libgl-dev libegl-dev libgl1-mesa-dri libegl1-mesa
    libflac-dev libvorbis-dev libogg-dev zlib1g-dev libpng-dev libjpeg-dev
    libwebp-dev libstb-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
    dpf-source zam-plugins
    python3 python3-fonttools python3-brotli
    # the default face, which text outside the two embedded typefaces falls back to
    fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The editor's two typefaces come from npm packages pinned by resources/fonts/package-lock.json;
# the build converts them (see appkit/chrome/CMakeLists.txt). npm ci checks every package
# against the lock file's hashes; package scripts are never run.
if ! command -v npm > /dev/null 2>&1; then
    echo "Installing: npm"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends npm
fi
fonts_dir="$(cd "$(dirname "$0")/.." && pwd)/resources/fonts"
lock_sum=$(sha256sum "$fonts_dir/package-lock.json" | cut -d' ' -f1)
stamp="$fonts_dir/node_modules/.installed-lock-sha256"
if [ "$(cat "$stamp" 2>/dev/null)" != "$lock_sum" ]; then
    echo "Installing the font packages (npm ci in resources/fonts)"
    (cd "$fonts_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    echo "$lock_sum" > "$stamp"
fi
