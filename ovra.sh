#!/usr/bin/env bash
# Sets up, builds and runs ovra. On Debian it first installs the packages the build needs and that
# are missing (with apt-get, through sudo when not root); a machine that has them is not touched.
#
#   ./ovra.sh main       build and run the main job
#   ./ovra.sh test       build with warnings as errors and run every test through CTest
#   ./ovra.sh sanitize   the same under AddressSanitizer + UBSan with leak detection (build-asan/)
#   ./ovra.sh bench      release build of the benchmarks, then run them (build-bench/)
#
# OVRA_JOBS sets the number of parallel build and test jobs (default: all processors).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"

readonly PACKAGES=(cmake g++ make pkg-config libboost-dev libpugixml-dev libode-dev libcli11-dev
                   libgtest-dev libgmock-dev googletest libbenchmark-dev)
readonly JOBS="${OVRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"

say() { printf '==> %s\n' "$*"; }
die() { printf 'ovra.sh: %s\n' "$*" >&2; exit 1; }

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

install_missing_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        say "not a Debian system: skipping package set-up, expecting ${PACKAGES[*]} to be present"
        return
    fi
    local missing=() package
    for package in "${PACKAGES[@]}"; do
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

# The main job: the quickstart host on its sample model file.
run_main() {
    configure_and_build dev quickstart
    say "running the quickstart host"
    ./build/examples/quickstart/quickstart examples/quickstart/quickstart.model
}

run_tests() {
    configure_and_build dev
    say "running the tests"
    ctest --preset dev --parallel "$JOBS"
}

run_sanitized_tests() {
    configure_and_build asan
    say "running the tests under AddressSanitizer and UBSan"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --preset asan --parallel "$JOBS"
}

run_benchmarks() {
    configure_and_build release
    local program found=0
    for program in build-bench/bench/*; do
        [[ -f $program && -x $program ]] || continue
        found=1
        say "running $(basename "$program")"
        "$program"
    done
    [[ $found -eq 1 ]] || say "no benchmark programs built yet"
}

usage() {
    sed -n '2,10s/^# \{0,1\}//p' "$0"
}

main() {
    local command=${1:-}
    case $command in
        main) install_missing_packages; run_main ;;
        test) install_missing_packages; run_tests ;;
        sanitize) install_missing_packages; run_sanitized_tests ;;
        bench) install_missing_packages; run_benchmarks ;;
        -h | --help | help) usage ;;
        *) usage >&2; exit 2 ;;
    esac
}

main "$@"
