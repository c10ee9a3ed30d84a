// One lock scheme for a file however it is opened: the run time's FOPEN
// modes and the work areas' exclusive, shared and read-only opens of the
// same table meet one another, in one process and across two, whatever the
// machine profile answers about SHARE; FCREATE and DBCREATE empty no file
// that is open.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/pc/machine.h"
#include "tests/db/child_process.h"
#include "tests/db/db_test_support.h"

namespace gesterr::test {
namespace {

// Who opens the file: FOPEN with a mode (access in bits 0-2, sharing in bits
// 4-6), a work area, or one of the two calls that empty a file.
enum Kind { fopen_mode, use_exclusive, use_shared, use_read_only, fcreate_file, dbcreate_table };
struct Opener {
    const char* name;
    Kind kind;
    int mode = 0;
};

// In the order of the columns of the table below; the first 18 are also
// its rows.
const Opener kOpeners[] = {
    {"00", fopen_mode, 0x00}, {"01", fopen_mode, 0x01}, {"02", fopen_mode, 0x02},  // compatibility
    {"10", fopen_mode, 0x10}, {"11", fopen_mode, 0x11}, {"12", fopen_mode, 0x12},  // deny all
    {"20", fopen_mode, 0x20}, {"21", fopen_mode, 0x21}, {"22", fopen_mode, 0x22},  // deny write
    {"30", fopen_mode, 0x30}, {"31", fopen_mode, 0x31}, {"32", fopen_mode, 0x32},  // deny read
    {"40", fopen_mode, 0x40}, {"41", fopen_mode, 0x41}, {"42", fopen_mode, 0x42},  // deny none
    {"UX", use_exclusive}, {"US", use_shared}, {"UR", use_read_only},
    {"FC", fcreate_file}, {"DC", dbcreate_table},
};
constexpr int kFirsts = 18;

// Whether the second open succeeds (y) or gets DOS error 32 (n), the first
// being held: the first opener is the row, the second the column, in the
// order of kOpeners. The DOS sharing rules, with compatibility mode as deny
// none, an exclusive open as read-write deny all, a shared one as
// read-write deny none, a read-only one as read deny none; a file that is
// open anywhere is never emptied.
//                                00 01 02 10 11 12 20 21 22 30 31 32 40 41 42 UX US UR FC DC
const char* const kSecondOpens[kFirsts] = {
    /* 00 */ "yyynnnyyynnnyyynyynn",
    /* 01 */ "yyynnnnnnyyyyyynyynn",
    /* 02 */ "yyynnnnnnnnnyyynyynn",
    /* 10 */ "nnnnnnnnnnnnnnnnnnnn",
    /* 11 */ "nnnnnnnnnnnnnnnnnnnn",
    /* 12 */ "nnnnnnnnnnnnnnnnnnnn",
    /* 20 */ "ynnnnnynnnnnynnnnynn",
    /* 21 */ "ynnnnnnnnynnynnnnynn",
    /* 22 */ "ynnnnnnnnnnnynnnnynn",
    /* 30 */ "nynnnnnynnnnnynnnnnn",
    /* 31 */ "nynnnnnnnnynnynnnnnn",
    /* 32 */ "nynnnnnnnnnnnynnnnnn",
    /* 40 */ "yyynnnyyynnnyyynyynn",
    /* 41 */ "yyynnnnnnyyyyyynyynn",
    /* 42 */ "yyynnnnnnnnnyyynyynn",
    /* UX */ "nnnnnnnnnnnnnnnnnnnn",
    /* US */ "yyynnnnnnnnnyyynyynn",
    /* UR */ "yyynnnyyynnnyyynyynn",
};

const Array kStructure = {Value::array({"NOM", "C", 10, 0})};

class Sharing : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        make_table("T", kStructure, {{"un"}, {"deux"}});
        DBCLOSEALL();
        table_ = read_file(host("T.DBF"));
    }
    void TearDown() override {
        close_handles();
        TablesTest::TearDown();
    }

    // Opens the table as `who` does (a work area under `alias`) and keeps it
    // open. Returns 0, the DOS error of a refusal (for a work area: the
    // OSCODE of its one open error, which must set NETERR), or -1 for a
    // failure of another kind.
    int open(const Opener& who, const char* alias) {
        errors.clear();
        switch (who.kind) {
            case fopen_mode:
            case fcreate_file: {
                int h = who.kind == fopen_mode ? FOPEN(dos("T.DBF"), who.mode) : FCREATE(dos("T.DBF"));
                if (h == -1) return FERROR();
                handles_.push_back(h);
                return 0;
            }
            case dbcreate_table: DBCREATE(dos("T"), Value::array(kStructure)); break;
            default:
                __DBUSE(true, {}, dos("T"), alias, who.kind != use_exclusive, who.kind == use_read_only);
                if (!errors.empty() && !NETERR()) return -1;
        }
        if (errors.empty()) return 0;
        const ErrorObject& e = *errors[0];
        bool open_error = e.GENCODE == static_cast<double>(who.kind == dbcreate_table ? EG_CREATE : EG_OPEN);
        return errors.size() == 1 && open_error ? static_cast<int>(e.OSCODE) : -1;
    }
    void close_handles() {
        for (int h : handles_) FCLOSE(h);
        handles_.clear();
        DBCLOSEALL();
    }
    // Each case starts from the table as it was made.
    void restore() { write_file(host("T.DBF"), table_); }

    // Runs every case of the table with the second open made by `second`,
    // which returns 0 or a DOS error as open() does.
    template <class Second>
    void run_table(Second second) {
        for (int row = 0; row < kFirsts; ++row) {
            for (int col = 0; col < static_cast<int>(std::size(kOpeners)); ++col) {
                const Opener &first = kOpeners[row], &then = kOpeners[col];
                SCOPED_TRACE(std::string(first.name) + " then " + then.name);
                restore();
                ASSERT_EQ(open(first, "FIRST"), 0);
                bool opens = kSecondOpens[row][col] == 'y';
                EXPECT_EQ(second(then), opens ? 0 : 32) << (opens ? "refused" : "not refused with 32");
                close_handles();
                if (!opens) {
                    EXPECT_EQ(read_file(host("T.DBF")), table_) << "the refused open changed the table";
                }
            }
        }
    }

    std::vector<char> table_;
    std::vector<int> handles_;
};

TEST_F(Sharing, OpensOfOneFileMeetInOneProcess) {
    for (const char* profile : {"[services]\nint2f.share = yes", "[services]\nint2f.share = no"}) {
        SCOPED_TRACE(profile);
        pc::boot_from_text(profile, "sharing.profile");
        run_table([this](const Opener& then) { return open(then, "SECOND"); });
    }
    pc::boot_from_text("", "");
}

TEST_F(Sharing, OpensOfOneFileMeetAcrossProcesses) {
    run_table([this](const Opener& then) {
        // The child answers 0 when it opened, 1 when refused with 32,
        // anything else for a failure of another kind.
        Child child([&] {
            int got = open(then, "SECOND");
            return got == 0 ? 0 : got == 32 ? 1 : 2;
        });
        int answer = child.failures();
        return answer == 0 ? 0 : answer == 1 ? 32 : -1;
    });
}

// A table's memo file and its indexes are in use while the table is open,
// and its own alone when it is open exclusively: a handle that would deny
// that use, or empty the file, is refused, as is any handle beside an
// exclusive open; and a handle that denies it keeps the table from opening.
TEST_F(Sharing, TheMemoAndIndexFilesOfAnOpenTableAreInUse) {
    make_table("NOTES", {Value::array({"NOM", "C", 10, 0}), Value::array({"M", "M", 10, 0})},
               {{"un", Memo{"texte"}}});
    DBCREATEINDEX(dos("NOTENOM"), "NOM");
    DBCLOSEALL();
    const struct {
        const char* file;
        int mode;  // a FOPEN mode, or -1 for FCREATE
        bool shared;
        bool refused;
    } cases[] = {{"NOTES.DBT", 0x12, true, true},   {"NOTES.DBT", 0x30, true, true},
                 {"NOTES.DBT", -1, true, true},     {"NOTES.DBT", 0x42, true, false},
                 {"NOTES.DBT", 0x40, false, true},  {"NOTES.DBT", 0x00, false, true},
                 {"NOTENOM.NTX", 0x12, true, true}, {"NOTENOM.NTX", 0x20, true, true},
                 {"NOTENOM.NTX", -1, true, true},   {"NOTENOM.NTX", 0x40, true, false},
                 {"NOTENOM.NTX", 0x40, false, true}, {"NOTENOM.NTX", 0x02, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.mode) + (c.shared ? " shared" : " exclusive"));
        std::vector<char> before = read_file(host(c.file));
        ASSERT_TRUE(__DBUSE(true, {}, dos("NOTES"), {}, c.shared, false));
        __DBSETIND(dos("NOTENOM"));
        ASSERT_TRUE(errors.empty());
        int handle = c.mode == -1 ? FCREATE(dos(c.file)) : FOPEN(dos(c.file), c.mode);
        EXPECT_EQ(handle == -1, c.refused);
        EXPECT_EQ(FERROR(), c.refused ? 32 : 0);
        if (handle != -1) FCLOSE(handle);
        DBCLOSEALL();
        EXPECT_EQ(read_file(host(c.file)), before);
    }
    int guard = FOPEN(dos("NOTES.DBT"), 0x10);
    ASSERT_NE(guard, -1);
    EXPECT_FALSE(__DBUSE(true, {}, dos("NOTES"), {}, true, false));
    EXPECT_TRUE(NETERR());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->OSCODE, 32);
    EXPECT_EQ(errors[0]->FILENAME, dos("NOTES.DBT"));
    FCLOSE(guard);
}

// Another program's POSIX lock over the whole file covers the markers: a
// write lock keeps every open out, a read lock is one more reader.
TEST_F(Sharing, AnotherProgramsLockOfTheWholeFileIsMet) {
    const struct {
        short held;
        int mode;  // a FOPEN mode
        bool opens;
    } cases[] = {{F_RDLCK, 0x00, true},  {F_RDLCK, 0x20, true},  {F_RDLCK, 0x42, true},
                 {F_RDLCK, 0x30, false}, {F_RDLCK, 0x12, false}, {F_WRLCK, 0x00, false},
                 {F_WRLCK, 0x40, false}, {F_WRLCK, 0x21, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.held == F_RDLCK ? "read lock, mode " : "write lock, mode ") + std::to_string(c.mode));
        // A lock of this process's own (not of an open file description)
        // meets the markers as another program's does.
        int fd = ::open(host("T.DBF").c_str(), O_RDWR);
        struct flock whole {};
        whole.l_type = c.held;
        whole.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(fd, F_SETLK, &whole), 0);
        int h = FOPEN(dos("T.DBF"), c.mode);
        EXPECT_EQ(h != -1, c.opens);
        EXPECT_EQ(FERROR(), c.opens ? 0 : 32);
        FCLOSE(h);
        ::close(fd);
    }
}

// Two programs append to one log, each opening it in compatibility mode:
// neither keeps the other out, and no line is lost.
TEST_F(Sharing, CompatibilityModeLetsTwoProcessesAppendToOneFile) {
    write_file(host("ERREUR.LOG"), {});
    auto append = [this](const std::string& line) {
        int h = FOPEN(dos("ERREUR.LOG"), 0x02);
        if (h == -1) return false;
        FSEEK(h, 0, 2);
        bool whole = FWRITE(h, line) == static_cast<int>(line.size());
        return FCLOSE(h) && whole;
    };
    int mine = FOPEN(dos("ERREUR.LOG"), 0x02);
    ASSERT_NE(mine, -1);
    Child child([&] { return append("child\r\n") ? 0 : 1; });
    EXPECT_EQ(child.failures(), 0);
    FSEEK(mine, 0, 2);
    EXPECT_EQ(FWRITE(mine, "parent\r\n"), 8);
    FCLOSE(mine);
    std::vector<char> log = read_file(host("ERREUR.LOG"));
    EXPECT_EQ(std::string(log.begin(), log.end()), "child\r\nparent\r\n");
}

}  // namespace
}  // namespace gesterr::test
