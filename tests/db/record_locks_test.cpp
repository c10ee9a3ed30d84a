// Record locks stated whole: the bytes each lock takes, seen from another
// open of the file as the host reports them; which locks RLOCK, DBRLOCK,
// FLOCK, DBUNLOCK and DBAPPEND keep and give back; and the changes that a
// shared table refuses without a lock, which an exclusive or read-only one
// never asks for.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/rt/text.h"
#include "tests/db/db_test_support.h"

namespace gesterr::test {
namespace {

constexpr off_t kBase = 1000000000;  // record n's lock is at kBase + n

// Another open of a table's file: what locks of the work areas it sees, and
// locks of its own that they meet.
class OtherOpen {
public:
    explicit OtherOpen(const std::string& path) : fd_(::open(path.c_str(), O_RDWR)) {}
    ~OtherOpen() {
        if (fd_ >= 0) ::close(fd_);
    }
    OtherOpen(const OtherOpen&) = delete;
    OtherOpen& operator=(const OtherOpen&) = delete;

    // True when another open holds a write lock on the byte at kBase + at.
    bool held(off_t at) const {
        struct flock probe {};
        probe.l_type = F_RDLCK;  // meets write locks only, not the opens' read holds
        probe.l_whence = SEEK_SET;
        probe.l_start = kBase + at;
        probe.l_len = 1;
        return ::fcntl(fd_, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    }
    // The bytes held among the record locks of records 0 (the append lock)
    // to 6, the last byte of the file lock (999,999,999) and the first past
    // it (1,000,000,000), each as its offset from kBase; 999,999,999 alone
    // stands for a file lock.
    std::vector<off_t> locks() const {
        std::vector<off_t> out;
        for (off_t at : {off_t{-1}, off_t{0}, off_t{1}, off_t{2}, off_t{3}, off_t{4}, off_t{5}, off_t{6},
                         off_t{kBase - 1}, off_t{kBase}})
            if (held(at)) out.push_back(at);
        if (out == std::vector<off_t>{0, 1, 2, 3, 4, 5, 6, kBase - 1}) return {kBase - 1};
        return out;
    }
    bool lock(off_t at) const { return set(at, F_WRLCK); }
    bool unlock(off_t at) const { return set(at, F_UNLCK); }

private:
    bool set(off_t at, short type) const {
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = kBase + at;
        range.l_len = 1;
        return ::fcntl(fd_, F_OFD_SETLK, &range) == 0;
    }
    int fd_;
};

// LOCKS: records 1 to 4 ("un" to "quatre"), record 3 deleted.
class RecordLocks : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        make_table("LOCKS", {Value::array({"NOM", "C", 10, 0})}, {{"un"}, {"deux"}, {"trois"}, {"quatre"}});
        DBGOTO(3);
        DBDELETE();
        DBCLOSEALL();
    }
    bool open(bool shared, bool read_only) { return __DBUSE(true, {}, dos("LOCKS"), {}, shared, read_only); }
    // Record n as the file holds it: its delete flag and its name.
    std::string on_disk(int n) {
        auto b = read_file(host("LOCKS.DBF"));
        auto header = static_cast<unsigned char>(b[8]) | static_cast<unsigned char>(b[9]) << 8;
        auto at = static_cast<std::size_t>(header + (n - 1) * 11);
        return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 11);
    }
};

TEST_F(RecordLocks, EachCallTakesAndGivesBackItsBytes) {
    ASSERT_TRUE(open(true, false));
    OtherOpen other(host("LOCKS.DBF"));
    const off_t kFile = kBase - 1;
    // Steps in order; `locks` what the other open sees after each.
    struct Step {
        const char* call;
        std::function<bool()> run;
        bool answer;
        std::vector<off_t> locks;
    };
    const Step steps[] = {
        {"opened", [] { return true; }, true, {}},
        {"DBRLOCK(1)", [] { return DBRLOCK(1); }, true, {1}},
        {"DBRLOCK(3)", [] { return DBRLOCK(3); }, true, {1, 3}},
        {"DBRLOCK(3) again", [] { return DBRLOCK(3); }, true, {1, 3}},
        {"RLOCK on 2", [] { DBGOTO(2); return RLOCK(); }, true, {2}},
        {"DBRLOCK() on 4", [] { DBGOTO(4); return DBRLOCK(); }, true, {2, 4}},
        {"FLOCK", [] { return FLOCK(); }, true, {kFile}},
        {"DBRLOCK(1) under FLOCK", [] { return DBRLOCK(1); }, true, {kFile}},
        {"RLOCK under FLOCK", [] { return RLOCK(); }, true, {4}},
        {"DBUNLOCK", [] { DBUNLOCK(); return true; }, true, {}},
        {"DBAPPEND", [] { DBRLOCK(1); DBRLOCK(2); DBAPPEND(); return !NETERR() && RECNO() == 5; }, true, {5}},
        {"DBRLOCK(2) after DBAPPEND", [] { return DBRLOCK(2); }, true, {2, 5}},
        {"DBAPPEND under FLOCK", [] { FLOCK(); DBAPPEND(); return !NETERR() && RECNO() == 6; }, true, {6}},
        {"DBUNLOCK after DBAPPEND", [] { DBUNLOCK(); return LASTREC() == 6; }, true, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.call);
        EXPECT_EQ(s.run(), s.answer);
        EXPECT_EQ(other.locks(), s.locks);
    }
    DBCLOSEAREA();
    EXPECT_EQ(other.locks(), std::vector<off_t>{});
    EXPECT_TRUE(errors.empty());
}

// The other open holds a lock: the calls that would meet it answer false
// (NETERR left alone) and keep what they would otherwise give back only
// where the header says so.
TEST_F(RecordLocks, ALockHeldElsewhereIsRefused) {
    ASSERT_TRUE(open(true, false));
    OtherOpen other(host("LOCKS.DBF"));
    ASSERT_TRUE(other.lock(2));
    struct Step {
        const char* call;
        std::function<bool()> run;
        bool answer;
        std::vector<off_t> locks;  // the other open's own lock on 2 shows only to itself
    };
    const Step steps[] = {
        {"DBRLOCK(1)", [] { return DBRLOCK(1); }, true, {1}},
        {"DBRLOCK(2)", [] { return DBRLOCK(2); }, false, {1}},
        {"FLOCK", [] { return FLOCK(); }, false, {}},
        {"RLOCK on 2", [] { DBRLOCK(4); DBGOTO(2); return RLOCK(); }, false, {}},
        {"RLOCK on 3", [] { DBGOTO(3); return RLOCK(); }, true, {3}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.call);
        EXPECT_EQ(s.run(), s.answer);
        EXPECT_FALSE(NETERR());
        EXPECT_EQ(other.locks(), s.locks);
    }
    // The append lock held elsewhere: NETERR, nothing added, the locks
    // given back.
    ASSERT_TRUE(other.lock(0));
    DBAPPEND();
    EXPECT_TRUE(NETERR());
    EXPECT_EQ(LASTREC(), 4);
    EXPECT_EQ(other.locks(), std::vector<off_t>{});
    ASSERT_TRUE(other.unlock(0));
    DBAPPEND();
    EXPECT_FALSE(NETERR());
    EXPECT_EQ(LASTREC(), 5);
    EXPECT_TRUE(errors.empty());
}

// A change of record 2 ("deux") or a recall of record 3 (deleted) under
// each lock of each kind of open: refused with the lock error or the
// read-only error, storing nothing, or stored.
TEST_F(RecordLocks, ChangesNeedTheLockOnASharedTableOnly) {
    enum Open { shared, exclusive, read_only_shared, read_only_exclusive };
    enum Lock { none, other_record, rlock, dbrlock, flock };
    struct Change {
        const char* name;
        int recno;
        std::function<void()> run;
        const char* stored;  // the record on disk once the change is written
    };
    const Change changes[] = {
        {"FIELDPUT", 2, [] { FIELDPUT(1, "change"); }, " change    "},
        {"DBDELETE", 2, [] { DBDELETE(); }, "*deux      "},
        {"DBRECALL", 3, [] { DBRECALL(); }, " trois     "},
    };
    struct Case {
        Open open;
        Lock lock;
        bool held_elsewhere;  // another open holds the record's lock
        bool granted;  // the lock call's answer
        int gencode;   // 0: the change is stored
    };
    const Case cases[] = {
        {shared, none, false, true, EG_UNLOCKED},           {shared, other_record, false, true, EG_UNLOCKED},
        {shared, rlock, false, true, 0},                    {shared, dbrlock, false, true, 0},
        {shared, flock, false, true, 0},                    {shared, rlock, true, false, EG_UNLOCKED},
        {shared, flock, true, false, EG_UNLOCKED},          {exclusive, none, false, true, 0},
        {exclusive, rlock, false, true, 0},                 {exclusive, flock, false, true, 0},
        {read_only_shared, none, false, true, EG_READONLY}, {read_only_shared, rlock, false, true, EG_READONLY},
        {read_only_shared, rlock, true, true, EG_READONLY}, {read_only_shared, dbrlock, true, true, EG_READONLY},
        {read_only_shared, flock, true, true, EG_READONLY}, {read_only_exclusive, rlock, false, true, EG_READONLY},
    };
    const char* opens[] = {"shared", "exclusive", "read-only shared", "read-only exclusive"};
    const char* locks[] = {"no lock", "another record's lock", "RLOCK", "DBRLOCK", "FLOCK"};
    for (const Change& change : changes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(change.name) + ", " + opens[c.open] + ", " + locks[c.lock] +
                         (c.held_elsewhere ? ", the record locked elsewhere" : ""));
            db::close_all();
            errors.clear();
            std::string before = on_disk(change.recno);
            ASSERT_TRUE(open(c.open == shared || c.open == read_only_shared,
                             c.open == read_only_shared || c.open == read_only_exclusive));
            OtherOpen other(host("LOCKS.DBF"));
            if (c.held_elsewhere) {
                ASSERT_TRUE(other.lock(change.recno));
            }
            DBGOTO(change.recno);
            bool granted = c.lock == none           ? true
                           : c.lock == other_record ? DBRLOCK(1)
                           : c.lock == rlock        ? RLOCK()
                           : c.lock == dbrlock      ? DBRLOCK()
                                                    : FLOCK();
            EXPECT_EQ(granted, c.granted);
            // Exclusive and read-only opens take no record lock of the
            // host's (an exclusive open's lock ends at 999,999,999).
            if (c.open != shared) {
                EXPECT_EQ(other.locks(), c.open == exclusive ? std::vector<off_t>{-1} : std::vector<off_t>{});
            }
            bool deleted = DELETED();
            std::string name = FIELDGET(1).text();
            change.run();
            if (c.gencode == 0) {
                EXPECT_TRUE(errors.empty());
            } else {
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors[0]->GENCODE, c.gencode);
                EXPECT_EQ(errors[0]->OPERATION, change.name);
                EXPECT_EQ(errors[0]->FILENAME, dos("LOCKS.DBF"));
                EXPECT_EQ(DELETED(), deleted);
                EXPECT_EQ(FIELDGET(1).text(), name);
            }
            DBUNLOCK();
            DBCLOSEAREA();
            EXPECT_EQ(on_disk(change.recno), c.gencode == 0 ? change.stored : before);
            if (c.gencode == 0) {
                // Put the record back for the next case.
                ASSERT_TRUE(open(false, false));
                DBGOTO(change.recno);
                FIELDPUT(1, RTRIM(before.substr(1)));
                if (before[0] == '*') DBDELETE();
                else DBRECALL();
                DBCLOSEAREA();
            }
        }
    }
}

}  // namespace
}  // namespace gesterr::test
