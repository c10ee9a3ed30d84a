// Records read through the table's map or its last block: what they give
// after this process's writes, after appends past the map, and after
// another process's writes to a shared table, with the host's seam (which
// maps the file) and with one that cannot map (blocks are read).
#include <memory>
#include <optional>

#include "child_process.h"
#include "db_test_support.h"
#include "tests/support/faulty_files.h"
#include "platform/db/internal/dbf.h"
#include "platform/rt/text.h"

namespace gesterr::test {
namespace {

class RecordCache : public TablesTest {
protected:
    // A table of n records NOM = "N<r>", left closed: 3000 of them span
    // several blocks, so that a jump maps the table.
    void make(int n) {
        std::vector<Array> rows;
        for (int r = 1; r <= n; ++r) rows.push_back({"N" + std::to_string(r)});
        make_table("CACHE", {Value::array({"NOM", "C", 10, 0})}, rows);
        db::close_all();
    }
    std::string name_of(int recno) {
        DBGOTO(recno);
        return RTRIM(FIELDGET(1).text());
    }
    // Reads every record, so that the map or a block holds them.
    void scan() {
        for (DBGOTOP(); !DBEOF(); DBSKIP()) FIELDGET(1);
    }
};

struct SeamCase {
    const char* name;
    bool maps;    // the host's seam; otherwise one that cannot map
    bool shared;  // the table opened shared; otherwise exclusive
};
const SeamCase seams[] = {
    {"mapped, exclusive", true, false},
    {"mapped, shared", true, true},
    {"read in blocks, exclusive", false, false},
    {"read in blocks, shared", false, true},
};

TEST_F(RecordCache, RecordsShowThisProcessWrites) {
    for (const auto& seam : seams) {
        SCOPED_TRACE(seam.name);
        make(3000);
        std::optional<FaultyFiles> refusing;
        if (!seam.maps) refusing.emplace();
        ASSERT_TRUE(__DBUSE(true, {}, dos("CACHE"), {}, seam.shared, false));
        scan();
        // A shared table is changed under its lock.
        if (seam.shared) {
            ASSERT_TRUE(FLOCK());
        }
        // A record changed, then read again after moving away.
        DBGOTO(150);
        FIELDPUT(1, "CHANGED");
        DBCOMMIT();
        EXPECT_EQ(name_of(1), "N1");
        EXPECT_EQ(name_of(150), "CHANGED");
        EXPECT_EQ(name_of(151), "N151");
        // Appends well past what the map or the block held when read.
        for (int r = 3001; r <= 20000; ++r) {
            DBAPPEND();
            FIELDPUT(1, "A" + std::to_string(r));
        }
        DBCOMMIT();
        EXPECT_EQ(name_of(20000), "A20000");
        EXPECT_EQ(name_of(3000), "N3000");
        EXPECT_EQ(name_of(3001), "A3001");
        int seen = 0;
        for (DBGOTOP(); !DBEOF(); DBSKIP()) ++seen;
        EXPECT_EQ(seen, 20000);
        // A deletion shows in the flag byte.
        DBGOTO(2);
        if (seam.shared) {
            ASSERT_TRUE(RLOCK());
        }
        DBDELETE();
        DBCOMMIT();
        DBGOTO(1);
        DBGOTO(2);
        EXPECT_TRUE(DELETED());
        db::close_all();
    }
}

TEST_F(RecordCache, SharedTableShowsAnotherProcessWritesAtTheNextMove) {
    for (const auto& seam : seams) {
        if (!seam.shared) continue;
        SCOPED_TRACE(seam.name);
        make(3000);
        std::optional<FaultyFiles> refusing;
        if (!seam.maps) refusing.emplace();
        ASSERT_TRUE(__DBUSE(true, {}, dos("CACHE"), {}, true, false));
        scan();
        EXPECT_EQ(name_of(2), "N2");
        for (int recno : {2, 2999}) {
            // The other process: its own open of the table, shared.
            Child other_process([&] {
                auto other = db::Table::open(host("CACHE.DBF"), db::Access{false, true});
                std::string bytes(other->record(static_cast<std::uint32_t>(recno)), 11);
                bytes.replace(1, 10, "OTHER     ");
                other->write(static_cast<std::uint32_t>(recno), bytes.data());
                return 0;
            });
            ASSERT_EQ(other_process.failures(), 0);
            EXPECT_EQ(name_of(recno - 1), "N" + std::to_string(recno - 1));
            EXPECT_EQ(name_of(recno), "OTHER") << "record " << recno;
        }
        db::close_all();
    }
}

// The header is read once at the open, with the first records, which the
// first movement then finds.
TEST_F(RecordCache, OpeningReadsTheFirstBlockOnce) {
    make(3000);
    FaultyFiles counting(FaultyFiles::maps);
    ASSERT_TRUE(__DBUSE(true, {}, dos("CACHE"), {}, false, false));
    DBGOTOP();
    EXPECT_EQ(RTRIM(FIELDGET(1).text()), "N1");
    DBSKIP();
    EXPECT_EQ(RTRIM(FIELDGET(1).text()), "N2");
    EXPECT_EQ(counting.calls(FaultyFiles::read_call), 1);
    db::close_all();
}

// A scan in record order after a jump (DBGOTO, or the second index build,
// which starts again at the top) reads blocks, not the map: the map would
// make the whole table resident.
TEST_F(RecordCache, AScanAfterAJumpReadsBlocks) {
    make(3000);
    FaultyFiles counting(FaultyFiles::maps);
    ASSERT_TRUE(__DBUSE(true, {}, dos("CACHE"), {}, false, false));
    scan();
    DBGOTO(1000);
    int seen = 0;
    const int before = counting.calls(FaultyFiles::read_call);
    for (; !DBEOF(); DBSKIP()) EXPECT_EQ(RTRIM(FIELDGET(1).text()), "N" + std::to_string(1000 + seen++));
    EXPECT_EQ(seen, 2001);
    EXPECT_GT(counting.calls(FaultyFiles::read_call), before) << "the scan stayed on the map";
    DBCREATEINDEX(dos("CACHENOM"), "NOM");
    const int first_build = counting.calls(FaultyFiles::read_call);
    DBCREATEINDEX(dos("CACHENOM"), "NOM");
    EXPECT_GT(counting.calls(FaultyFiles::read_call), first_build) << "the second build read the map";
    db::close_all();
}

// A shared table's count is read again at the ends of a scan, not at each
// step: within the count it knows, records come from the map.
TEST_F(RecordCache, ASharedScanReadsTheCountAtItsEndsOnly) {
    make(3000);
    FaultyFiles counting(FaultyFiles::maps);
    ASSERT_TRUE(__DBUSE(true, {}, dos("CACHE"), {}, true, false));
    int seen = 0;
    counting.reset();
    for (DBGOTOP(); !DBEOF(); DBSKIP()) EXPECT_EQ(RTRIM(FIELDGET(1).text()), "N" + std::to_string(++seen));
    EXPECT_EQ(seen, 3000);
    EXPECT_LE(counting.calls(FaultyFiles::read_call) + counting.calls(FaultyFiles::size_call), 4);
    db::close_all();
}

}  // namespace
}  // namespace gesterr::test
