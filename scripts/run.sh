#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
targets=(Habitor)
# The cipher library and the sample documents go beside the executable.
if grep -q 'add_library(sealkit1' cipher/CMakeLists.txt 2>/dev/null; then targets+=(sealkit1); fi
if grep -q 'add_custom_target(samples' samples/CMakeLists.txt 2>/dev/null; then targets+=(samples); fi
cmake --build build --target "${targets[@]}"
exec build/bin/Habitor "$@"
