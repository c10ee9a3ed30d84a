// Two real processes on one table opened shared, through the host's own
// file calls: locks seen across processes, appends from both without a lost
// record, and the writes of one read by the other.
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "platform/rt/text.h"
#include "tests/db/child_process.h"
#include "tests/db/db_test_support.h"

namespace gesterr::test {
namespace {

class Shared : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        make_table("PARTAGE", {Value::array({"NOM", "C", 10, 0})}, {{"un"}, {"deux"}, {"trois"}});
        DBCLOSEALL();
        ASSERT_TRUE(__DBUSE(true, {}, dos("PARTAGE"), {}, true, false));
    }
    // Opens the table again in a new area, as another program would.
    bool open_again(const char* alias, bool shared) {
        return __DBUSE(true, {}, dos("PARTAGE"), alias, shared, false);
    }
    // Appends a record holding `name`, trying again, as applications do,
    // while another process holds the append lock, at most `retries` times
    // over all the appends of a process. False when it never could.
    static bool append(const std::string& name, int& retries) {
        for (; retries > 0; --retries) {
            DBAPPEND();
            if (!NETERR()) {
                FIELDPUT(1, name);
                return true;
            }
            ::usleep(20);
        }
        return false;
    }
};

TEST_F(Shared, LocksAreSeenByTheOtherProcessAndCommittedWritesRead) {
    DBGOTO(1);
    ASSERT_TRUE(RLOCK());
    Child child([this] {
        int failed = 0;
        auto check = [&failed](bool ok) { failed += ok ? 0 : 1; };
        errors.clear();
        check(open_again("AUTRE", true));
        DBGOTO(1);
        check(!RLOCK());      // held by the parent
        check(!NETERR());     // a refused lock leaves NETERR alone
        check(!FLOCK());
        check(DBRLOCK(2));
        FIELDPUT(1, "bloque");  // record 1 without its lock
        check(errors.size() == 1 && errors[0]->GENCODE == static_cast<double>(EG_UNLOCKED) && FIELDGET(1).text() == "un        ");
        DBGOTO(2);
        FIELDPUT(1, "deux bis");
        DBCOMMIT();
        // An exclusive open meets the shared ones.
        errors.clear();
        check(!open_again("SEUL", false));
        check(NETERR() && errors.size() == 1 && errors[0]->OSCODE == 32);
        return failed;
    });
    EXPECT_EQ(child.failures(), 0);
    DBGOTO(2);
    EXPECT_EQ(FIELDGET(1).text(), "deux bis  ");
    // The child's locks went with it; a change without a lock is refused.
    EXPECT_TRUE(DBRLOCK(2));
    DBGOTO(3);
    FIELDPUT(1, "x");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_UNLOCKED);
    EXPECT_EQ(errors[0]->FILENAME, dos("PARTAGE.DBF"));
    EXPECT_TRUE(FLOCK());
    FIELDPUT(1, "trois bis");
    DBUNLOCK();
    EXPECT_EQ(FIELDGET(1).text(), "trois bis ");
}

// Both processes start appending at once, the child's table open first,
// with an index on the name or without one: no record is lost, and the
// index holds every record once, in key order.
TEST_F(Shared, AppendsFromBothProcessesLoseNoRecord) {
    const int each = 300;
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "with an index" : "without an index");
        if (indexed) {
            DBCLOSEALL();
            make_table("PARTAGE", {Value::array({"NOM", "C", 10, 0})}, {{"un"}, {"deux"}, {"trois"}});
            DBCREATEINDEX(dos("PARTNOM"), "NOM");
            DBCLOSEALL();
            ASSERT_TRUE(__DBUSE(true, {}, dos("PARTAGE"), {}, true, false));
            __DBSETIND(dos("PARTNOM"));
        }
        int ready[2], go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        Child child([&] {
            ::close(ready[0]);
            ::close(go[1]);
            int failed = open_again("AUTRE", true) ? 0 : 1;
            if (indexed) __DBSETIND(dos("PARTNOM"));
            char byte = 0;
            failed += ::write(ready[1], &byte, 1) == 1 && ::read(go[0], &byte, 1) == 1 ? 0 : 1;
            int retries = 200000;
            for (int i = 0; i < each && failed == 0; ++i) failed += append("C" + std::to_string(i), retries) ? 0 : 1;
            DBCLOSEALL();
            return failed + static_cast<int>(errors.size());
        });
        ::close(ready[1]);
        ::close(go[0]);
        char byte = 0;
        bool started = ::read(ready[0], &byte, 1) == 1 && ::write(go[1], &byte, 1) == 1;
        ::close(ready[0]);
        ::close(go[1]);
        ASSERT_TRUE(started);
        int retries = 200000;
        for (int i = 0; i < each; ++i) ASSERT_TRUE(append("P" + std::to_string(i), retries));
        DBUNLOCK();
        ASSERT_EQ(child.failures(), 0);
        DBGOTOP();
        EXPECT_EQ(LASTREC(), 3 + 2 * each);
        std::multiset<std::string> names;
        std::set<int> records;
        std::string before;
        for (; !DBEOF(); DBSKIP()) {
            std::string name = RTRIM(FIELDGET(1).text());
            if (indexed) {
                EXPECT_LE(before, name);
            }
            before = name;
            names.insert(name);
            records.insert(RECNO());
        }
        EXPECT_EQ(records.size(), static_cast<std::size_t>(3 + 2 * each));
        for (int i = 0; i < each; ++i) {
            EXPECT_EQ(names.count("C" + std::to_string(i)), 1u) << i;
            EXPECT_EQ(names.count("P" + std::to_string(i)), 1u) << i;
        }
        if (indexed) {
            for (const char* name : {"C0", "P17", "C299", "trois"}) {
                EXPECT_TRUE(DBSEEK(std::string(name)));
                EXPECT_EQ(RTRIM(FIELDGET(1).text()), name);
            }
        }
        DBCLOSEALL();
        auto header = read_file(host("PARTAGE.DBF"));
        EXPECT_EQ(static_cast<unsigned char>(header[4]) | static_cast<unsigned char>(header[5]) << 8, 3 + 2 * each);
        EXPECT_TRUE(errors.empty());
    }
}

// Another program, a Python script, holding a POSIX write lock (lockf) on
// the first `length` bytes of a file (0: the whole file) while the object
// lives.
class ForeignLock {
public:
    ForeignLock(const std::string& path, long length) {
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
        child_.emplace([&] {
            ::dup2(done[0], 0);
            ::dup2(ready[1], 1);
            ::close(ready[0]);
            ::close(done[1]);
            // "held" goes in one write with nothing after it: the parent
            // closes its end once it has read it, and a later write would
            // end the script, and its lock, on a broken pipe.
            const char* script =
                "import fcntl, sys\nf = open(sys.argv[1], 'r+b')\n"
                "try:\n    fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB, int(sys.argv[2]))\n"
                "except OSError:\n    sys.exit(1)\n"
                "sys.stdout.write('held')\nsys.stdout.flush()\nsys.stdin.read()\n";
            ::execlp("python3", "python3", "-c", script, path.c_str(), std::to_string(length).c_str(), nullptr);
            return 100;
        });
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        char said[5] = {};
        held_ = ::read(ready[0], said, 4) == 4 && std::string(said) == "held";
        ::close(ready[0]);
    }
    ~ForeignLock() {
        if (done_ >= 0) ::close(done_);
        if (child_) child_->failures();
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    bool held() const { return held_; }

private:
    std::optional<Child> child_;
    int done_ = -1;
    bool held_ = false;
};

// A lock of another program on the whole table keeps an open out, shared or
// exclusive, with NETERR set.
TEST_F(Shared, AnotherProgramsLockOnTheTableKeepsOpensOut) {
    DBCLOSEALL();
    {
        ForeignLock lock(host("PARTAGE.DBF"), 0);
        ASSERT_TRUE(lock.held());
        for (bool shared : {true, false}) {
            errors.clear();
            EXPECT_FALSE(open_again("AUTRE", shared));
            EXPECT_TRUE(NETERR());
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0]->OSCODE, 32);
        }
    }
    errors.clear();
    EXPECT_TRUE(open_again("AUTRE", true));
    EXPECT_TRUE(errors.empty());
    // The shared open keeps the other program's lock out in turn.
    ForeignLock refused(host("PARTAGE.DBF"), 0);
    EXPECT_FALSE(refused.held());
}

// While another program holds an index's update lock, a seek waits, then
// raises the read error on the index with DOS error 33, an append the write
// error, adding no record, and opening the index the open error; once the
// lock is gone they work.
TEST_F(Shared, AnIndexBeingUpdatedElsewhereIsNotRead) {
    DBCREATEINDEX(dos("PARTNOM"), "NOM");
    {
        ForeignLock lock(host("PARTNOM.NTX"), 1000000000);
        ASSERT_TRUE(lock.held());
        errors.clear();
        DBSEEK(std::string("deux"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->GENCODE, EG_READ);
        EXPECT_EQ(errors[0]->OSCODE, 33);
        EXPECT_EQ(errors[0]->FILENAME, dos("PARTNOM.NTX"));
        errors.clear();
        DBAPPEND();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->GENCODE, EG_WRITE);
        EXPECT_EQ(errors[0]->OSCODE, 33);
        EXPECT_EQ(LASTREC(), 3);
        // Nor is its header read to open it.
        errors.clear();
        __DBSETIND(dos("PARTNOM"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->GENCODE, EG_OPEN);
        EXPECT_EQ(errors[0]->OSCODE, 33);
    }
    errors.clear();
    EXPECT_TRUE(DBSEEK(std::string("deux")));
    DBAPPEND();
    EXPECT_EQ(LASTREC(), 4);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace gesterr::test
