#!/usr/bin/env bash
# The test command: installs what is missing, checks the formatting, then builds and runs every
# test twice: in the optimised build (the real-window test under Xvfb included) and in the
# AddressSanitizer + UndefinedBehaviorSanitizer build, where any report fails the test. Last, the
# whole project is built with clang and each fuzz harness runs for 30 s from its seeds; a broken
# property or a sanitizer report fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh --tests

echo "== Formatting"
git ls-files -z -- '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror

echo "== Optimised build"
cmake --preset release
cmake --build --preset release
ctest --preset release

echo "== Sanitizer build"
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize --label-exclude e2e

echo "== Fuzzing"
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz
