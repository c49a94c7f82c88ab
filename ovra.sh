#!/usr/bin/env bash
# Sets up, builds and runs ovra. On Debian it first installs the packages the build needs and that
# are missing (with apt-get, through sudo when not root); a machine that has them is not touched.
#
#   ./ovra.sh main       build and run the main job
#   ./ovra.sh test       build with warnings as errors and run every test through CTest (but
#                        the browser tests)
#   ./ovra.sh sanitize   the same under AddressSanitizer + UBSan with leak detection (build-asan/)
#   ./ovra.sh bench      release build of the benchmarks, run them, write docs/performance.md
#   ./ovra.sh fuzz       clang build of the fuzz targets; replays their corpora, then fuzzes each
#                        for OVRA_FUZZ_SECONDS (default 20) and fails on a finding (build-fuzz/)
#   ./ovra.sh browser    installs Chromium and runs the tests that open the tool's view page in
#                        headless Chromium (CTest label "browser"; pictures in build/browser/)
#   ./ovra.sh lifetime   OVRA_LIFETIME_SEQUENCES (default 100000) random host call sequences under
#                        the sanitizers; the smallest failing one goes to build-asan/lifetime-failure.txt
#
# OVRA_JOBS sets the number of parallel build and test jobs (default: all processors).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"

readonly PACKAGES=(cmake g++ make pkg-config libboost-dev libpugixml-dev libode-dev libcli11-dev
                   libgtest-dev libgmock-dev googletest libbenchmark-dev librapidcheck-dev libjs-three
                   nlohmann-json3-dev)
# Only the fuzz subcommand needs clang and its libFuzzer and sanitizer runtimes.
readonly FUZZ_PACKAGES=(clang libclang-rt-dev)
# Only the browser subcommand needs a browser.
readonly BROWSER_PACKAGES=(chromium)
readonly JOBS="${OVRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"

say() { printf '==> %s\n' "$*"; }
die() { printf 'ovra.sh: %s\n' "$*" >&2; exit 1; }

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# install_missing_packages [extra package...]: the build's packages and the extra ones.
install_missing_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        say "not a Debian system: skipping package set-up, expecting ${PACKAGES[*]} to be present"
        return
    fi
    local missing=() package
    for package in "${PACKAGES[@]}" "$@"; do
        is_installed "$package" || missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return

    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null 2>&1 || die "missing packages (${missing[*]}) and no sudo to install them"
        sudo=(sudo)
    fi
    say "installing ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_and_build <preset> [target...]: configures the preset's build directory and builds it.
configure_and_build() {
    local preset=$1
    shift
    say "configuring ($preset)"
    cmake --preset "$preset" >/dev/null
    say "building ($preset)"
    if [[ $# -gt 0 ]]; then
        cmake --build --preset "$preset" --parallel "$JOBS" --target "$@"
    else
        cmake --build --preset "$preset" --parallel "$JOBS"
    fi
}

# The main job: the ovra-model tool checks the example assets, then simulates three ships and
# writes their trajectories (build/ship.csv), a plot of them (build/ship.svg) and a 3D page that
# replays the run (build/ship.html).
run_main() {
    configure_and_build dev ovra-model
    say "checking the example assets"
    ./build/tools/ovra-model check examples/assets/ship.model
    say "simulating three ships for five seconds"
    ./build/tools/ovra-model simulate examples/assets/ship.model ship --scenery harbour \
        --count 3 --seconds 5 --csv build/ship.csv --svg build/ship.svg
    say "writing a 3D view of the same run"
    ./build/tools/ovra-model view examples/assets/ship.model ship --scenery harbour --count 3 --seconds 5 --out build/ship.html
    say "open build/ship.svg (the plot) or build/ship.html (the 3D replay) in a web browser"
}

run_tests() {
    configure_and_build dev
    say "running the tests"
    ctest --preset dev --parallel "$JOBS"
}

# The tests that need a browser, on the dev build (the test preset leaves them out).
run_browser_tests() {
    configure_and_build dev
    say "running the browser tests"
    ctest --test-dir build --label-regex '^browser$' --output-on-failure
}

run_sanitized_tests() {
    configure_and_build asan
    say "running the tests under AddressSanitizer and UBSan"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --preset asan --parallel "$JOBS"
}

# Random host call sequences (tests/integration/lifetime) under the sanitizers, many more than CTest
# runs: OVRA_LIFETIME_SEQUENCES (default 100000) with seed OVRA_LIFETIME_SEED (default: a new one),
# in runs of at most 10000 (seed, seed+1, ...): AddressSanitizer keeps every distinct allocation
# stack, and the generators' nested stacks would otherwise grow one process by gigabytes; a short
# allocation context keeps that small too. The smallest failing sequence (or the one running when a
# sanitizer stopped the process) is written to build-asan/lifetime-failure.txt.
run_lifetime() {
    configure_and_build asan ovra_test_lifetime
    local left=${OVRA_LIFETIME_SEQUENCES:-100000} seed=${OVRA_LIFETIME_SEED:-$RANDOM$RANDOM} run status
    say "running $left host call sequences (seed $seed) under AddressSanitizer and UBSan"
    while [[ $left -gt 0 ]]; do
        run=$((left < 10000 ? left : 10000))
        status=0
        ASAN_OPTIONS=detect_leaks=1:malloc_context_size=4 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            OVRA_LIFETIME_FAILURE=build-asan/lifetime-failure.txt \
            RC_PARAMS="seed=$seed max_success=$run" \
            ./build-asan/tests/ovra_test_lifetime --gtest_filter='HostCallSequences.KeepEveryInvariant' \
            >build-asan/lifetime.log 2>&1 || status=$?
        grep -E '^(Using configuration|OK, passed)' build-asan/lifetime.log || true
        if [[ $status -ne 0 ]]; then
            tail -n 40 build-asan/lifetime.log
            die "a host call sequence failed (seed $seed); see build-asan/lifetime-failure.txt"
        fi
        left=$((left - run))
        seed=$((seed + 1))
    done
    say "no host call sequence failed"
}

# Runs every benchmark program, then writes docs/performance.md from that one run. Extra arguments
# go to every program (for instance --benchmark_repetitions=3).
run_benchmarks() {
    configure_and_build release
    local program found=0
    for program in build-bench/bench/*; do
        [[ -f $program && -x $program ]] || continue
        found=1
        say "running $(basename "$program")"
        {
            printf 'load average before this program: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null)"
            "$program" --benchmark_color=false "$@"
        } | sed 's/\x1b\[[0-9;]*m//g' | tee "build-bench/$(basename "$program").txt"
    done
    [[ $found -eq 1 ]] || { say "no benchmark programs built yet"; return; }
    write_performance_report >docs/performance.md
    say "wrote docs/performance.md"
}

# The report of the last run: the machine, then for each program what it compares (its header
# comment), its ratio and figure lines (ours against its baseline, with the target) and its output.
write_performance_report() {
    printf '# Performance\n\nWritten by `./ovra.sh bench` on %s (Release build).\n\n' "$(date -u +%Y-%m-%d)"
    printf 'Machine: %s, %s processors, %s.\n\n' \
        "$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)" "$(nproc)" "$(uname -sr)"
    printf 'Each program compares our path with a baseline that does the same work by the most direct\n'
    printf 'means (a plain loop, raw pugixml, raw ODE calls), both sides interleaved in one process; a\n'
    printf 'ratio is the median of ours over the median of the baseline. The first lines of each program\n'
    printf 'say what its baseline is. A figure marked MISSED is above its target.\n'
    local output name
    for output in build-bench/*.txt; do
        [[ -f $output ]] || continue
        name=$(basename "$output" .txt)
        [[ -f bench/$name.cpp ]] || continue
        printf '\n## %s\n\n' "$name"
        sed -n '/^\/\//{s/^\/\/ \{0,1\}//p;b};q' "bench/$name.cpp"
        printf '\n'
        grep -E '^(ratio|peak memory|figure|load average) ' "$output" | sed 's/^/- /' || true
        printf '\n<details><summary>whole output</summary>\n\n```\n'
        grep -v -E '^\s*$' "$output"
        printf '```\n</details>\n'
    done
}

# ---- fuzzing (docs/fuzzing.md) ----
# name:corpus; the corpus names the seed folder fuzz/corpus/<corpus>/ and the dictionary.
readonly FUZZERS=(dotmodel:dotmodel dotscene:dotscene xode:xode dotlink:dotlink xodeworld:xode check:check)

# Builds the fuzz targets with clang in build-fuzz/, replays their seeds and saved regressions,
# then runs each target for a while. New inputs go to build-fuzz/fuzz/corpus/<name>/, findings to
# build-fuzz/fuzz/findings/<name>/; a crash, hang, leak or sanitizer report fails the run.
run_fuzzers() {
    local seconds=${OVRA_FUZZ_SECONDS:-20}
    say "configuring (fuzz)"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVRA_BUILD_FUZZERS=ON \
        -DOVRA_BUILD_TESTS=OFF -DOVRA_BUILD_TOOLS=ON -DOVRA_BUILD_EXAMPLES=OFF -DOVRA_BUILD_BENCHMARKS=OFF \
        -DOVRA_WARNINGS_AS_ERRORS=ON >/dev/null
    say "building (fuzz)"
    cmake --build build-fuzz --parallel "$JOBS"
    say "replaying the fuzz corpora and regressions"
    ctest --test-dir build-fuzz --output-on-failure --parallel "$JOBS"

    local entry name corpus failed=()
    for entry in "${FUZZERS[@]}"; do
        name=${entry%%:*}
        corpus=${entry#*:}
        local out=build-fuzz/fuzz
        mkdir -p "$out/corpus/$name" "$out/findings/$name"
        say "fuzzing $name for ${seconds}s"
        # Inputs up to 64 KB from the start: libFuzzer's default follows the seeds (about 4 KB
        # here) and grows slowly, too small for the deep, wide or repetitive documents that cost
        # time and memory.
        if "$out/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -len_control=0 -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -dict="fuzz/dict/$corpus.dict" -artifact_prefix="$out/findings/$name/" \
            "$out/corpus/$name" "fuzz/corpus/$corpus" >"$out/$name.log" 2>&1; then
            grep -E '^(Done|stat::number_of_executed_units)' "$out/$name.log" | head -n 1 || true
        else
            tail -n 60 "$out/$name.log"
            failed+=("$name")
        fi
    done
    [[ ${#failed[@]} -eq 0 ]] || die "fuzzing found problems in: ${failed[*]} (inputs in build-fuzz/fuzz/findings/)"
    say "fuzzing found no crash, hang or leak"
}

usage() {
    sed -n '2,17s/^# \{0,1\}//p' "$0"
}

main() {
    local command=${1:-}
    case $command in
        main) install_missing_packages; run_main ;;
        test) install_missing_packages; run_tests ;;
        sanitize) install_missing_packages; run_sanitized_tests ;;
        bench) install_missing_packages; shift; run_benchmarks "$@" ;;
        fuzz) install_missing_packages "${FUZZ_PACKAGES[@]}"; run_fuzzers ;;
        browser) install_missing_packages "${BROWSER_PACKAGES[@]}"; run_browser_tests ;;
        lifetime) install_missing_packages; run_lifetime ;;
        -h | --help | help) usage ;;
        *) usage >&2; exit 2 ;;
    esac
}

main "$@"
