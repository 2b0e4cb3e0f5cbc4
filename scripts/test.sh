#!/usr/bin/env bash
# Builds everything and runs every test. Installs what is missing first.
# Without a display (CI) the tests run on a private Xvfb server, where Mesa renders OpenGL.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

BUILD=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build "$BUILD" -j "$JOBS"

export LIBGL_ALWAYS_SOFTWARE=1
# Tests write settings and per-user folders: keep them away from the real account.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

run_ctest() { ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@"; }

if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c "$(declare -f run_ctest); BUILD='$BUILD' JOBS='$JOBS' run_ctest $*"
else
  run_ctest "$@"
fi
