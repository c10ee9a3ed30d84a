#include "platform/db/internal/ntx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "platform/db/internal/keyexpr.h"
#include "platform/dos/dos.h"
#include "platform/rt/text.h"
#include "tests/support/temp_folder.h"

namespace gesterr::db {
namespace {

namespace fs = std::filesystem;
using Entry = std::pair<std::string, std::uint32_t>;

class NtxFiles : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::unique_ptr<Ntx> build(const std::string& name, int key_size, const std::vector<Entry>& entries,
                               bool unique = false, std::string expression = "KEY") {
        NtxKeys keys(key_size);
        for (const auto& [k, r] : entries) keys.add(k, r);
        return Ntx::create(path(name), NtxLayout{expression, key_size, 0, unique}, std::move(keys), false);
    }
    test::TempFolder dir_{"ntx_test_"};
};

std::vector<std::uint8_t> bytes_of(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void write_bytes(const std::string& file, const std::vector<std::uint8_t>& b) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
unsigned u16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }
void set16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}

std::vector<Entry> scan_forward(Ntx& ntx) {
    std::vector<Entry> out;
    for (bool ok = ntx.first(); ok; ok = ntx.next()) out.emplace_back(ntx.key(), ntx.recno());
    return out;
}
std::vector<Entry> scan_backward(Ntx& ntx) {
    std::vector<Entry> out;
    for (bool ok = ntx.last(); ok; ok = ntx.prev()) out.emplace_back(ntx.key(), ntx.recno());
    std::reverse(out.begin(), out.end());
    return out;
}

// Checks the tree in the file itself: every leaf at one depth, every page
// but the root at least half full, keys in order along the offset tables.
void check_structure(const std::string& file) {
    auto b = bytes_of(file);
    unsigned key_size = u16(b, 14), max = u16(b, 18), half = u16(b, 20);
    int leaf_depth = -1;
    std::function<void(std::uint32_t, int)> walk = [&](std::uint32_t page, int depth) {
        unsigned n = u16(b, page);
        if (depth > 0) {
            EXPECT_GE(n, half) << "page " << page;
        }
        EXPECT_LE(n, max);
        for (unsigned i = 0; i + 1 < n; ++i) {
            auto a = page + u16(b, page + 2 + 2 * i) + 8, c = page + u16(b, page + 4 + 2 * i) + 8;
            EXPECT_LE(std::memcmp(&b[a], &b[c], key_size), 0);
        }
        std::uint32_t child = u32(b, page + u16(b, page + 2));
        if (child == 0) {
            if (leaf_depth < 0) leaf_depth = depth;
            EXPECT_EQ(leaf_depth, depth);
            return;
        }
        for (unsigned i = 0; i <= n; ++i) walk(u32(b, page + u16(b, page + 2 + 2 * i)), depth + 1);
    };
    walk(u32(b, 4), 0);
}

std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Keys of each kind with duplicates, in an order unrelated to the keys.
struct KindCase {
    const char* name;
    int key_size;
    std::function<std::string(int)> key;  // key of record r
};
const KindCase kinds[] = {
    {"character", 12, [](int r) { return pad("NOM" + std::to_string(r * 7919 % 997), 12); }},
    {"numeric", 8, [](int r) { return numeric_key((r * 7919 % 1999 - 999) / 4.0, 8, 2); }},
    {"date", 8, [](int r) { return DTOS(make_date(1990 + r * 31 % 40, 1 + r % 12, 1 + r * 13 % 28)); }},
    // Few distinct values, long shared prefixes, bytes above 7Fh, widths
    // on either side of 8 bytes, and the widest key.
    {"town", 25, [](int r) { return pad(r % 3 ? "SAINT-ETIENNE" : "SAINT-DENIS", 25); }},
    {"shared prefix", 20, [](int r) { return pad("MARTIN" + std::string(r % 3, 'E') + std::to_string(r % 7), 20); }},
    {"one byte", 1, [](int r) { return std::string(1, static_cast<char>('A' + 2 * (r % 3))); }},
    {"high bytes", 9, [](int r) {
         return std::string(8, static_cast<char>(0x80 + r % 2)) + static_cast<char>(r % 3 ? 0xFE : 0x01);
     }},
    {"widest", 256, [](int r) { return pad(std::string(200, 'X') + std::to_string(r % 13), 256); }},
};

TEST_F(NtxFiles, CreatedIndexScansAndSeeksInKeyOrder) {
    for (const auto& kind : kinds) {
        for (int count : {0, 1, 50, 51, 2600, 40000}) {
            SCOPED_TRACE(std::string(kind.name) + " x" + std::to_string(count));
            std::vector<Entry> entries;
            for (int r = count; r >= 1; --r) entries.emplace_back(kind.key(r), r);
            auto ntx = build("k.ntx", kind.key_size, entries);
            ASSERT_TRUE(ntx);
            std::sort(entries.begin(), entries.end());
            EXPECT_EQ(scan_forward(*ntx), entries);
            EXPECT_EQ(scan_backward(*ntx), entries);
            check_structure(path("k.ntx"));

            ntx.reset();  // an index of an exclusive table keeps other opens out
            auto reopened = Ntx::open(path("k.ntx"));
            ASSERT_TRUE(reopened);
            for (std::size_t i = 0; i < entries.size(); i += 1 + entries.size() / 300) {
                const auto& [key, recno] = entries[i];
                auto first = std::lower_bound(entries.begin(), entries.end(), Entry{key, 0});
                ASSERT_TRUE(reopened->seek(key));
                EXPECT_EQ(reopened->recno(), first->second);
                // One byte past the key: not found, positioned on the next greater key.
                std::string above = key;
                above.back() = static_cast<char>(above.back() + 1);
                auto next = std::lower_bound(entries.begin(), entries.end(), Entry{above, 0});
                EXPECT_FALSE(reopened->seek(above));
                EXPECT_EQ(reopened->eof(), next == entries.end());
                if (next != entries.end()) {
                    EXPECT_EQ(reopened->key(), next->first);
                }
            }
        }
    }
}

// The files that INDEX ON writes, byte for byte: checksums of files built
// by an earlier build of the index writer, which every later sort and
// writer must reproduce (equal keys in record order). Records are given in
// an order unrelated to their keys, some counts fill the tree's levels
// exactly, and the unique index keeps the first record of each key.
TEST_F(NtxFiles, CreatedFilesAreThoseOfEarlierBuilds) {
    const struct {
        int kind;  // into kinds
        int count;
        bool unique;
        std::uint64_t checksum;
    } cases[] = {
        {0, 0, false, 0xfb95c565e4e85296},      {0, 1, false, 0xf37165db399984b8},
        {0, 2600, false, 0x99819cba1575aace},   {0, 2600, true, 0x4cc8e8d2c1da50c6},
        {1, 40000, false, 0xc35657f16ed69e9c},  {2, 2600, false, 0xbd8af4d2ef5f6e30},
        {3, 40000, false, 0x242825f87829836d},  {4, 2600, false, 0x777e89de2b4b3674},
        {5, 40000, false, 0xa6b9da555a5d7c37},  {5, 40000, true, 0x3224a0bc9f8ebb59},
        {6, 2600, false, 0x300628e994e38bbe},   {7, 2600, false, 0x38b58d7a4805c174},
        {0, 120000, false, 0x748250cbd09bba16},
    };
    for (const auto& c : cases) {
        const KindCase& kind = kinds[c.kind];
        SCOPED_TRACE(std::string(kind.name) + " x" + std::to_string(c.count) + (c.unique ? " unique" : ""));
        std::vector<Entry> entries;
        // Record numbers in a scattered order, so that equal keys arrive
        // out of record order.
        for (int i = 0; i < c.count; ++i) {
            int r = 1 + static_cast<int>((static_cast<std::int64_t>(i) * 7919) % c.count);
            entries.emplace_back(kind.key(r), r);
        }
        build("g.ntx", kind.key_size, entries, c.unique, "KEY").reset();
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (std::uint8_t byte : bytes_of(path("g.ntx"))) hash = (hash ^ byte) * 1099511628211ull;
        EXPECT_EQ(hash, c.checksum) << std::hex << "0x" << hash;
    }
}

TEST_F(NtxFiles, ShortSearchKeyFindsFirstKeyBeginningWithIt) {
    auto ntx = build("p.ntx", 10, {{"MARTIN", 4}, {"MARTINEZ", 2}, {"MARS", 3}, {"DUPONT", 1}, {"MAS", 5}});
    ASSERT_TRUE(ntx);
    struct Case {
        std::string search;
        bool found;
        std::uint32_t recno;  // 0: eof
    } cases[] = {{"MART", true, 4}, {"MAR", true, 3}, {"M", true, 3}, {"MARTINE", true, 2},
                 {"MAT", false, 0}, {"MAQ", false, 3}, {"", true, 1}, {"MARTIN    XYZ", true, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(ntx->seek(c.search), c.found);
        EXPECT_EQ(ntx->recno(), c.recno);
    }
}

TEST_F(NtxFiles, WrittenFileHasTheDocumentedLayout) {
    ASSERT_TRUE(build("n.ntx", 10, {{"CHARLIE", 3}, {"ALPHA", 1}, {"BRAVO", 2}}, false, "NAME"));
    auto b = bytes_of(path("n.ntx"));
    ASSERT_EQ(b.size(), 2048u);
    EXPECT_EQ(u16(b, 0), 6u);      // signature
    EXPECT_EQ(u16(b, 2), 1u);      // first version
    EXPECT_EQ(u32(b, 4), 1024u);   // root
    EXPECT_EQ(u32(b, 8), 0u);      // no free page
    EXPECT_EQ(u16(b, 12), 18u);    // item size
    EXPECT_EQ(u16(b, 14), 10u);    // key size
    EXPECT_EQ(u16(b, 16), 0u);     // decimals
    EXPECT_EQ(u16(b, 18), 50u);    // max items
    EXPECT_EQ(u16(b, 20), 25u);    // half page
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[22])), "NAME");
    EXPECT_EQ(b[278], 0);
    EXPECT_TRUE(std::all_of(b.begin() + 22 + 5, b.begin() + 1024, [](std::uint8_t c) { return c == 0; }));
    EXPECT_EQ(u16(b, 1024), 3u);
    for (unsigned i = 0; i <= 50; ++i) EXPECT_EQ(u16(b, 1024 + 2 + 2 * i), 104 + 18 * i);
    const char* names[] = {"ALPHA     ", "BRAVO     ", "CHARLIE   "};
    for (unsigned i = 0; i < 3; ++i) {
        std::size_t item = 1024 + 104 + 18 * i;
        EXPECT_EQ(u32(b, item), 0u);
        EXPECT_EQ(u32(b, item + 4), i + 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[item + 8]), 10), names[i]);
    }
    EXPECT_EQ(u32(b, 1024 + 104 + 18 * 3), 0u);  // right-most child: a leaf
}

TEST_F(NtxFiles, ReadsThroughTheOffsetTable) {
    // The same three keys with their slots stored in reverse physical order.
    ASSERT_TRUE(build("r.ntx", 10, {{"ALPHA", 1}, {"BRAVO", 2}, {"CHARLIE", 3}}));
    auto b = bytes_of(path("r.ntx"));
    std::vector<std::uint8_t> slots(b.begin() + 1024 + 104, b.begin() + 1024 + 104 + 3 * 18);
    for (int i = 0; i < 3; ++i)
        std::copy_n(slots.begin() + 18 * i, 18, b.begin() + 1024 + 104 + 18 * (2 - i));
    for (int i = 0; i < 3; ++i) set16(b, 1024 + 2 + 2 * i, 104 + 18 * (2 - i));
    write_bytes(path("r.ntx"), b);
    auto ntx = Ntx::open(path("r.ntx"));
    ASSERT_TRUE(ntx);
    EXPECT_EQ(scan_forward(*ntx), (std::vector<Entry>{{pad("ALPHA", 10), 1}, {pad("BRAVO", 10), 2}, {pad("CHARLIE", 10), 3}}));
}

TEST_F(NtxFiles, UniqueIndexKeepsTheFirstRecordOfEachKey) {
    auto ntx = build("u.ntx", 4, {{"B", 5}, {"A", 3}, {"B", 2}, {"A", 9}}, true);
    ASSERT_TRUE(ntx);
    EXPECT_EQ(scan_forward(*ntx), (std::vector<Entry>{{"A   ", 3}, {"B   ", 2}}));
    EXPECT_FALSE(ntx->insert("A", 1));
    EXPECT_TRUE(ntx->insert("C", 1));
    EXPECT_EQ(scan_forward(*ntx).size(), 3u);
    EXPECT_EQ(bytes_of(path("u.ntx"))[278], 1);
}

// Random inserts and removals against a model, with large keys so that
// pages hold 8 items and the tree grows several levels.
TEST_F(NtxFiles, InsertAndRemoveKeepTheTreeSound) {
    for (int start : {0, 300}) {
        SCOPED_TRACE(start);
        std::mt19937 rng(42 + start);
        std::set<Entry> model;
        std::vector<Entry> initial;
        for (int r = 1; r <= start; ++r) initial.emplace_back(pad("K" + std::to_string(rng() % 200), 100), r);
        model.insert(initial.begin(), initial.end());
        auto ntx = build("m.ntx", 100, initial);
        ASSERT_TRUE(ntx);
        std::uint32_t next_recno = static_cast<std::uint32_t>(start) + 1;
        for (int step = 0; step < 3000; ++step) {
            bool add = model.empty() || rng() % 100 < (step < 1500 ? 65 : 30);
            if (add) {
                Entry e{pad("K" + std::to_string(rng() % 200), 100), next_recno++};
                ASSERT_TRUE(ntx->insert(e.first, e.second));
                model.insert(e);
            } else {
                auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
                ASSERT_TRUE(ntx->remove(it->first, it->second));
                model.erase(it);
            }
            if (step % 500 == 499) {
                EXPECT_EQ(scan_forward(*ntx), std::vector<Entry>(model.begin(), model.end()));
                ntx->commit();  // the batch's pages and header on disk
                check_structure(path("m.ntx"));
            }
        }
        EXPECT_FALSE(ntx->remove(pad("ABSENT", 100), 1));
        while (!model.empty()) {
            ASSERT_TRUE(ntx->remove(model.begin()->first, model.begin()->second));
            model.erase(model.begin());
        }
        EXPECT_FALSE(ntx->first());
        ntx.reset();
        auto reopened = Ntx::open(path("m.ntx"));
        ASSERT_TRUE(reopened);
        EXPECT_FALSE(reopened->first());
        // Freed pages are reused before the file grows.
        auto size = fs::file_size(path("m.ntx"));
        for (std::uint32_t r = 1; r <= 50; ++r) ASSERT_TRUE(reopened->insert("X" + std::to_string(r), r));
        reopened->commit();
        EXPECT_EQ(fs::file_size(path("m.ntx")), size);
    }
}

// An index not shared takes its updates in one batch: the mark goes on
// disk at the first and stays, nothing else is written, until the commit
// writes the pages and the header; the file then holds every update, as a
// new open reads it.
TEST_F(NtxFiles, ABatchIsMarkedOnDiskUntilItsCommit) {
    std::vector<Entry> entries;
    for (int r = 1; r <= 300; ++r) entries.emplace_back(pad("K" + std::to_string(r * 7 % 300), 10), r);
    auto ntx = build("b.ntx", 10, entries);
    const auto built = bytes_of(path("b.ntx"));
    for (std::uint32_t r = 301; r <= 700; ++r) {
        ASSERT_TRUE(ntx->insert("N" + std::to_string(r * 13 % 400), r));
        entries.emplace_back(pad("N" + std::to_string(r * 13 % 400), 10), r);
    }
    auto during = bytes_of(path("b.ntx"));
    EXPECT_EQ(u16(during, 0), 0u);  // the mark
    set16(during, 0, 6);
    EXPECT_EQ(during, built);  // and nothing else yet
    ntx->commit();
    EXPECT_EQ(u16(bytes_of(path("b.ntx")), 0), 6u);
    check_structure(path("b.ntx"));
    ntx.reset();
    auto reopened = Ntx::open(path("b.ntx"));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(scan_forward(*reopened), entries);
}

// An index of more pages than its cache keeps (32768): pages that left the
// cache are read again through a map of the file, pages appended since the
// map was made too, and a batch's pages that left it were written first:
// every walk and seek finds the keys of the file and of the batch.
TEST_F(NtxFiles, AnIndexLargerThanItsCacheReadsEveryPageRight) {
    const std::uint32_t n = 300000;  // key size 100: 8 items a page, 37 500 leaves
    auto key = [](std::uint32_t r) {
        char text[16];
        std::snprintf(text, sizeof text, "K%07u", r);
        return pad(text, 100);
    };
    {
        NtxKeys keys(100);
        for (std::uint32_t r = n; r >= 1; --r) keys.add(key(r), r);
        ASSERT_TRUE(Ntx::create(path("big.ntx"), NtxLayout{"KEY", 100, 0, false}, std::move(keys), false));
    }
    // Record r's key, and after it, for every 37th r, a second entry
    // (record n + r) once added.
    auto added = [](std::uint32_t r) { return r % 37 == 0; };
    auto walk_in_order = [&](Ntx& ntx, bool with_added) {
        std::uint32_t r = 1;
        bool second = false;
        for (bool ok = ntx.first(); ok; ok = ntx.next()) {
            ASSERT_LE(r, n);
            ASSERT_EQ(ntx.recno(), second ? n + r : r);
            if (r % 1000 == 0) {
                ASSERT_EQ(ntx.key(), key(r));
            }
            if (!second && with_added && added(r)) {
                second = true;
            } else {
                second = false;
                ++r;
            }
        }
        EXPECT_EQ(r, n + 1);
    };
    auto ntx = Ntx::open(path("big.ntx"));
    walk_in_order(*ntx, false);
    for (std::uint32_t r = 1; r <= n; r += 7919) {
        ASSERT_TRUE(ntx->seek(key(r)));
        EXPECT_EQ(ntx->recno(), r);
    }
    // A batch that changes leaves all over the tree and splits them.
    const std::uint32_t many = n / 37;
    for (std::uint32_t j = 0; j < many; ++j) {
        std::uint32_t r = 37 * (1 + j * 7919 % many);  // every multiple of 37, scattered
        ASSERT_TRUE(ntx->insert(key(r), n + r));
    }
    for (std::uint32_t r = 37; r <= n; r += 37 * 101) {
        ASSERT_TRUE(ntx->find(key(r), n + r));
        ASSERT_TRUE(ntx->seek(key(r)));
        EXPECT_EQ(ntx->recno(), r);
    }
    walk_in_order(*ntx, true);
    ntx->commit();
    ntx.reset();
    walk_in_order(*Ntx::open(path("big.ntx")), true);
    check_structure(path("big.ntx"));
}

TEST_F(NtxFiles, FindPositionsOnOneEntryOfEqualKeys) {
    std::vector<Entry> entries;
    for (std::uint32_t r = 1; r <= 200; ++r) entries.emplace_back("SAME", r);
    auto ntx = build("f.ntx", 4, entries);
    ASSERT_TRUE(ntx);
    ASSERT_TRUE(ntx->find("SAME", 137));
    EXPECT_EQ(ntx->recno(), 137u);
    ASSERT_TRUE(ntx->next());
    EXPECT_EQ(ntx->recno(), 138u);
    EXPECT_FALSE(ntx->find("SAME", 201));
    EXPECT_TRUE(ntx->eof());
}

// The failure that leaves the index code, and the file error of the run
// time left as it was.
Failure failure_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const Failure& f) {
        return f;
    }
    ADD_FAILURE() << "no failure thrown";
    return {};
}

TEST_F(NtxFiles, FailuresNameTheirFileAndLeaveTheFileErrorAlone) {
    ASSERT_TRUE(build("ro.ntx", 4, {{"A", 1}}));
    dos::set_last_error(0);
    Failure missing = failure_of([&] { Ntx::open(path("absent.ntx")); });
    EXPECT_EQ(missing.subcode, EDB_OPEN);
    EXPECT_EQ(missing.dos_error, 2);
    EXPECT_EQ(missing.file, dos::dos_path(path("absent.ntx")));
    auto ntx = Ntx::open(path("ro.ntx"), false);
    Failure read_only = failure_of([&] { ntx->insert("B", 2); });
    EXPECT_EQ(read_only.subcode, EDB_WRITE);
    EXPECT_EQ(read_only.dos_error, 5);
    Failure layout = failure_of([&] { build("bad.ntx", 300, {}); });
    EXPECT_EQ(layout.subcode, EDB_CREATE);
    EXPECT_EQ(dos::last_error(), 0);
}

// Damaged files: each mutation of a sound three-level index must give a
// corruption when the index is opened or walked, and nothing worse.
TEST_F(NtxFiles, DamagedFilesAreCorruption) {
    std::vector<Entry> entries;
    for (std::uint32_t r = 1; r <= 500; ++r) entries.emplace_back(pad("K" + std::to_string(r), 100), r);
    ASSERT_TRUE(build("good.ntx", 100, entries));
    const auto good = bytes_of(path("good.ntx"));
    const std::uint32_t root = u32(good, 4);
    const std::uint32_t first_child = u32(good, root + u16(good, root + 2));
    using Mutation = std::function<void(std::vector<std::uint8_t>&)>;
    struct Case {
        const char* what;
        Mutation mutate;
    } cases[] = {
        {"root offset not a page boundary", [&](auto& b) { set32(b, 4, root + 1); }},
        {"root past the end of the file", [&](auto& b) { set32(b, 4, static_cast<std::uint32_t>(b.size())); }},
        {"root in the header", [&](auto& b) { set32(b, 4, 0); }},
        {"key size 0", [&](auto& b) { set16(b, 14, 0), set16(b, 12, 8); }},
        {"key size above 256", [&](auto& b) { set16(b, 14, 300), set16(b, 12, 308); }},
        {"item size not key size + 8", [&](auto& b) { set16(b, 12, 100); }},
        {"maximum that does not fit a page", [&](auto& b) { set16(b, 18, 60); }},
        {"item count above the maximum", [&](auto& b) { set16(b, root, 9); }},
        {"item count above the maximum below the root", [&](auto& b) { set16(b, first_child, 200); }},
        {"table offset outside the page", [&](auto& b) { set16(b, root + 2, 1000); }},
        {"child offset not a page boundary", [&](auto& b) { set32(b, root + u16(b, root + 2), first_child + 8); }},
        {"child pointing to its parent", [&](auto& b) { set32(b, first_child + u16(b, first_child + 2), root); }},
        {"child pointing to itself", [&](auto& b) { set32(b, root + u16(b, root + 2), root); }},
        {"two parents sharing a subtree", [&](auto& b) { set32(b, root + u16(b, root + 4), first_child); }},
        {"expression without its NUL", [&](auto& b) { std::fill(b.begin() + 22, b.begin() + 278, 'X'); }},
        {"unknown signature", [&](auto& b) { set16(b, 0, 0x4D5A); }},
        {"file cut inside a page", [&](auto& b) { b.resize(b.size() - 100); }},
        {"header only", [&](auto& b) { b.resize(1024); }},
        {"empty file", [&](auto& b) { b.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = good;
        c.mutate(b);
        write_bytes(path("bad.ntx"), b);
        Failure f = failure_of([&] {
            auto ntx = Ntx::open(path("bad.ntx"));
            std::size_t steps = 0;
            for (bool ok = ntx->first(); ok && steps < 10000; ok = ntx->next()) ++steps;
            for (bool ok = ntx->last(); ok && steps < 20000; ok = ntx->prev()) ++steps;
            ntx->seek("K250");
        });
        EXPECT_EQ(f.subcode, EDB_CORRUPTION);
    }
}

}  // namespace
}  // namespace gesterr::db
