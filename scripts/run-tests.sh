#!/usr/bin/env bash
# Runs every test of the build folder through CTest, headless.
#   scripts/run-tests.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build=${1:-build}; shift || true
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure "$@"
