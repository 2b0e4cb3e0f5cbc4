#!/usr/bin/env bash
# Builds everything and runs every test. Installs what is missing first.
# Without a display (CI) the tests run on a private Xvfb server, where Mesa renders OpenGL.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

# The committed .clang-format is the one layout of the C++ sources: a file that differs fails
# the run before anything is built. clang-format-14 comes with deps.sh; another version may lay
# out the same source differently, so exactly that one is asked when it is there.
format_check() {
  local tool=clang-format-14 report rc=0
  command -v "$tool" >/dev/null || tool=clang-format
  report=$(git ls-files -z -- '*.cpp' '*.h' |
    xargs -0 "$tool" --dry-run --Werror --ferror-limit=1 2>&1) || rc=$?
  ((rc == 0)) && return 0
  local differ
  differ=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
    <<<"$report" | sort -u)
  if [ -z "$differ" ]; then
    echo "$report" >&2
    echo "$tool could not check the sources (exit $rc)" >&2
    return 1
  fi
  echo "These files differ from the committed .clang-format:" >&2
  sed 's/^/  /' <<<"$differ" >&2
  echo "Fix each with: $tool -i <file> (from the repository folder)" >&2
  return 1
}
format_check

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

# The tests without a window once more in a Release build (-O3): what the program computes
# must not depend on the build type. The engine and the file formats, and the nets, views and
# exports, which round double -> float -> double in many places; beside them the check that
# the compiler rounds float stores under the project's options at -O3. Only those programs
# are built, so this stays short on a small machine; the window tests and the checks of the
# whole tree run above.
REL_BUILD=${RELEASE_BUILD_DIR:-build-release}
cmake -S . -B "$REL_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHABITOR_BENCH=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
rel_targets=(float_store_check)
for src in tests/{engine,files,nets,views,exports}/*_test.cpp; do
  rel_targets+=("$(basename "$(dirname "$src")")_$(basename "$src" .cpp)")
done
cmake --build "$REL_BUILD" -j "$JOBS" --target "${rel_targets[@]}"
ctest --test-dir "$REL_BUILD" --output-on-failure -j "$JOBS" \
  -E '(_NOT_BUILT|_qtest|_gltest)$|^(layers_includes_point_down|ctest_names|public_api_only)$'

# The clang build beside the main one, everything in it under AddressSanitizer and UBSan.
# The readers of outside input run there under libFuzzer for a short while each (FUZZ_SECONDS,
# 20 by default), seeded with the fixtures that fit; the program's start and its window tests
# run there too (SANITIZE_TESTS=0 skips them), where a use after free or an undefined step
# ends the test with its report instead of passing by luck. A crash, a failed check or a
# failed test fails the run.
FUZZ_BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
SANITIZE_TESTS=${SANITIZE_TESTS:-1}
if [ "$FUZZ_SECONDS" != 0 ] || [ "$SANITIZE_TESTS" != 0 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHABITOR_BENCH=OFF \
    -DHABITOR_SANITIZE=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
fi
if [ "$FUZZ_SECONDS" != 0 ]; then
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
if [ "$SANITIZE_TESTS" != 0 ]; then
  # Only what these tests need is built: the program with its cipher control, samples and
  # background picture beside it, and the tests themselves.
  # Every window test of the shell (a new one joins by its file), and the transfer's test.
  san_tests=(shell_transfer_qtest)
  for f in tests/shell/*_gltest.cpp; do san_tests+=("shell_$(basename "$f" .cpp)"); done
  cmake --build "$FUZZ_BUILD" -j "$JOBS" --target Habitor sealkit1 samples background_picture "${san_tests[@]}"
  # Leak reports are off: Mesa and the toolkit keep their memory to the end on purpose.
  # The web engine (Chromium, not built with the sanitizer) frees some of its objects by a
  # size of its own, which the new/delete check takes for a mismatch: that one check is off
  # for the tests that show web pages, every other check stays on.
  run_sanitized() {
    local failed=0
    local web="^shell_(periphery|web_page|opening_failures|view_behind_tabs)_gltest\$"
    local pattern="^($(IFS='|'; echo "${san_tests[*]}"))\$"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir "$FUZZ_BUILD" --output-on-failure -j "$JOBS" -R "$pattern" -E "$web" || failed=1
    ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir "$FUZZ_BUILD" --output-on-failure -j "$JOBS" -R "$web" || failed=1
    return $failed
  }
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
      bash -c "$(declare -f run_sanitized); san_tests=(${san_tests[*]}); FUZZ_BUILD='$FUZZ_BUILD' JOBS='$JOBS' run_sanitized"
  else
    run_sanitized
  fi
fi
