#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit
# tests and smoke runs through CTest, then each fuzzer for a fixed time.
# VELMORA_FUZZ_SECONDS sets the fuzzing time per target (default 60, 0 skips).
set -euo pipefail
cd "$(dirname "$0")/.."
bash Tools/install-deps.sh

jobs=$(nproc)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs" --timeout 900

fuzz_seconds=${VELMORA_FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  shopt -s nullglob
  for fuzzer in build/fuzz/Fuzz/Fuzz*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds="Fuzz/Seeds/$name"
    [ -d "build/release/FuzzSeeds/$name" ] && seeds="build/release/FuzzSeeds/$name"
    echo "fuzz: $name for ${fuzz_seconds}s"
    mkdir -p build/fuzz/artifacts
    args=(-max_total_time="$fuzz_seconds" -print_final_stats=1 -rss_limit_mb=4096
          -artifact_prefix=build/fuzz/artifacts/"$name"-)
    if [ -d "$seeds" ]; then
      "$fuzzer" "${args[@]}" "$corpus" "$seeds"
    else
      "$fuzzer" "${args[@]}" "$corpus"
    fi
  done
fi
echo "test: all tests passed"
