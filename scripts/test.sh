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

# The engine and file-format tests once more in a Release build (-O3): what the program
# computes must not depend on the build type. Only those test programs are built, so this
# stays short on a small machine; the window tests and the checks of the whole tree run above.
REL_BUILD=${RELEASE_BUILD_DIR:-build-release}
cmake -S . -B "$REL_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHABITOR_BENCH=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
rel_targets=()
for src in tests/engine/*_test.cpp tests/files/*_test.cpp; do
  rel_targets+=("$(basename "$(dirname "$src")")_$(basename "$src" .cpp)")
done
cmake --build "$REL_BUILD" -j "$JOBS" --target "${rel_targets[@]}"
ctest --test-dir "$REL_BUILD" --output-on-failure -j "$JOBS" \
  -E '(_NOT_BUILT|_qtest|_gltest)$|^(layers_includes_point_down|ctest_names)$'

# The readers of outside input under libFuzzer with AddressSanitizer and UBSan: a build with
# clang beside the main one, then a short run of each target (FUZZ_SECONDS, 20 by default),
# seeded with the fixtures that fit. A crash or a failed check fails the test run.
FUZZ_BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
if [ "$FUZZ_SECONDS" != 0 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHABITOR_BENCH=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build "$FUZZ_BUILD" -j "$JOBS" --target fuzz_targets
  fuzz_dir=$(mktemp -d)
  trap 'rm -rf "$scratch" "$fuzz_dir"' EXIT
  root=$(pwd)
  for target in "$FUZZ_BUILD"/bin/fuzz_*; do
    target=$(realpath "$target")
    name=$(basename "$target")
    mkdir -p "$fuzz_dir/$name"
    case "$name" in
      fuzz_cif_*) seeds=("$root/tests/data/cif") ;;
      fuzz_archive_reader) seeds=("$root/tests/data/cipher") ;;
      fuzz_settings_reader) seeds=("$root/tests/data/settings") ;;
      *) seeds=() ;;
    esac
    echo "fuzzing $name for ${FUZZ_SECONDS}s"
    # Run inside the scratch folder: a crashing input is written there and named in the log.
    if ! (cd "$fuzz_dir" && "$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 \
      "$fuzz_dir/$name" "${seeds[@]}" 2>"$fuzz_dir/$name.log"); then
      tail -n 60 "$fuzz_dir/$name.log"
      echo "$name failed" >&2
      exit 1
    fi
  done
fi
