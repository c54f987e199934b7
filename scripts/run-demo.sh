#!/usr/bin/env bash
# The program's main job for `make run`.
set -euo pipefail
build=${1:-build}
"$build/app/ririvar-cli" --version
