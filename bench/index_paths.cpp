// Index paths beside floors written by hand, in one process, in interleaved
// rounds (each round runs both sides; the ratio's median and spread are
// printed), for 10 k, 100 k and 1 M keys (10 M with `large`: about 2 GB
// of disk in the folder):
//
//   seek     random keys of an index, one open: Ntx::seek against the
//            index file mapped and walked by hand
//   build    DBCREATEINDEX on NOM of a table, timed whole, against a floor
//            that reads the table, takes the keys, sorts them with a radix
//            sort and writes the same pages (the files compared byte for
//            byte)
//   order    an index-order scan (DBGOTOP, DBSKIP, FIELDGET) against the
//            index file and the table mapped, the tree walked by hand
//   append   records appended to a table with two indexes and committed,
//            exclusive and shared, against a floor that writes the same
//            bytes at the same points: exclusive, the record and the count
//            at each append, the index marks once, the pages and headers at
//            the end; shared, the locks, reads and writes of the protocol
//            of docs/sharing.md (see floor_append)
//
//   bench_index_paths [large] [FOLDER]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/process.h"
#include "platform/db/internal/fileio.h"
#include "platform/db/internal/ntx.h"
#include "platform/db/workarea.h"
#include "platform/dos/drives.h"

extern "C" {
#include "bench/peers/floor.h"
#include "bench/peers/keys.h"
}

namespace {

using namespace gesterr;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using gesterr::bench::seconds_since;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_index_paths: %s\n", why.c_str());
    std::exit(1);
}

using db::get16;
using db::get32;
using db::put16;
using db::put32;

// Runs ours and the floor in turn, `rounds` times; each returns its time.
// Prints the goal line (or a figure line when `goal` is 0).
void compare(const std::string& path, const std::string& size, const std::string& floor_name, double goal, int rounds,
             const std::function<double()>& ours, const std::function<double()>& floor) {
    std::vector<double> ratios, mine, theirs;
    for (int i = 0; i < rounds; ++i) {
        double a = ours(), b = floor();
        mine.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    double med = bench::median(ratios);
    auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%s %s: ours %.4f s, %s %.4f s, ratio %.2f (spread %.2f-%.2f, %d rounds)\n", path.c_str(),
                size.c_str(), bench::median(mine), floor_name.c_str(), bench::median(theirs), med, *lo, *hi, rounds);
    if (goal > 0)
        std::printf("goal: %s %s: %.2fx %s (at most %.1fx): %s\n", path.c_str(), size.c_str(), med, floor_name.c_str(),
                    goal, med <= goal ? "met" : "NOT met");
    std::fflush(stdout);
}

std::string size_name(int n) {
    return n >= 1000000 ? std::to_string(n / 1000000) + "M" : std::to_string(n / 1000) + "k";
}

// A file mapped read-only for the life of the object.
class Mapped {
public:
    explicit Mapped(const fs::path& file) {
        int fd = ::open(file.c_str(), O_RDONLY);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) fail("cannot open " + file.string());
        size_ = static_cast<std::size_t>(st.st_size);
        void* at = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (at == MAP_FAILED) fail("cannot map " + file.string());
        base_ = static_cast<const unsigned char*>(at);
    }
    ~Mapped() { ::munmap(const_cast<unsigned char*>(base_), size_); }
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;
    const unsigned char* base() const { return base_; }

private:
    const unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
};

// ---- the table --------------------------------------------------------------

constexpr int name_width = 20, town_width = 25;

void create_table(const std::string& dos_name) {
    DBCREATE(dos_name, Value::array({Value::array({"NOM", "C", name_width, 0}),
                                     Value::array({"VILLE", "C", town_width, 0}),
                                     Value::array({"SOMME", "N", 12, 2})}));
}

// Appends n records to the selected area: names and towns drawn from
// `seed`, SOMME somme(i) for the i-th.
void append_records(int n, std::uint64_t seed, double (*somme)(int)) {
    char name[name_width], town[town_width];
    for (int i = 1; i <= n; ++i) {
        make_key("names", &seed, name);
        make_key("towns", &seed, town);
        DBAPPEND();
        FIELDPUT(1, std::string(name, sizeof name));
        FIELDPUT(2, std::string(town, sizeof town));
        FIELDPUT(3, somme(i));
    }
}

// A table of n records, made through the work areas.
void make_table(const std::string& dos_name, int n) {
    create_table(dos_name);
    __DBUSE(true, {}, dos_name, {}, false, false);
    append_records(n, 7, [](int i) { return (i % 4000) * 0.25; });  // exact in binary
    DBCLOSEAREA();
}

struct TableFile {
    std::uint32_t count, header, record;
};
TableFile table_layout(const unsigned char* h) { return {get32(h + 4), get16(h + 8), get16(h + 10)}; }

// ---- seek ---------------------------------------------------------------------

// The first entry >= key in the mapped index: its record number, 0 past the end.
std::uint32_t floor_seek(const unsigned char* ntx, const char* key, std::size_t size) {
    const unsigned char* stack[16];
    int at[16], depth = 0;
    std::uint32_t offset = get32(ntx + 4);
    while (offset != 0) {
        const unsigned char* page = ntx + offset;
        int low = 0, high = static_cast<int>(get16(page));
        while (low < high) {
            int mid = (low + high) / 2;
            if (std::memcmp(page + get16(page + 2 + 2 * mid) + 8, key, size) < 0) low = mid + 1;
            else high = mid;
        }
        stack[depth] = page;
        at[depth++] = low;
        offset = get32(page + get16(page + 2 + 2 * low));
    }
    while (depth > 0 && at[depth - 1] >= static_cast<int>(get16(stack[depth - 1]))) --depth;
    return depth == 0 ? 0 : get32(stack[depth - 1] + get16(stack[depth - 1] + 2 + 2 * at[depth - 1]) + 4);
}

void seek_series(const fs::path& dir, int n) {
    std::string file = (dir / "SEEK.NTX").string();
    // Keys of 10 letters from 12, few repeated: a seek's leaf is anywhere.
    const int width = key_width("random");
    std::vector<std::string> keys;
    {
        db::NtxKeys gathered(width);
        std::uint64_t state = 7;
        std::string key(static_cast<std::size_t>(width), ' ');
        for (int i = 1; i <= n; ++i) {
            make_key("random", &state, key.data());
            gathered.add(key, static_cast<std::uint32_t>(i));
            if (i % 3 == 0 || n <= 300000) keys.push_back(key);
        }
        db::Ntx::create(file, db::NtxLayout{"KEY", width, 0, false}, std::move(gathered), false);
    }
    // Keys sought in a scattered order, some cut short (found or not).
    std::vector<std::string> sought;
    std::uint64_t state = 99;
    const int seeks = 300000;
    for (int i = 0; i < seeks; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        std::string k = keys[(state >> 33) % keys.size()];
        if (i % 4 == 0) k.resize(1 + (state >> 20) % static_cast<std::size_t>(width));
        sought.push_back(std::move(k));
    }
    auto index = db::Ntx::open(file, false);
    Mapped mapped(file);
    std::uint64_t expected = 0;
    for (const auto& k : sought) expected += floor_seek(mapped.base(), k.data(), k.size());
    auto ours = [&] {
        auto t = Clock::now();
        std::uint64_t sum = 0;
        for (const auto& k : sought) {
            index->seek(k);
            sum += index->recno();
        }
        double took = seconds_since(t);
        if (sum != expected) fail("seek: records differ from the floor's");
        return took;
    };
    auto floor = [&] {
        auto t = Clock::now();
        std::uint64_t sum = 0;
        for (const auto& k : sought) sum += floor_seek(mapped.base(), k.data(), k.size());
        double took = seconds_since(t);
        if (sum != expected) fail("seek floor: sum changed");
        return took;
    };
    ours();  // the first pass fills the cache, as an application's first seeks do
    compare("seek", size_name(n), "mapped-index floor", 1.5, 7, ours, floor);
}

// ---- build --------------------------------------------------------------------

// Sorts positions 0..n-1 by their keys (`width` bytes each at keys +
// position * width), equal keys in position order. Items (8 bytes of the
// key as a big-endian word, the position) are spread by the word's first
// byte in one counting pass, each bucket sorted on (word, position); each
// run of equal words is then sorted the same way on the key's next 8
// bytes.
struct SortItem {
    std::uint64_t word;
    std::uint32_t at;
};

std::uint64_t key_word(const char* keys, std::size_t width, std::uint32_t at, std::size_t from) {
    unsigned char b[8] = {};
    std::memcpy(b, keys + at * width + from, std::min<std::size_t>(width - from, 8));
    std::uint64_t word = 0;
    for (unsigned char c : b) word = word << 8 | c;
    return word;
}

void sort_runs(SortItem* first, SortItem* last, const char* keys, std::size_t width, std::size_t from) {
    auto before = [](const SortItem& x, const SortItem& y) { return x.word < y.word || (x.word == y.word && x.at < y.at); };
    // A run of one repeated key arrives in position order: nothing to sort.
    if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
    if (from + 8 >= width) return;
    for (SortItem* i = first; i != last;) {
        SortItem* j = i + 1;
        while (j != last && j->word == i->word) ++j;
        if (j - i > 1) {
            for (SortItem* k = i; k != j; ++k) k->word = key_word(keys, width, k->at, from + 8);
            sort_runs(i, j, keys, width, from + 8);
        }
        i = j;
    }
}

std::vector<std::uint32_t> radix_order(const char* keys, std::uint32_t n, int width) {
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<SortItem> spread(n), items(n);
    std::array<std::uint32_t, 257> start{};
    for (std::uint32_t i = 0; i < n; ++i) {
        spread[i] = {key_word(keys, w, i, 0), i};
        ++start[(spread[i].word >> 56) + 1];
    }
    for (int d = 0; d < 256; ++d) start[d + 1] += start[d];
    std::array<std::uint32_t, 256> next;
    std::copy(start.begin(), start.end() - 1, next.begin());
    for (const SortItem& it : spread) items[next[it.word >> 56]++] = it;
    for (int d = 0; d < 256; ++d) sort_runs(items.data() + start[d], items.data() + start[d + 1], keys, w, 0);
    std::vector<std::uint32_t> order(n);
    for (std::uint32_t i = 0; i < n; ++i) order[i] = items[i].at;
    return order;
}

// Writes the tree of the sorted keys bottom-up as Ntx::create lays it out
// (the same distribution of keys over pages), pages buffered and written
// in runs, then the header.
class FloorWriter {
public:
    FloorWriter(int fd, const char* keys, const std::vector<std::uint32_t>& order, int width)
        : fd_(fd), keys_(keys), order_(order), width_(width), max_(db::ntx_max_items(width)) {
        capacity_.push_back(0);
        while (capacity_.back() < order.size()) capacity_.push_back(max_ + (max_ + 1ull) * capacity_.back());
    }
    void write(const char* expression) {
        std::uint32_t root = page(static_cast<int>(capacity_.size()) - 1, order_.size());
        flush();
        unsigned char h[1024] = {};
        put16(h, 6);
        put16(h + 2, 1);
        put32(h + 4, root);
        put16(h + 12, static_cast<unsigned>(width_ + 8));
        put16(h + 14, static_cast<unsigned>(width_));
        put16(h + 18, static_cast<unsigned>(max_));
        put16(h + 20, static_cast<unsigned>(max_ / 2));
        std::memcpy(h + 22, expression, std::strlen(expression));
        if (::pwrite(fd_, h, sizeof h, 0) != sizeof h) fail("floor: cannot write");
    }

private:
    std::size_t slot(int i) const { return 2 + 2 * static_cast<std::size_t>(max_ + 1) + static_cast<std::size_t>(i * (width_ + 8)); }
    std::uint32_t page(int h, std::uint64_t n) {
        unsigned char raw[1024] = {};
        int k = 0;
        auto add = [&](std::uint32_t child, bool with_key) {
            unsigned char* s = raw + slot(k);
            put32(s, child);
            if (!with_key) return;
            std::uint32_t i = order_[taken_++];
            put32(s + 4, i + 1);
            std::memcpy(s + 8, keys_ + std::size_t{i} * width_, static_cast<std::size_t>(width_));
            ++k;
        };
        if (h <= 1) {
            for (std::uint64_t i = 0; i < n; ++i) add(0, true);
        } else {
            std::uint64_t below = capacity_[static_cast<std::size_t>(h - 1)];
            std::uint64_t keys = std::clamp<std::uint64_t>(n / (below + 1), 1, static_cast<std::uint64_t>(max_));
            std::uint64_t rest = n - keys, share = rest / (keys + 1), extra = rest % (keys + 1);
            for (std::uint64_t i = 0; i <= keys; ++i) add(page(h - 1, share + (i < extra)), i < keys);
        }
        put16(raw, static_cast<unsigned>(k));
        for (int i = 0; i <= max_; ++i) put16(raw + 2 + 2 * i, static_cast<unsigned>(slot(i)));
        std::uint32_t at = next_;
        buffer_.insert(buffer_.end(), raw, raw + sizeof raw);
        next_ += 1024;
        if (buffer_.size() >= 256 * 1024) flush();
        return at;
    }
    void flush() {
        if (::pwrite(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(written_)) != static_cast<ssize_t>(buffer_.size()))
            fail("floor: cannot write");
        written_ += buffer_.size();
        buffer_.clear();
    }
    int fd_;
    const char* keys_;
    const std::vector<std::uint32_t>& order_;
    int width_, max_;
    std::vector<std::uint64_t> capacity_;
    std::size_t taken_ = 0;
    std::uint32_t next_ = 1024;
    std::uint64_t written_ = 1024;
    std::vector<unsigned char> buffer_;
};

// The floor of DBCREATEINDEX("NOM"): the table read in blocks, keys taken,
// radix-sorted, the pages written.
void floor_build(const fs::path& table, const fs::path& index) {
    int fd = ::open(table.c_str(), O_RDONLY);
    unsigned char h[32];
    if (fd < 0 || ::pread(fd, h, sizeof h, 0) != sizeof h) fail("floor: cannot read the table");
    TableFile t = table_layout(h);
    std::vector<char> keys(std::size_t{t.count} * name_width);
    std::vector<char> block(std::size_t{t.record} * 4096);
    for (std::uint32_t first = 0; first < t.count; first += 4096) {
        std::uint32_t n = std::min<std::uint32_t>(4096, t.count - first);
        std::size_t bytes = std::size_t{n} * t.record;
        if (::pread(fd, block.data(), bytes, t.header + std::int64_t{first} * t.record) != static_cast<ssize_t>(bytes))
            fail("floor: cannot read the table");
        for (std::uint32_t i = 0; i < n; ++i)
            std::memcpy(keys.data() + std::size_t{first + i} * name_width, block.data() + std::size_t{i} * t.record + 1, name_width);
    }
    ::close(fd);
    auto order = radix_order(keys.data(), t.count, name_width);
    int out = ::open(index.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (out < 0) fail("floor: cannot create " + index.string());
    FloorWriter(out, keys.data(), order, name_width).write("NOM");
    ::close(out);
}

std::vector<char> contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void build_series(const fs::path& dir, const std::string& table, int n) {
    fs::path floor_file = dir / "FLOOR.NTX";
    auto ours = [&] {
        __DBUSE(true, {}, table, {}, false, false);
        auto t = Clock::now();
        DBCREATEINDEX("D:\\BUILT", "NOM");
        double took = seconds_since(t);
        DBCLOSEAREA();
        return took;
    };
    auto floor = [&] {
        auto t = Clock::now();
        floor_build(dir / (table.substr(3) + ".DBF"), floor_file);
        return seconds_since(t);
    };
    ours();
    floor();
    // Ours writes a header's version after the file it replaces: the rest
    // must be the floor's bytes exactly.
    auto mine = contents(dir / "BUILT.NTX"), theirs = contents(floor_file);
    if (mine.size() != theirs.size() || !std::equal(mine.begin() + 4, mine.end(), theirs.begin() + 4))
        fail("build: the floor's file differs from DBCREATEINDEX's");
    compare("index build", size_name(n), "radix-sort floor", 1.2, 7, ours, floor);
}

// ---- index-order scan -----------------------------------------------------------

// The SOMME field (12 bytes, 2 decimals) in cents, one digit at a time.
std::int64_t cents_of(const unsigned char* f) {
    std::int64_t v = 0;
    for (int i = 0; i < 12; ++i)
        if (f[i] >= '0' && f[i] <= '9') v = v * 10 + (f[i] - '0');
    return v;
}

struct Visit {
    std::int64_t cents = 0;
    std::uint64_t hash = 0;
};

void floor_walk(const unsigned char* ntx, std::uint32_t offset, const unsigned char* records, std::uint32_t length,
                Visit& v) {
    const unsigned char* page = ntx + offset;
    int n = static_cast<int>(get16(page));
    for (int i = 0; i <= n; ++i) {
        const unsigned char* item = page + get16(page + 2 + 2 * i);
        if (std::uint32_t child = get32(item)) floor_walk(ntx, child, records, length, v);
        if (i == n) break;
        std::uint32_t r = get32(item + 4);
        v.cents += cents_of(records + std::size_t{r - 1} * length + 1 + name_width + town_width);
        v.hash = visit(v.hash, r);
    }
}

void order_series(const fs::path& dir, const std::string& table, int n) {
    fs::path dbf = dir / (table.substr(3) + ".DBF"), ntx = dir / "BUILT.NTX";
    Visit expected;
    {
        Mapped t(dbf), x(ntx);
        TableFile layout = table_layout(t.base());
        floor_walk(x.base(), get32(x.base() + 4), t.base() + layout.header, layout.record, expected);
    }
    auto ours = [&] {
        auto t = Clock::now();
        __DBUSE(true, {}, table, {}, false, true);
        __DBSETIND("D:\\BUILT");
        double sum = 0;
        std::uint64_t hash = 0;
        for (DBGOTOP(); !DBEOF(); DBSKIP()) {
            sum += FIELDGET(3).num();
            hash = visit(hash, static_cast<unsigned>(RECNO()));
        }
        DBCLOSEAREA();
        double took = seconds_since(t);
        if (hash != expected.hash || static_cast<std::int64_t>(sum * 100 + 0.5) != expected.cents)
            fail("order: figures differ from the floor's");
        return took;
    };
    auto floor = [&] {
        auto t = Clock::now();
        Mapped m(dbf), x(ntx);
        TableFile layout = table_layout(m.base());
        Visit v;
        floor_walk(x.base(), get32(x.base() + 4), m.base() + layout.header, layout.record, v);
        double took = seconds_since(t);
        if (v.hash != expected.hash) fail("order floor: hash changed");
        return took;
    };
    compare("index-order scan", size_name(n), "index-walk floor", 0, 7, ours, floor);
}

// ---- append ----------------------------------------------------------------------

// The empty table AJOUT with its indexes AJNOM (NOM) and AJVILLE (VILLE).
void fresh_append_files() {
    create_table("D:\\AJOUT");
    __DBUSE(true, {}, "D:\\AJOUT", {}, false, false);
    DBCREATEINDEX("D:\\AJNOM", "NOM");
    DBCREATEINDEX("D:\\AJVILLE", "VILLE");
    DBCLOSEAREA();
}

double ours_append(int n, bool shared) {
    fresh_append_files();
    __DBUSE(true, {}, "D:\\AJOUT", {}, shared, false);
    __DBSETIND("D:\\AJNOM");
    __DBSETIND("D:\\AJVILLE");
    auto t = Clock::now();
    append_records(n, 11, [](int i) { return i * 0.25; });
    DBCOMMIT();
    double took = seconds_since(t);
    int count = LASTREC();
    DBCLOSEAREA();
    if (count != n) fail("append: " + std::to_string(count) + " records");
    return took;
}

// The floor's index: leaves of at most max keys (key, record number) in
// order, split in two when full, found through a map of their first keys.
class FloorIndex {
public:
    FloorIndex(int width) : width_(width), max_(db::ntx_max_items(width)) {}
    // The offset of the page that took the key.
    std::uint32_t insert(const char* key, std::uint32_t recno) {
        std::string k(key, static_cast<std::size_t>(width_));
        auto it = leaves_.upper_bound(k);
        if (it != leaves_.begin()) --it;
        if (it == leaves_.end()) it = leaves_.emplace(k, Leaf{next_page(), {}, {}}).first;
        Leaf& leaf = it->second;
        std::size_t item = static_cast<std::size_t>(width_) + 4;
        auto at = std::upper_bound(leaf.order.begin(), leaf.order.end(), k, [&](const std::string& x, std::uint16_t i) {
            return std::memcmp(x.data(), leaf.items.data() + i * item, x.size()) < 0;
        });
        std::uint16_t slot = static_cast<std::uint16_t>(leaf.order.size());
        leaf.items.append(k).append(reinterpret_cast<const char*>(&recno), 4);
        leaf.order.insert(at, slot);
        std::uint32_t page = leaf.page;
        if (leaf.order.size() == static_cast<std::size_t>(max_)) split(it);
        return page;
    }
    // Every page, at the end of an exclusive batch.
    void write_pages(int fd) const {
        unsigned char raw[1024] = {};
        for (const auto& [first, leaf] : leaves_) {
            put16(raw, static_cast<unsigned>(leaf.order.size()));
            std::size_t item = static_cast<std::size_t>(width_) + 4;
            for (std::size_t i = 0; i < leaf.order.size(); ++i)
                std::memcpy(raw + 2 + 2 * (max_ + 1) + i * (item + 4) + 4, leaf.items.data() + leaf.order[i] * item, item);
            if (::pwrite(fd, raw, sizeof raw, leaf.page) != sizeof raw) fail("floor: cannot write a page");
        }
        // The upper levels: a page for every max + 1 pages below, after
        // the leaves.
        std::uint32_t upper = 0;
        for (auto p = static_cast<std::uint32_t>(leaves_.size()); p > 1;) {
            p = (p + max_) / (max_ + 1);
            upper += p;
        }
        std::memset(raw, 0, sizeof raw);
        for (std::uint32_t i = 0; i < upper; ++i)
            if (::pwrite(fd, raw, sizeof raw, 1024 * (pages_ + 1 + i)) != sizeof raw) fail("floor: cannot write a page");
    }

private:
    struct Leaf {
        std::uint32_t page;
        std::string items;                 // key and record number, in arrival order
        std::vector<std::uint16_t> order;  // items in key order
    };
    std::uint32_t next_page() { return 1024 * ++pages_; }
    void split(std::map<std::string, Leaf>::iterator it) {
        Leaf& full = it->second;
        std::size_t item = static_cast<std::size_t>(width_) + 4, half = full.order.size() / 2;
        Leaf left{full.page, {}, {}}, right{next_page(), {}, {}};
        for (std::size_t i = 0; i < full.order.size(); ++i) {
            Leaf& to = i < half ? left : right;
            to.order.push_back(static_cast<std::uint16_t>(to.order.size()));
            to.items.append(full.items, full.order[i] * item, item);
        }
        std::string right_first = right.items.substr(0, static_cast<std::size_t>(width_));
        full = std::move(left);
        leaves_.emplace(std::move(right_first), std::move(right));
    }
    int width_, max_;
    std::uint32_t pages_ = 0;
    std::map<std::string, Leaf> leaves_;
};

// A write hold (or its release) on a range, as the shared protocol takes it.
void hold(int fd, std::uint64_t at, std::uint64_t length, bool take) {
    struct flock range {};
    range.l_type = take ? F_WRLCK : F_UNLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(at);
    range.l_len = static_cast<off_t>(length);
    if (::fcntl(fd, F_OFD_SETLK, &range) != 0) fail("floor: cannot lock");
}

// An index update of the shared protocol: under the index's write hold,
// the header read again, the mark, the pages, the header whole.
void shared_index_update(int fd, unsigned char (&header)[1024], std::initializer_list<std::uint32_t> pages) {
    static const unsigned char mark[2] = {};
    static const unsigned char raw[1024] = {};
    hold(fd, 0, db::kRangeLocks, true);
    if (::pread(fd, header, sizeof header, 0) != sizeof header) fail("floor: cannot read a header");
    if (::pwrite(fd, mark, 2, 0) != 2) fail("floor: cannot mark");
    for (std::uint32_t page : pages)
        if (::pwrite(fd, raw, sizeof raw, page) != sizeof raw) fail("floor: cannot write a page");
    header[0] = 6;
    if (::pwrite(fd, header, sizeof header, 0) != sizeof header) fail("floor: cannot write a header");
    hold(fd, 0, db::kRangeLocks, false);
}

// The floor of the appends: exclusive, each record and the count, the
// marks at the first, every page and the headers at the end; shared, as
// docs/sharing.md has it: under the append lock the count read, the blank
// record and the count written, the record's lock taken and the blank
// keys put in (their page: the first leaf); at the commit the record
// written and each index's blank key replaced by the record's.
double floor_append(const fs::path& dir, int n, bool shared) {
    fresh_append_files();
    int dbf = ::open((dir / "AJOUT.DBF").c_str(), O_RDWR);
    int ix[2] = {::open((dir / "AJNOM.NTX").c_str(), O_RDWR), ::open((dir / "AJVILLE.NTX").c_str(), O_RDWR)};
    unsigned char h[32];
    if (dbf < 0 || ix[0] < 0 || ix[1] < 0 || ::pread(dbf, h, sizeof h, 0) != sizeof h) fail("floor: cannot open");
    TableFile t = table_layout(h);
    FloorIndex index[2] = {FloorIndex(name_width), FloorIndex(town_width)};
    std::vector<char> record(t.record + 1u, ' '), blank(t.record + 1u, ' ');
    record[t.record] = blank[t.record] = 0x1A;
    unsigned char header[1024] = {}, mark[2] = {};
    std::uint64_t state = 11;
    auto write_record = [&](const std::vector<char>& bytes, std::size_t size, std::uint32_t recno) {
        if (::pwrite(dbf, bytes.data(), size, t.header + std::int64_t{recno - 1} * t.record) != static_cast<ssize_t>(size))
            fail("floor: cannot write a record");
    };
    auto write_count = [&](std::uint32_t recno) {
        unsigned char count[4];
        put32(count, recno);
        if (::pwrite(dbf, count, 4, 4) != 4) fail("floor: cannot write the count");
    };
    auto start = Clock::now();
    for (int i = 1; i <= n; ++i) {
        char* r = record.data() + 1;
        make_key("names", &state, r);
        make_key("towns", &state, r + name_width);
        std::snprintf(r + name_width + town_width, 13, "%12.2f", i * 0.25);
        const std::uint32_t recno = static_cast<std::uint32_t>(i);
        if (!shared) {
            write_record(record, record.size(), recno);
            write_count(recno);
            for (int k = 0; k < 2; ++k) {
                if (i == 1 && ::pwrite(ix[k], mark, 2, 0) != 2) fail("floor: cannot mark");
                index[k].insert(r + (k == 0 ? 0 : name_width), recno);
            }
            continue;
        }
        if (i > 1) hold(dbf, db::kRangeLocks + recno - 1, 1, false);
        hold(dbf, db::kRangeLocks, 1, true);  // the append lock
        if (::pread(dbf, h, 8, 0) != 8) fail("floor: cannot read the count");
        hold(dbf, db::kRangeLocks + recno, 1, true);
        write_record(blank, blank.size(), recno);
        write_count(recno);
        for (int k = 0; k < 2; ++k) shared_index_update(ix[k], header, {1024});
        hold(dbf, db::kRangeLocks, 1, false);
        // The commit of the record's fields.
        write_record(record, static_cast<std::size_t>(t.record), recno);
        for (int k = 0; k < 2; ++k)
            shared_index_update(ix[k], header, {1024, index[k].insert(r + (k == 0 ? 0 : name_width), recno)});
    }
    if (!shared) {
        for (int k = 0; k < 2; ++k) {
            index[k].write_pages(ix[k]);
            header[0] = 6;
            if (::pwrite(ix[k], header, sizeof header, 0) != sizeof header) fail("floor: cannot write a header");
        }
    }
    double took = seconds_since(start);
    for (int fd : {dbf, ix[0], ix[1]}) ::close(fd);
    return took;
}

void append_series(const fs::path& dir, int n, bool shared) {
    ours_append(n, shared);
    compare(shared ? "shared append" : "append", size_name(n), "hand-written floor", shared ? 3.0 : 2.0, 5,
            [&] { return ours_append(n, shared); }, [&] { return floor_append(dir, n, shared); });
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    bool large = argc > arg && std::string(argv[arg]) == "large";
    if (large) ++arg;
    fs::path dir = argc > arg ? fs::path(argv[arg]) : fs::temp_directory_path() / ("bench_index_paths_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    dos::start_drives({{'D', dir.string()}}, 'D');
    std::vector<int> sizes = large ? std::vector<int>{10000000} : std::vector<int>{10000, 100000, 1000000};
    std::vector<int> append_sizes = large ? std::vector<int>{} : std::vector<int>{10000, 100000};
    for (int n : sizes) seek_series(dir, n);
    for (int n : sizes) {
        std::string table = "D:\\T" + size_name(n);
        make_table(table, n);
        build_series(dir, table, n);
        order_series(dir, table, n);
        for (const char* file : {"BUILT.NTX", "FLOOR.NTX"}) fs::remove(dir / file);
        fs::remove(dir / (table.substr(3) + ".DBF"));
    }
    for (int n : append_sizes) {
        append_series(dir, n, false);
        append_series(dir, n, true);
    }
    if (argc <= arg) fs::remove_all(dir);
    return 0;
}
