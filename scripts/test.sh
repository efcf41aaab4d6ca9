#!/usr/bin/env bash
# Builds, checks that the C++ follows .clang-format, and runs the whole test suite: once as shipped (Release), once more under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the thread-safety test under ThreadSanitizer.
# MOVANTA_SKIP_SANITIZERS=1 skips the two sanitizer builds for a quick local run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
scripts/check-format.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

if [ "${MOVANTA_SKIP_SANITIZERS:-0}" = "1" ]; then
    exit 0
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/movanta-ccache}"
export CCACHE_BASEDIR="$PWD"
# Sanitizer builds optimise lightly: instrumented code at -O3 takes twice as long to compile for
# no gain in what the sanitizers find. They also log the framework's assertions, which the tests
# turn into failures; the Release tree above builds the binaries as they ship, without them.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG"
                 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DMOVANTA_BUILD_BENCHMARKS=OFF
                 -DMOVANTA_LOG_FRAMEWORK_ASSERTIONS=ON)

cmake -S . -B build-asan -G Ninja "${sanitizer_flags[@]}" -DMOVANTA_SANITIZER=address
cmake --build build-asan --parallel
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/sanitizers/lsan.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions="$PWD/tests/sanitizers/ubsan.supp" \
    ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"

cmake -S . -B build-tsan -G Ninja "${sanitizer_flags[@]}" -DMOVANTA_SANITIZER=thread -DMOVANTA_BUILD_TOOLS=OFF
cmake --build build-tsan --parallel --target movanta_plugin_tests
# ThreadSanitizer needs the classic address-space layout; newer kernels randomise it too widely.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    setarch "$(uname -m)" -R build-tsan/tests/movanta_plugin_tests --gtest_filter='ThreadSafety.*'
