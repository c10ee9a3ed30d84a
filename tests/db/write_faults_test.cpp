// Files that fail half-way: each operation is run once to count its host
// file calls, then once more for every call in turn made to fail, with a
// DOS error and, for writes, by storing only half of the bytes. Every run
// must raise the error of what failed, with the DOS code and the file's
// name, and leave files that open again: the table and its memos whole, each
// index matching the table or reported as damaged, never a seek that finds
// the wrong record.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "platform/rt/text.h"
#include "tests/db/db_test_support.h"
#include "tests/support/faulty_files.h"

namespace gesterr::test {
namespace {

using Call = FaultyFiles::Call;

// The order of index keys: texts byte by byte, numbers by value.
bool below(const Value& a, const Value& b) { return a.is_text() ? a.text() < b.text() : a.num() < b.num(); }

class WriteFaults : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // Record r holds "N" + r in NOM. With 50 records the NOM index is one
        // full page, so one more key splits it; with 51 it is a root over two
        // half-full leaves, so one key less merges them.
        for (int records : {50, 51}) {
            std::vector<Array> rows;
            for (int r = 1; r <= records; ++r)
                rows.push_back({"N" + STR(1000 + r, 4).substr(1), (r * 37) % 100, Memo{r % 10 == 0 ? "note " + STR(r, 2) : ""}});
            make_table("STOCK", {Value::array({"NOM", "C", 10, 0}), Value::array({"QTE", "N", 5, 0}),
                                 Value::array({"NOTES", "M", 10, 0})},
                       rows);
            DBCREATEINDEX(dos("QTE"), "QTE");
            DBCREATEINDEX(dos("NOM"), "NOM");
            DBCLOSEALL();
            for (const char* f : files_) pristine_[records][f] = read_file(host(f));
        }
        ASSERT_TRUE(errors.empty());
    }

    // The files as made with `records` records, the extra index removed.
    void restore(int records) {
        for (const char* f : files_) write_file(host(f), pristine_[records][f]);
        fs::remove(host("QTE2.NTX"));
    }

    // Opens the table and its two indexes, NOM controlling.
    void use() {
        if (__DBUSE(true, {}, dos("STOCK"), {}, false, false)) {
            __DBSETIND(dos("NOM"));
            __DBSETIND(dos("QTE"));
        }
    }

    // Opens the files again through the host and checks them: the table
    // opens and every memo reads; each index opens as one to rebuild, and
    // is rebuilt, or as it stands; then it walks the whole table in key
    // order and finds every record's key on a record that holds it.
    void check_files() {
        errors.clear();
        ASSERT_TRUE(__DBUSE(true, {}, dos("STOCK"), {}, false, false));
        ASSERT_TRUE(errors.empty()) << "table: GENCODE " << errors[0]->GENCODE;
        const int count = LASTREC();
        for (DBGOTO(1); !DBEOF(); DBSKIP()) FIELDGET(3);
        ASSERT_TRUE(errors.empty()) << "memo: GENCODE " << errors[0]->GENCODE;
        for (const char* index : {"NOM", "QTE", "QTE2"}) {
            SCOPED_TRACE(index);
            if (!fs::exists(host(std::string(index) + ".NTX"))) continue;
            __DBCLEARI();
            __DBSETIND(dos(index));
            if (!errors.empty()) {
                // An index left half-updated says so, and its rebuild mends
                // it; one left half-written by INDEX ON is damaged.
                EXPECT_EQ(errors[0]->GENCODE, EG_CORRUPTION);
                EXPECT_EQ(errors[0]->FILENAME, dos(std::string(index) + ".NTX"));
                bool rebuild = errors[0]->DESCRIPTIO.find("must be rebuilt") != std::string::npos;
                errors.clear();
                if (!rebuild) continue;
                DBREINDEX();
                ASSERT_TRUE(errors.empty()) << "rebuild: GENCODE " << errors[0]->GENCODE;
                ++rebuilt;
            }
            const int field = FIELDPOS(INDEXKEY());
            std::set<int> seen;
            Value previous;
            for (DBGOTOP(); !DBEOF() && errors.empty(); DBSKIP()) {
                Value key = FIELDGET(field);
                if (!previous.is_nil()) {
                    EXPECT_FALSE(below(key, previous)) << "record " << RECNO();
                }
                EXPECT_TRUE(seen.insert(RECNO()).second) << "record " << RECNO() << " twice";
                previous = key;
            }
            for (int r = 1; r <= count && errors.empty(); ++r) {
                DBGOTO(r);
                Value key = FIELDGET(field);
                if (key.is_text()) key = Value(RTRIM(key.text()));
                EXPECT_TRUE(DBSEEK(key)) << "record " << r;
                Value found = FIELDGET(field);
                EXPECT_TRUE(found.is_text() ? RTRIM(found.text()) == key.text() : found.num() == key.num())
                    << "record " << r;
            }
            if (!errors.empty()) {
                EXPECT_EQ(errors[0]->GENCODE, EG_CORRUPTION) << "walking";
                errors.clear();
            } else {
                EXPECT_EQ(static_cast<int>(seen.size()), count);
            }
        }
        DBCLOSEALL();
    }

    FaultyFiles faults;
    int rebuilt = 0;  // indexes that check_files found half-updated and rebuilt
    std::map<int, std::map<std::string, std::vector<char>>> pristine_;
    const char* files_[4] = {"STOCK.DBF", "STOCK.DBT", "NOM.NTX", "QTE.NTX"};
};

struct Operation {
    const char* name;
    int records;  // the files it starts from
    std::function<void()> run;
    std::vector<std::pair<Call, int>> swept;  // calls failed in turn, and the DOS error given
};

TEST_F(WriteFaults, EveryFailedCallRaisesItsErrorAndLeavesFilesThatOpen) {
    const Operation operations[] = {
        {"append, splitting the index page", 50,
         [this] {
             use();
             DBAPPEND();
             FIELDPUT(1, "N500");
             FIELDPUT(2, 7);
             DBCOMMIT();
         },
         {{FaultyFiles::write_call, 19}, {FaultyFiles::write_call, 0}}},
        {"key change, merging then splitting pages", 51,
         [this] {
             use();
             DBGOTO(3);
             FIELDPUT(1, "N999");
             FIELDPUT(2, 1);
             DBCOMMIT();
         },
         {{FaultyFiles::write_call, 19}, {FaultyFiles::write_call, 0}}},
        {"memo written, then the record", 51,
         [this] {
             use();
             DBGOTO(5);
             FIELDPUT(3, Memo{std::string(700, 'm')});
             DBCOMMIT();
         },
         {{FaultyFiles::write_call, 19}, {FaultyFiles::write_call, 0}}},
        {"delete", 51,
         [this] {
             use();
             DBGOTO(7);
             DBDELETE();
             DBCLOSEAREA();
         },
         {{FaultyFiles::write_call, 19}, {FaultyFiles::write_call, 0}}},
        {"index on", 51,
         [this] {
             use();
             DBCREATEINDEX(dos("QTE2"), "QTE");
         },
         {{FaultyFiles::truncate_call, 19}, {FaultyFiles::write_call, 19}, {FaultyFiles::write_call, 0}}},
        {"open and lock", 51, [this] { use(); },
         {{FaultyFiles::open_call, 5}, {FaultyFiles::lock_call, 32}, {FaultyFiles::share_call, 32},
          {FaultyFiles::read_call, 30}}},
    };
    // A read fails as part of an open (a header) or after it (a record).
    const std::map<Call, std::set<double>> gencodes = {
        {FaultyFiles::write_call, {EG_WRITE}}, {FaultyFiles::truncate_call, {EG_CREATE}},
        {FaultyFiles::open_call, {EG_OPEN}},   {FaultyFiles::lock_call, {EG_OPEN}},
        {FaultyFiles::share_call, {EG_OPEN}},
        {FaultyFiles::read_call, {EG_OPEN, EG_READ}}};
    int runs = 0;
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        restore(op.records);
        faults.reset();
        op.run();
        DBCLOSEALL();
        ASSERT_TRUE(errors.empty()) << "the run without a fault raised GENCODE " << errors[0]->GENCODE;
        std::map<Call, int> counted;
        for (const auto& [call, dos_error] : op.swept) counted[call] = faults.calls(call);
        for (const auto& [call, dos_error] : op.swept) {
            ASSERT_GT(counted[call], 0) << "no call of kind " << call << " to fail";
            for (int nth = 1; nth <= counted[call]; ++nth) {
                SCOPED_TRACE("call " + std::to_string(nth) + " of kind " + std::to_string(call) +
                             (dos_error ? ", DOS error " + std::to_string(dos_error) : ", short write"));
                restore(op.records);
                faults.reset();
                faults.fail(call, nth, dos_error);
                errors.clear();
                op.run();
                DBCLOSEALL();
                ++runs;
                ASSERT_TRUE(faults.failed());
                ASSERT_FALSE(errors.empty()) << "the failure went unreported";
                const ErrorObject& e = *errors[0];
                EXPECT_EQ(e.SUBSYSTEM, "DBFNTX");
                EXPECT_EQ(e.OSCODE, dos_error ? dos_error : 29);
                EXPECT_EQ(e.FILENAME, dos::dos_path(faults.failed_path()));
                EXPECT_TRUE(gencodes.at(call).count(e.GENCODE)) << "GENCODE " << e.GENCODE;
                faults.reset();
                check_files();
            }
        }
    }
    // Updates that fail half-way leave their indexes marked: the sweep
    // must have met and rebuilt some.
    EXPECT_GT(rebuilt, 0);
    std::printf("write-fault sweep: %d failed calls, %d indexes rebuilt\n", runs, rebuilt);
}

}  // namespace
}  // namespace gesterr::test
