#!/usr/bin/env bash
# The README's first command, scripts/run.sh, builds everything the program installs beside
# itself. The script runs in a copy of the repository's scripts with stand-ins for the
# package check, cmake and the program, so nothing is installed, built or started; the
# targets it asked cmake to build are then looked up in the real build's graph, which must
# make each installed piece.
#   run_script_check.sh <source folder> <build folder> <ninja>
set -euo pipefail
src=$1 build=$2 ninja=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/repo/build/bin" "$tmp/tools"
for entry in "$src"/*; do
  name=$(basename "$entry")
  [ "$name" = scripts ] || [ "$name" = build ] || ln -s "$entry" "$tmp/repo/$name"
done
cp -r "$src/scripts" "$tmp/repo/scripts"
printf '#!/bin/sh\nexit 0\n' >"$tmp/repo/build/bin/Habitor"
# Only the package check is run through `bash` by name; it is left out.
printf '#!/bin/sh\nexit 0\n' >"$tmp/tools/bash"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$tmp/cmake.log" >"$tmp/tools/cmake"
chmod +x "$tmp/repo/build/bin/Habitor" "$tmp/tools/bash" "$tmp/tools/cmake"
PATH="$tmp/tools:$PATH" /bin/bash "$tmp/repo/scripts/run.sh"

line=$(grep -- '--build' "$tmp/cmake.log" || true)
case $line in
  *--target*) targets=${line#*--target } ;;
  *) targets=all ;;
esac
echo "run.sh builds: $targets"
# shellcheck disable=SC2086
commands=$("$ninja" -C "$build" -t commands $targets)

failed=0
for piece in bin/lib/bgimg.jpg bin/Data/ libsealkit1 habitor_webengine habitor_network; do
  if ! grep -q -- "$piece" <<<"$commands"; then
    echo "run.sh does not build $piece"
    failed=1
  fi
done
exit $failed
