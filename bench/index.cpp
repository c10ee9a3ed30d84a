// Index benchmarks, plain timers: the cost of opening an index of 10 and of
// 1,000,000 keys, and the pages that a seek reads in the larger one beside
// the depth of its tree. (The build is measured by bench_run.)
//
//   bench_index [FOLDER]   (default: a new folder under /tmp)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/process.h"
#include "platform/db/internal/ntx.h"

namespace {

using namespace gesterr::db;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using gesterr::bench::seconds_since;

constexpr int key_size = 10;

// n keys of 10 letters from a small alphabet, so that some repeat.
std::vector<std::string> make_keys(std::size_t n) {
    std::mt19937 rng(1991);
    std::vector<std::string> keys(n);
    for (auto& k : keys) {
        k.resize(key_size);
        for (auto& c : k) c = static_cast<char>('A' + rng() % 12);
    }
    return keys;
}

std::unique_ptr<Ntx> build(const std::string& file, const std::vector<std::string>& keys) {
    NtxKeys gathered(key_size);
    gathered.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) gathered.add(keys[i], static_cast<std::uint32_t>(i + 1));
    return Ntx::create(file, NtxLayout{"NOM", key_size, 0, false}, std::move(gathered), false);
}

// Mean time of opening the index, over enough opens to be measurable.
double open_time(const std::string& file) {
    const int rounds = 2000;
    auto t = Clock::now();
    for (int i = 0; i < rounds; ++i) Ntx::open(file, false);
    return seconds_since(t) / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("bench_index_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string small = (dir / "small.ntx").string(), large = (dir / "large.ntx").string();
    const std::size_t n = 1000000;
    auto keys = make_keys(n);

    if (!build(large, keys) || !build(small, make_keys(10))) {
        std::fprintf(stderr, "bench_index: cannot write %s\n", large.c_str());
        return 1;
    }
    std::printf("file: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(large)));

    double open_small = open_time(small), open_large = open_time(large);
    std::printf("open: 10 keys %.1f us, %zu keys %.1f us (ratio %.2f)\n", open_small * 1e6, n, open_large * 1e6,
                open_large / open_small);

    // Depth: the pages read on the way to the first key of a fresh open.
    auto index = Ntx::open(large, false);
    index->first();
    std::uint64_t depth = index->page_reads();
    index.reset();  // an index opened so keeps other opens out
    // Each seek on a fresh open, so that only the root is in memory.
    std::mt19937 rng(7);
    std::uint64_t most = 0, total = 0;
    const int seeks = 1000;
    auto t = Clock::now();
    for (int i = 0; i < seeks; ++i) {
        auto fresh = Ntx::open(large, false);
        std::uint64_t before = fresh->page_reads();
        const std::string& k = keys[rng() % n];
        fresh->seek(std::string_view(k).substr(0, 1 + rng() % key_size));
        std::uint64_t read = fresh->page_reads() - before + 1;  // + the root, read by open
        most = std::max(most, read);
        total += read;
    }
    double seek_time = seconds_since(t) / seeks;
    std::printf("seek in %zu keys: tree depth %ju pages; a seek read at most %ju pages (mean %.2f), %.1f us with its open\n",
                n, static_cast<std::uintmax_t>(depth), static_cast<std::uintmax_t>(most),
                static_cast<double>(total) / seeks, seek_time * 1e6);
    if (argc <= 1) fs::remove_all(dir);
    return most <= depth ? 0 : 1;
}
