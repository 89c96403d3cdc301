#!/usr/bin/env bash
# Builds Lumivel and runs every test: the in-process tests and the end-to-end
# tests of the real program under its own Xvfb (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
