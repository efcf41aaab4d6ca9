#!/usr/bin/env bash
# Installs the Debian 12 packages Movanta builds and tests with. Safe to run repeatedly: packages
# already present are not fetched again, so a machine that has everything needs no network.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache clang-format lld
    juce-modules-source
    libgtest-dev libbenchmark-dev
    xvfb xauth fonts-liberation
    libsndfile1-dev libsoxr-dev libmysofa-dev sox flac sndfile-programs parallel help2man
    lilv-utils liblilv-dev serdi jalv jackd2
    libcerf-dev pybind11-dev python3-dev python3-numpy python3-pytest python3-dask python3-distributed python3-matplotlib
    python3-h5py
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}" >&2
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
