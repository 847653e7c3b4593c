#!/usr/bin/env bash
# The one command for the benchmarks: installs what is missing, builds them
# in Release in build-bench and runs them all on data made in a temporary
# folder, then prints a table of every work beside its baseline. Arguments go
# to the benchmark program, e.g. --benchmark_filter=Import to run a part.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

bench_dir="$repo_dir/build-bench"  # the bench preset's build directory

bash "$repo_dir/scripts/install-deps.sh" libbenchmark-dev valgrind
build_preset bench

cpu_model="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
memory_gib="$(awk '/^MemTotal:/ {printf "%.0f", $2 / 1048576}' /proc/meminfo)"
echo "Machine: $(nproc) cores, ${cpu_model:-unknown CPU}, ${memory_gib} GiB memory"
"$bench_dir/bench/pokopen_bench" "$@"
