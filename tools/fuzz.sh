#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60), all at once,
# seeded from fuzz/seeds and the test fixtures. Fails when any target finds a crash, a leak
# or a hang; what it found is kept in build-fuzz/crashes.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLARKSPAN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"

# target name, then the fixture names that seed it
declare -A fixtures=(
    [row_text]='*.csv'
    [own_format]='*.larkspan'
    [package]='*.olverton'
    [preferences]='*.ini'
)
crashes=build-fuzz/crashes
mkdir -p "$crashes"
pids=()
names=()
for name in "${!fixtures[@]}"; do
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    cp -f fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true
    find tests -type f -name "${fixtures[$name]}" -size -1M -exec cp -f {} "$corpus"/ \;
    if [ "$name" = row_text ]; then
        # Each line of a text-rows fixture is a row on its own.
        find tests -type f -name '*.csv' -size -1M | while read -r file; do
            split -l 1 -a 4 "$file" "$corpus/$(basename "$file")-line-"
        done
    fi
    dict=()
    [ -f fuzz/"$name".dict ] && dict=(-dict=fuzz/"$name".dict)
    build-fuzz/fuzz/fuzz_"$name" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
        -max_len=1048576 -artifact_prefix="$crashes/$name-" -print_final_stats=1 \
        >"build-fuzz/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done

status=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz_${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/${names[$i]}.log" | grep -o '[0-9]*$') runs, no fault"
    else
        echo "fuzz_${names[$i]} FAILED; see build-fuzz/${names[$i]}.log and $crashes"
        tail -n 40 "build-fuzz/${names[$i]}.log"
        status=1
    fi
done
exit $status
