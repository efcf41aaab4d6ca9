#!/usr/bin/env bash
# Builds everything (plug-in, Standalone, tests, benchmarks, tools) in ./build, then renders the
# demo pass: an engine-like buzz passing the microphone at 60 mph, as a WAV and a plot.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

source scripts/ccache-env.sh
# ./build holds the binaries as they ship, whatever its cache was given before: no logged framework
# assertions, no hosting code in the plug-in.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOVANTA_LOG_FRAMEWORK_ASSERTIONS=OFF \
      -DMOVANTA_HOSTING_IN_PLUGIN_FRAMEWORK=OFF
# CMAKE_BUILD_PARALLEL_LEVEL=N limits the build to N jobs at once (for a machine with little
# memory); unset, Ninja runs its default (the cores + 2, or 3 on two cores). cmake --build reads the variable only when
# --parallel is not given, so it is passed on here.
cmake --build build --parallel ${CMAKE_BUILD_PARALLEL_LEVEL:-}

build/tools/movanta-render --source buzz --speed 60mph \
    --output build/demo-pass.wav --plot build/demo-pass.png
echo "Demo pass: build/demo-pass.wav (audio) and build/demo-pass.png (plot of the pass)"
