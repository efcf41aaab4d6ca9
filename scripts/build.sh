#!/usr/bin/env bash
# Builds everything (plug-in, Standalone, tests, benchmarks, tools) in ./build, then renders the
# demo pass: an engine-like buzz passing the microphone at 60 mph, as a WAV and a plot.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

source scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel

build/tools/movanta-render --source buzz --speed 60mph \
    --output build/demo-pass.wav --plot build/demo-pass.png
echo "Demo pass: build/demo-pass.wav (audio) and build/demo-pass.png (plot of the pass)"
