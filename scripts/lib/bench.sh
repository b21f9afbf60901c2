# The release build with the benchmarks, in build/bench/. Sourced by scripts/bench and
# scripts/startup-bench.

# Installs what is missing and builds build/bench/ (Release, benchmarks on, no tests).
build_bench() {
    local root="$1"
    ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev libcpp-httplib-dev libssl-dev \
        openssl valgrind xvfb xauth libx11-dev
    cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DLIRVANTO_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$root/build/bench" -- -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))"
}

# The median of the numbers on standard input, one a line.
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1;
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
