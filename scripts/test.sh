#!/usr/bin/env bash
# Builds, checks that the C++ follows .clang-format, and runs the whole test suite: once as shipped (Release, the
# C++ suites and then the Python module's tests), once more under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the thread-safety test under ThreadSanitizer.
# MOVANTA_SKIP_SANITIZERS=1 skips the two sanitizer builds for a quick local run.
# CMAKE_BUILD_PARALLEL_LEVEL=N limits every build to N jobs at once, as in scripts/build.sh.
# At the end, even after a failure, a table shows how long each phase took.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/ccache-env.sh

phase_names=()
phase_seconds=()
current_phase=""
command_start=$SECONDS

# name, then the command the phase runs
phase() {
    current_phase="$1"
    local start=$SECONDS
    "${@:2}"
    phase_names+=("$1")
    phase_seconds+=($((SECONDS - start)))
    current_phase=""
}

print_phase_times() {
    local status=$?
    if [ -n "$current_phase" ]; then
        phase_names+=("$current_phase: FAILED")
        phase_seconds+=(-1)
    fi
    echo
    echo "Phase times (minutes:seconds)"
    local i
    for i in "${!phase_names[@]}"; do
        if [ "${phase_seconds[$i]}" -ge 0 ]; then
            printf '  %-24s %3d:%02d\n' "${phase_names[$i]}" $((phase_seconds[i] / 60)) $((phase_seconds[i] % 60))
        else
            printf '  %s\n' "${phase_names[$i]}"
        fi
    done
    local total=$((SECONDS - command_start))
    printf '  %-24s %3d:%02d\n' "total" $((total / 60)) $((total % 60))
    return "$status"
}
trap print_phase_times EXIT

phase "Release build" scripts/build.sh
phase "format check" scripts/check-format.sh
phase "Release tests" ctest --test-dir build --output-on-failure --parallel "$(nproc)"
# The Python module as a user imports it from the build tree, with Debian's interpreter (the one it
# is built for), against the renderer built beside it.
phase "Python tests" env PYTHONPATH="$PWD/build/python" MOVANTA_RENDER_PROGRAM="$PWD/build/tools/movanta-render" \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/python

if [ "${MOVANTA_SKIP_SANITIZERS:-0}" = "1" ]; then
    exit 0
fi

# Sanitizer builds optimise lightly: instrumented code at -O3 takes twice as long to compile for
# no gain in what the sanitizers find. ThreadSanitizer's tree compiles at -Og, faster than at -O1 or
# -O0 (which leaves far more memory accesses to instrument), and its thread test runs about as fast
# as at -O1. The trees build only what their
# tests run (no Standalone application, no benchmarks, no Python module: an instrumented extension
# would need the sanitizer's runtime preloaded into the interpreter), and they log the framework's assertions,
# which the tests turn into failures; the Release tree above builds the binaries as they ship,
# without them.

# tree, optimisation level, then further options
configure_sanitizer_tree() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="$2 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$2 -DNDEBUG" -DMOVANTA_BUILD_BENCHMARKS=OFF -DMOVANTA_BUILD_PYTHON=OFF \
        -DMOVANTA_LOG_FRAMEWORK_ASSERTIONS=ON "${@:3}"
}

# The AddressSanitizer tree also compiles the VST3 and LV2 hosting its host tests need into the
# plug-in's framework, so that it compiles the framework once instead of twice.
asan_build() {
    configure_sanitizer_tree build-asan -O1 -DMOVANTA_SANITIZER=address -DMOVANTA_HOSTING_IN_PLUGIN_FRAMEWORK=ON
    cmake --build build-asan --parallel ${CMAKE_BUILD_PARALLEL_LEVEL:-} --target movanta_tests
}
phase "ASan+UBSan build" asan_build
phase "ASan+UBSan tests" env \
    ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/sanitizers/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions="$PWD/tests/sanitizers/ubsan.supp" \
    ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"

tsan_build() {
    configure_sanitizer_tree build-tsan -Og -DMOVANTA_SANITIZER=thread -DMOVANTA_BUILD_TOOLS=OFF
    cmake --build build-tsan --parallel ${CMAKE_BUILD_PARALLEL_LEVEL:-} --target movanta_thread_tests
}
phase "TSan build" tsan_build
# ThreadSanitizer needs the classic address-space layout; newer kernels randomise it too widely.
phase "TSan thread test" env TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    setarch "$(uname -m)" -R build-tsan/tests/movanta_thread_tests --gtest_filter='ThreadSafety.*'
