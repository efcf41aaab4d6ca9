#!/usr/bin/env bash
# Fails when a C++ file does not follow .clang-format, naming each file and line that differs.
# Format a file with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
                                     'bench/*.cpp' 'bench/*.h' 'python/*.cpp')
clang-format --dry-run --Werror "${files[@]}"
echo "Formatting: ${#files[@]} files follow .clang-format"
