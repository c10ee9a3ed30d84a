// Several processes on one shared table with two indexes and a memo file.
// Each race is made to happen: another process acts at a chosen point of an
// operation (after a read, before the lock or write that follows it; in the
// middle of an open or an index build), held there by signals through pipes
// or by a file seam that pauses at a chosen host call. Afterwards nothing is
// lost or crossed: tests/db/stress_table.h checks the table, its indexes
// and memos, and has python3-dbfread and python3-dbf read it.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "platform/db/internal/ntx.h"
#include "tests/db/child_process.h"
#include "tests/db/db_test_support.h"
#include "tests/db/hooked_files.h"
#include "tests/db/stress_table.h"

namespace gesterr::test {
namespace {

using stress::kCompte;
using stress::kNom;
using stress::kNote;
using stress::kVille;
using stress::memo_text;
using stress::StressTable;

constexpr int kRecords = 4;  // R1 to R4

// Another process with the table open shared (alias AUTRE: the areas of
// the parent live on in it): it runs its first step at once, then each
// further step when the parent says so, and says when each step is done.
// Its failures are the errors it met but lock waits (which its steps meet
// when they race an index build, and try again).
class Other {
public:
    Other(const StressTable& t, std::vector<std::function<void()>> steps)
        : child_([this, &t, steps] {
              stress::ErrorLog log;
              if (!t.open(true, "AUTRE")) return 1;
              for (std::size_t i = 0; i < steps.size(); ++i) {
                  if (i > 0 && !go_.wait()) return 1;
                  steps[i]();
                  done_.send();
              }
              DBCLOSEALL();
              int failed = 0;
              for (const auto& e : log.errors) {
                  if (stress::ErrorLog::lock_wait(*e)) continue;
                  std::fprintf(stderr, "other process: %s\n", stress::ErrorLog::describe(*e).c_str());
                  ++failed;
              }
              return failed;
          }) {}
    // Waits for the first step, or for the next one after asking for it.
    bool first() { return done_.wait(); }
    bool next() { return go_.send() && done_.wait(); }
    int failures() { return child_.failures(); }
    pid_t pid() const { return child_.pid(); }

private:
    Signal go_, done_;
    Child child_;
};

class Stress : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        fresh();
    }
    // The table anew, open shared in the parent.
    void fresh() {
        t.create(kRecords);
        ASSERT_TRUE(t.open(true));
    }
    // The checks after a scenario, on the table closed by every process.
    void expect_whole(long records, long increments) {
        for (const auto& failure : stress::check(t, records, increments, 0)) ADD_FAILURE() << failure;
    }
    static void expect_memo(const std::string& name, int version) {
        std::string note = FIELDGET(kNote).text();
        EXPECT_TRUE(note == memo_text(name, version)) << "the memo holds \"" << note.substr(0, 40) << "\"";
    }
    static void rename(int recno, const std::string& name) {
        DBGOTO(recno);
        if (!RLOCK()) return;
        StressTable::fill(name);
        DBUNLOCK();
    }
    static void increment(int recno) {
        DBGOTO(recno);
        if (!RLOCK()) return;
        FIELDPUT(kCompte, FIELDGET(kCompte).num() + 1);
        DBUNLOCK();
    }
    static void append(const std::string& name) {
        DBAPPEND();
        if (NETERR()) return;
        StressTable::fill(name);
        DBUNLOCK();
    }
    // Appends "W1-0" unless an earlier attempt did, trying again for about
    // two seconds while the append is refused.
    static void append_once() {
        for (int attempt = 0; attempt < 100 && LASTREC() == kRecords; ++attempt) {
            append("W1-0");
            if (LASTREC() > kRecords) return;
            ::usleep(20000);
            DBGOTO(1);
        }
    }

    StressTable t{dir_.path().string()};
};

// The parent reads a record; the other process changes it, or a record
// near it, before the parent locks and writes; then the parent does its
// edit under the lock. The lock reads the record again, so that the edit
// works on what the other process wrote, and the indexes and memos follow.
TEST_F(Stress, AnEditUnderTheLockWorksOnWhatAnotherProcessWrote) {
    struct Case {
        const char* name;
        int recno;                          // the record the parent reads, locks and edits
        std::function<void()> before;       // the other process, before the parent's read
        std::function<void()> between;      // the other process, between the read and the lock
        std::function<void()> mine;         // the parent's edit, under the lock
        long records, increments;           // afterwards
        std::string name_after;             // of the record
    };
    const Case cases[] = {
        {"two increments", 1, {}, [] { increment(1); }, [] { FIELDPUT(kCompte, FIELDGET(kCompte).num() + 1); },
         kRecords, 2, "R1"},
        {"a rename, then an increment", 1, {}, [] { rename(1, "Z1"); },
         [] { FIELDPUT(kCompte, FIELDGET(kCompte).num() + 1); }, kRecords, 1, "Z1"},
        {"two renames (the old key removed is the other's)", 1, {}, [] { rename(1, "Z1"); },
         [] { StressTable::fill("Y1"); }, kRecords, 0, "Y1"},
        {"a record appended blank, then filled", kRecords + 1, [] {
             DBAPPEND();
         },
         [] {
             StressTable::fill("W1-0");
             DBUNLOCK();
         },
         [] { FIELDPUT(kCompte, FIELDGET(kCompte).num() + 1); }, kRecords + 1, 1, "W1-0"},
        {"the last record edited while another process appends", kRecords, {}, [] { append("W1-0"); },
         [] { FIELDPUT(kCompte, 5.0); }, kRecords + 1, 5, "R4"},
        {"a memo written by another process, read under the lock", 1, {},
         [] {
             DBGOTO(1);
             if (RLOCK()) FIELDPUT(kNote, memo_text("R1", 5));
             DBUNLOCK();
         },
         [] { expect_memo("R1", 5); }, kRecords, 0, "R1"},
        {"a memo written after another process's", 2, {},
         [] {
             DBGOTO(1);
             if (RLOCK()) FIELDPUT(kNote, memo_text("R1", 5));
             DBUNLOCK();
         },
         [] { FIELDPUT(kNote, memo_text("R2", 3)); }, kRecords, 0, "R2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        Other other(t, {[&] {
                            if (c.before) c.before();
                        },
                        c.between});
        ASSERT_TRUE(other.first());
        DBGOTO(c.recno);
        ASSERT_TRUE(other.next());
        ASSERT_TRUE(RLOCK());
        c.mine();
        DBUNLOCK();
        EXPECT_EQ(other.failures(), 0);
        EXPECT_TRUE(errors.empty()) << stress::ErrorLog::describe(*errors[0]);
        DBGOTO(c.recno);
        EXPECT_EQ(RTRIM(FIELDGET(kNom).text()), c.name_after);
        expect_whole(c.records, c.increments);
        if (c.recno == kRecords && c.records > kRecords) {
            // The end-of-file mark went after the last record, not on the
            // delete flag of the one another process appended.
            auto bytes = read_file(t.host("STRESS.DBF"));
            auto header = static_cast<std::size_t>(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8);
            auto length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8);
            ASSERT_GT(bytes.size(), header + kRecords * length);
            EXPECT_EQ(bytes[header + kRecords * length], ' ');
        }
        errors.clear();
    }
}

// A memo that another process wrote after this one opened the memo file is
// read whole when this one moves to its record.
TEST_F(Stress, AMemoAnotherProcessWroteReads) {
    Other other(t, {[] {
        DBGOTO(1);
        if (RLOCK()) FIELDPUT(kNote, memo_text("R1", 5));
        DBUNLOCK();
    }});
    ASSERT_TRUE(other.first());
    DBGOTO(2);
    DBGOTO(1);
    expect_memo("R1", 5);
    EXPECT_TRUE(errors.empty()) << stress::ErrorLog::describe(*errors[0]);
    EXPECT_EQ(other.failures(), 0);
}

// The other process appends in the middle of an operation of this one,
// held at a chosen host call: in INDEX ON, at the build's first write to an
// index, the append must wait or be refused (NETERR, or a lock wait on the
// index) and get in once the build is over; in a shared open, between its
// measure of the file and its read of the header, the open sees a whole
// table. Afterwards the table and its indexes hold every record.
TEST_F(Stress, AnAppendInTheMiddleOfAnotherOperationLosesNothing) {
    const struct {
        const char* name;
        HookedFiles::Call call;
        const char* file;  // the end of the paused file's name
        std::function<void()> operation;
    } cases[] = {
        {"INDEX ON", HookedFiles::write_call, ".NTX", [this] { DBCREATEINDEX(t.dos("STRNOM"), "NOM"); }},
        {"a shared open", HookedFiles::read_call, "STRESS.DBF", [this] {
             DBCLOSEALL();
             EXPECT_TRUE(t.open(true));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        Other other(t, {[] {}, [] { append("W1-0"); }, [] { append_once(); }});
        ASSERT_TRUE(other.first());
        HookedFiles pause(c.call, c.file, 0, [&] { other.next(); });
        c.operation();
        EXPECT_TRUE(pause.hooked());
        EXPECT_TRUE(errors.empty()) << stress::ErrorLog::describe(*errors[0]);
        ASSERT_TRUE(other.next());
        DBCLOSEALL();
        EXPECT_EQ(other.failures(), 0);
        expect_whole(kRecords + 1, 0);
        errors.clear();
    }
}

// A process killed in the middle of an index update (at its first page
// write, the index marked as being updated) leaves the index marked: every
// operation of another process on it is a corruption error that names the
// index and says to rebuild it, never a hang; DBREINDEX rebuilds it from its
// own key and the area works again.
TEST_F(Stress, AnIndexLeftMarkedByAKilledProcessIsRebuilt) {
    Child killed([this] {
        if (!t.open(true, "AUTRE")) return 1;
        HookedFiles die(HookedFiles::write_call, "STRNOM.NTX", 1024, [] { ::kill(::getpid(), SIGKILL); });
        rename(1, "Z1");
        return 2;  // not reached: the update kills the process
    });
    ASSERT_EQ(killed.failures(), -1);
    const struct {
        const char* name;
        std::function<void()> operation;
    } operations[] = {
        {"seek", [] { DBSEEK(std::string("R2")); }},
        {"top", [] { DBGOTOP(); }},
        {"append", [] { DBAPPEND(); }},
        {"edit", [] { rename(2, "Y2"); }},
        {"open of the index", [this] {
             t.open(true, "AUTRE");
             DBCLOSEAREA();
             DBSELECTAREA(1);
         }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        errors.clear();
        op.operation();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0]->GENCODE, EG_CORRUPTION);
        EXPECT_EQ(errors[0]->FILENAME, t.dos("STRNOM.NTX"));
        EXPECT_NE(errors[0]->DESCRIPTIO.find("rebuilt"), std::string::npos) << errors[0]->DESCRIPTIO;
    }
    DBUNLOCK();
    errors.clear();
    DBREINDEX();
    EXPECT_TRUE(errors.empty()) << stress::ErrorLog::describe(*errors[0]);
    for (const auto& failure : stress::order_failures()) ADD_FAILURE() << failure;
    DBGOTO(1);
    std::string first = RTRIM(FIELDGET(kNom).text());
    EXPECT_TRUE(DBSEEK(first));
    EXPECT_EQ(RECNO(), 1);
    EXPECT_TRUE(errors.empty());
}

// A process killed in the middle of a batch of appends to a table opened
// exclusively, at a chosen write (the first index mark, a record, the pages
// of either index at the commit): each index it leaves is marked, refused
// until its rebuild, or holds exactly the records of the table.
TEST_F(Stress, AnExclusiveBatchKilledAnywhereLeavesEachIndexRightOrMarked) {
    const struct {
        const char* name;
        const char* file;
        std::uint64_t from;
        int marked;  // indexes left marked: 0, 1 (STRVILLE) or 2
    } points[] = {
        {"the first mark", "STRNOM.NTX", 0, 0},
        {"a record of the batch", "STRESS.DBF", 1000, 2},
        {"the first index's pages", "STRNOM.NTX", 1024, 2},
        {"the second index's pages", "STRVILLE.NTX", 1024, 1},
    };
    const char* indexes[] = {"STRNOM.NTX", "STRVILLE.NTX"};
    for (const auto& p : points) {
        SCOPED_TRACE(p.name);
        t.create(kRecords);
        Child killed([&] {
            if (!t.open(false)) return 1;
            HookedFiles die(HookedFiles::write_call, p.file, p.from, [] { ::kill(::getpid(), SIGKILL); });
            for (int n = 1; n <= 60; ++n) {
                DBAPPEND();
                StressTable::fill("K" + std::to_string(n));
            }
            DBCOMMIT();
            return 2;  // not reached: a write kills the process
        });
        ASSERT_EQ(killed.failures(), -1);
        // The table's records, then each index: marked, or walking them in
        // key order.
        __DBUSE(true, {}, t.dos("STRESS"), {}, false, true);
        std::vector<std::string> noms, villes;
        for (int n = 1; n <= LASTREC(); ++n) {
            DBGOTO(n);
            noms.push_back(FIELDGET(kNom).text());
            villes.push_back(FIELDGET(kVille).text() + noms.back());
        }
        DBCLOSEAREA();
        int marked = 0;
        for (int k = 0; k < 2; ++k) {
            const auto& keys = k == 0 ? noms : villes;
            std::vector<std::uint32_t> want(keys.size()), walked;
            std::iota(want.begin(), want.end(), 1u);
            std::stable_sort(want.begin(), want.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a - 1] < keys[b - 1]; });
            auto index = db::Ntx::open(t.host(indexes[k]), false);
            try {
                for (bool on = index->first(); on; on = index->next()) walked.push_back(index->recno());
            } catch (const db::Failure& f) {
                EXPECT_TRUE(f.rebuild) << f.detail;
                ++marked;
                continue;
            }
            EXPECT_EQ(walked, want) << indexes[k];
        }
        EXPECT_EQ(marked, p.marked);
        EXPECT_TRUE(errors.empty()) << stress::ErrorLog::describe(*errors[0]);
        errors.clear();
    }
}

// A process stopped (SIGSTOP) while it holds a lock: this one's attempts at
// that lock fail, after about a second for an index, and nothing hangs;
// once the process goes on, its edit is whole.
TEST_F(Stress, ALockHeldByAStoppedProcessIsRefused) {
    {
        Signal locked;
        Child stopped([&] {
            if (!t.open(true, "AUTRE")) return 1;
            DBGOTO(1);
            if (RLOCK() && locked.send()) ::raise(SIGSTOP);
            return 0;
        });
        ASSERT_TRUE(locked.wait());
        DBGOTO(1);
        EXPECT_FALSE(RLOCK());
        EXPECT_FALSE(FLOCK());
        EXPECT_TRUE(DBRLOCK(2));
        EXPECT_TRUE(errors.empty());
        DBUNLOCK();
    }
    Signal holding;
    Child child([&] {
        if (!t.open(true, "AUTRE")) return 1;
        HookedFiles stop(HookedFiles::write_call, "STRNOM.NTX", 0, [&] {
            holding.send();
            ::raise(SIGSTOP);
        });
        rename(1, "Z1");
        DBCLOSEALL();
        return 0;
    });
    ASSERT_TRUE(holding.wait());
    errors.clear();
    DBSEEK(std::string("R2"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_READ);
    EXPECT_EQ(errors[0]->OSCODE, 33);
    EXPECT_EQ(errors[0]->FILENAME, t.dos("STRNOM.NTX"));
    ::kill(child.pid(), SIGCONT);
    EXPECT_EQ(child.failures(), 0);
    errors.clear();
    EXPECT_TRUE(DBSEEK(std::string("Z1")));
    EXPECT_EQ(RECNO(), 1);
    DBCLOSEALL();
    EXPECT_TRUE(errors.empty());
    expect_whole(kRecords, 0);
}

// N processes at once do the mix of stress_table.h (appends with memos,
// increments under record locks on four records, memos written again, an
// INDEX ON, opens and closes), a pause after each read and before each
// commit: nothing is lost or crossed.
TEST_F(Stress, ManyProcessesLoseAndCrossNothing) {
    for (int workers : {2, 4, 8}) {
        SCOPED_TRACE(std::to_string(workers) + " processes");
        t.create(kRecords);
        stress::Tally tally = stress::run_mix(t, {.workers = workers, .steps = 12, .hot = 4, .pause_us = 300});
        for (const auto& p : tally.problems) ADD_FAILURE() << p;
        EXPECT_EQ(tally.appends, workers * 12);
        EXPECT_EQ(tally.rebuilds, 1);
        for (const auto& failure : stress::check(t, kRecords + tally.appends, tally.increments, tally.uncertain))
            ADD_FAILURE() << failure;
    }
}

}  // namespace
}  // namespace gesterr::test
