#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DHABITOR_TESTS=OFF -DHABITOR_BENCH=OFF
targets=(Habitor)
if grep -q 'sealkit1' cipher/CMakeLists.txt 2>/dev/null; then targets+=(sealkit1); fi
cmake --build build --target "${targets[@]}"
exec build/bin/Habitor "$@"
