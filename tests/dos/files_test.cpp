#include "platform/dos/files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fixture.h"
#include "platform/host/errors.h"

namespace gesterr::dos::testing {
namespace {

using Files = TempDrive;

TEST(ErrorNumbers, HostErrorsMapToDosErrors) {
    struct Case {
        int err, dos;
    };
    const Case cases[] = {
        {0, 0},       {ENOENT, 2},    {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},
        {EMFILE, 4},  {ENFILE, 4},    {EACCES, 5},   {EPERM, 5},        {EROFS, 5},
        {EISDIR, 5},  {ENOTEMPTY, 5}, {EBADF, 6},    {ENOMEM, 8},       {ENOEXEC, 11},
        {EXDEV, 17},  {ESPIPE, 25},   {ENOSPC, 29},  {EDQUOT, 29},      {EFBIG, 29},
        {EIO, 29},    {EAGAIN, 32},   {ETXTBSY, 32}, {EBUSY, 33},       {EEXIST, 80},
        {EINVAL, 87}, {EPIPE, 31},    {ENXIO, 31},
    };
    for (const auto& c : cases) EXPECT_EQ(host::dos_error_of(c.err), c.dos) << c.err;
}

TEST_F(Files, HandlesStartAtFiveAndTakeTheLowestFree) {
    EXPECT_EQ(FCREATE("\\NUL"), 5);
    EXPECT_EQ(FCREATE("A.TXT"), 6);
    EXPECT_EQ(FOPEN("\\NUL"), 7);
    EXPECT_TRUE(FCLOSE(6));
    EXPECT_EQ(FOPEN("A.TXT"), 6);
    // A standard device closed frees its number.
    EXPECT_TRUE(FCLOSE(3));
    EXPECT_EQ(FCREATE("\\NUL"), 3);
}

// The log's way in for programs that race to create it: the first creates
// it, every other opens it as it stands.
TEST_F(Files, OpenOrCreateNeverEmptiesAFile) {
    bool created = false;
    int h = open_or_create("LOG.TXT", &created);
    ASSERT_NE(h, -1);
    EXPECT_TRUE(created);
    EXPECT_EQ(FWRITE(h, "first"), 5);
    int again = open_or_create("LOG.TXT", &created);
    ASSERT_NE(again, -1);
    EXPECT_FALSE(created);
    EXPECT_EQ(FERROR(), 0);
    EXPECT_EQ(FREAD(again, 10), "first");
    EXPECT_TRUE(FCLOSE(again));
    EXPECT_TRUE(FCLOSE(h));
    EXPECT_EQ(open_or_create("NOFOLDER\\LOG.TXT", &created), -1);
    EXPECT_EQ(FERROR(), 3);
}

// A region lock keeps every other handle out, in this process too, until
// its handle closes; one that cannot be had waits, then gives error 33.
TEST_F(Files, ARegionLockKeepsOtherHandlesOutUntilItsClose) {
    int first = FCREATE("LOG.TXT"), second = FOPEN("LOG.TXT", 2), reader = FOPEN("LOG.TXT", 0);
    ASSERT_TRUE(first != -1 && second != -1 && reader != -1);
    EXPECT_TRUE(lock_region(first, 0, 100, 0.0));
    EXPECT_FALSE(lock_region(second, 50, 10, 0.05));
    EXPECT_EQ(FERROR(), 33);
    EXPECT_TRUE(lock_region(second, 100, 10, 0.0));  // past the region
    EXPECT_FALSE(lock_region(reader, 0, 10, 0.0));
    EXPECT_EQ(FERROR(), 5);
    EXPECT_FALSE(lock_region(99, 0, 10, 0.0));
    EXPECT_EQ(FERROR(), 6);
    EXPECT_TRUE(FCLOSE(first));
    EXPECT_TRUE(lock_region(second, 0, 100, 0.0));
    EXPECT_TRUE(FCLOSE(second));
    EXPECT_TRUE(FCLOSE(reader));
}

TEST_F(Files, TheFilesLimitGivesErrorFour) {
    std::vector<int> handles;
    for (int h; (h = FCREATE("\\NUL")) != -1;) handles.push_back(h);
    EXPECT_EQ(FERROR(), 4);
    ASSERT_EQ(handles.size(), 35u);
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(handles.back(), 39);
    EXPECT_EQ(FOPEN("A.TXT"), -1);
    EXPECT_EQ(FERROR(), 4);
    for (int h : handles) EXPECT_TRUE(FCLOSE(h));
    EXPECT_EQ(FERROR(), 0);

    set_handle_count(12);
    int count = 0;
    while (FCREATE("\\NUL") != -1) ++count;
    EXPECT_EQ(count, 7);
    EXPECT_EQ(handle_count(), 12);
}

// A handle held for a work area's file is taken like any other and given
// back when its holder ends; the run time's file functions cannot reach it.
TEST_F(Files, HeldHandlesShareTheTableWithTheRunTimesFiles) {
    int a = FCREATE("A.TXT");
    ASSERT_EQ(a, 5);
    {
        HeldHandle held = HeldHandle::take();
        EXPECT_EQ(held.number(), 6);
        EXPECT_EQ(FCREATE("\\NUL"), 7);
        EXPECT_EQ(FREAD(6, 1), "");
        EXPECT_EQ(FERROR(), 6);
        EXPECT_EQ(FWRITE(6, "x"), 0);
        EXPECT_EQ(FERROR(), 6);
        EXPECT_EQ(FSEEK(6, 0), -1);
        EXPECT_EQ(FERROR(), 6);
        EXPECT_FALSE(FCLOSE(6));
        EXPECT_EQ(FERROR(), 6);
        EXPECT_TRUE(FCLOSE(a));
        HeldHandle second = HeldHandle::take();
        EXPECT_EQ(second.number(), 5);
    }
    EXPECT_EQ(FCREATE("\\NUL"), 5);
    EXPECT_EQ(FCREATE("\\NUL"), 6);

    // A full table gives an empty holder and leaves the last error alone.
    while (FCREATE("\\NUL") != -1) {}
    set_last_error(0);
    HeldHandle none = HeldHandle::take();
    EXPECT_FALSE(none);
    EXPECT_EQ(none.number(), -1);
    EXPECT_EQ(FERROR(), 0);

    // A reset frees every number; a holder that outlives it frees nothing.
    reset_handles();
    HeldHandle stale = HeldHandle::take();
    EXPECT_EQ(stale.number(), 5);
    reset_handles();
    EXPECT_EQ(FCREATE("\\NUL"), 5);
    stale = HeldHandle();
    EXPECT_EQ(FCREATE("\\NUL"), 6);
}

TEST_F(Files, EveryFileOperationClearsTheLastError) {
    int h = FCREATE("A.TXT");
    ASSERT_EQ(h, 5);
    auto fails = [] { EXPECT_EQ(FOPEN("NOSUCH.TXT"), -1); EXPECT_EQ(FERROR(), 2); };
    fails();
    EXPECT_EQ(FWRITE(h, "abc"), 3);
    EXPECT_EQ(FERROR(), 0);
    fails();
    EXPECT_EQ(FSEEK(h, 0, 0), 0);
    EXPECT_EQ(FERROR(), 0);
    fails();
    EXPECT_EQ(FREAD(h, 3), "abc");
    EXPECT_EQ(FERROR(), 0);
    fails();
    EXPECT_TRUE(FCLOSE(h));
    EXPECT_EQ(FERROR(), 0);
    fails();
    EXPECT_FALSE(FILE("NOSUCH.TXT"));
    EXPECT_EQ(FERROR(), 2);  // FILE leaves it alone
}

TEST_F(Files, BadInputGivesTheDosErrorNumber) {
    make_file("Data/x.txt");
    make_file("locked.txt");
    chmod(host("locked.txt").c_str(), 0444);
    struct Case {
        const char* path;
        int mode;
        int error;
    };
    const Case opens[] = {
        {"T:\\NOSUCH.TXT", 0, 2},
        {"T:\\NOSUCH\\X.TXT", 0, 3},
        {"T:\\DATA\\..\\..\\X.TXT", 0, 3},
        {"T:\\A+B.TXT", 0, 3},
        {"T:\\A.B.C", 2, 3},
        {"T:\\*.TXT", 0, 3},
        {"Q:\\X.TXT", 0, 15},
        {"T:\\DATA", 0, 5},         // a folder in place of a file
        {"T:\\DATA", 2, 5},
        {"T:\\LOCKED.TXT", 1, 5},   // read-only file opened for writing
        {"T:\\LOCKED.TXT", 2, 5},
        {"T:\\DATA\\X.TXT", 3, 12}, // no such access
        {"T:\\DATA\\X.TXT", 0x50, 12},
    };
    for (const auto& c : opens) {
        EXPECT_EQ(FOPEN(c.path, c.mode), -1) << c.path << " " << c.mode;
        EXPECT_EQ(FERROR(), c.error) << c.path << " " << c.mode;
    }
    const Case creates[] = {
        {"T:\\NOSUCH\\X.TXT", 0, 3}, {"T:\\A;B.TXT", 0, 3}, {"Q:\\X.TXT", 0, 15},
        {"T:\\DATA", 0, 5},          {"T:\\LOCKED.TXT", 0, 5}, {"T:\\NEW.TXT", 0x08, 5},
        {"T:\\NEW.TXT", 0x10, 5},
    };
    for (const auto& c : creates) {
        EXPECT_EQ(FCREATE(c.path, c.mode), -1) << c.path << " " << c.mode;
        EXPECT_EQ(FERROR(), c.error) << c.path << " " << c.mode;
    }
    EXPECT_FALSE(FILE("T:\\NEW.TXT"));
    EXPECT_EQ(FOPEN("T:\\LOCKED.TXT", 0), 5);
}

TEST_F(Files, ANamedPipeOpensWithoutWaitingForAWriter) {
    ASSERT_EQ(mkfifo(host("pipe").c_str(), 0600), 0);
    int h = FOPEN("PIPE", 0);
    ASSERT_NE(h, -1);
    EXPECT_EQ(FREAD(h, 10), "");  // no writer: the end at once
    EXPECT_TRUE(FCLOSE(h));
}

TEST_F(Files, ReadWriteSeekAndClose) {
    int h = FCREATE("T:\\DATA.TXT");
    ASSERT_EQ(h, 5);
    EXPECT_EQ(FWRITE(h, "hello world"), 11);
    EXPECT_EQ(FWRITE(h, "!!!", 1), 1);
    EXPECT_EQ(FSEEK(h, 0), 0);
    EXPECT_EQ(FREAD(h, 5), "hello");
    EXPECT_EQ(FSEEK(h, 1, 1), 6);
    EXPECT_EQ(FREAD(h, 100), "world!");
    EXPECT_EQ(FSEEK(h, -6, 2), 6);
    EXPECT_EQ(FWRITE(h, ""), 0);  // cuts the file here, as DOS does
    EXPECT_EQ(FSEEK(h, 0, 2), 6);
    EXPECT_EQ(FSEEK(h, -1, 0), -1);
    EXPECT_EQ(FERROR(), 25);
    EXPECT_EQ(FSEEK(h, 0, 3), -1);
    EXPECT_EQ(FERROR(), 1);
    EXPECT_TRUE(FCLOSE(h));
    EXPECT_EQ(content("DATA.TXT"), "hello ");
    EXPECT_FALSE(FCLOSE(h));
    EXPECT_EQ(FERROR(), 6);
    // Creating a file that exists empties it.
    h = FCREATE("T:\\DATA.TXT");
    ASSERT_EQ(h, 5);
    EXPECT_EQ(FREAD(h, 100), "");
    EXPECT_EQ(FSEEK(h, 0, 2), 0);
    EXPECT_TRUE(FCLOSE(h));
    EXPECT_EQ(content("DATA.TXT"), "");
    for (int bad : {-1, 5, 40, 1000}) {
        EXPECT_EQ(FREAD(bad, 1), "");
        EXPECT_EQ(FERROR(), 6);
        EXPECT_EQ(FWRITE(bad, "x"), 0);
        EXPECT_EQ(FERROR(), 6);
        EXPECT_EQ(FSEEK(bad, 0), -1);
        EXPECT_EQ(FERROR(), 6);
    }
}

TEST_F(Files, AccessModesAreKept) {
    make_file("a.txt", "abc");
    int reader = FOPEN("A.TXT", 0), writer = FOPEN("A.TXT", 1);
    EXPECT_EQ(FWRITE(reader, "x"), 0);
    EXPECT_EQ(FERROR(), 5);
    EXPECT_EQ(FREAD(writer, 1), "");
    EXPECT_EQ(FERROR(), 5);
    EXPECT_EQ(FWRITE(writer, "X"), 1);
    EXPECT_EQ(FREAD(reader, 3), "Xbc");
}

TEST_F(Files, TheNullDeviceSwallowsWritesAndReadsNothing) {
    int h = FCREATE("\\NUL");
    EXPECT_EQ(FWRITE(h, "anything"), 8);
    EXPECT_EQ(FREAD(h, 10), "");
    EXPECT_EQ(FERROR(), 0);
    EXPECT_EQ(FSEEK(h, 100, 0), 0);
    EXPECT_EQ(FWRITE(4, "to the printer"), 14);  // the standard printer is the null device too
}

TEST_F(Files, ReadOnlyAttributeMakesTheHostFileReadOnly) {
    int h = FCREATE("RO.TXT", 1);
    ASSERT_EQ(h, 5);
    EXPECT_EQ(FWRITE(h, "kept"), 4);  // the creating handle still writes
    EXPECT_TRUE(FCLOSE(h));
    struct stat st;
    ASSERT_EQ(stat(host("RO.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(FOPEN("RO.TXT", 2), -1);
    EXPECT_EQ(FERROR(), 5);
    EXPECT_EQ(content("RO.TXT"), "kept");
}

TEST_F(Files, SharingModesAreEnforcedBetweenHandles) {
    make_file("s.dat", "data");
    struct Case {
        int first, second;
        bool second_opens;
    };
    const Case cases[] = {
        {0x10, 0x40, false},  // exclusive
        {0x12, 0x00, false},
        {0x20, 0x40, true},   // deny write lets a reader in
        {0x20, 0x41, false},  // ... not a writer
        {0x30, 0x41, true},   // deny read lets a writer in
        {0x30, 0x40, false},
        {0x42, 0x42, true},   // deny none
        {0x42, 0x20, false},  // cannot deny writing to one who writes
        {0x40, 0x30, false},  // nor reading to one who reads
        {0x02, 0x02, true},   // compatibility mode shares within the process
        {0x02, 0x12, false},
    };
    for (const auto& c : cases) {
        int first = FOPEN("S.DAT", c.first);
        ASSERT_NE(first, -1) << c.first;
        int second = FOPEN("S.DAT", c.second);
        EXPECT_EQ(second != -1, c.second_opens) << c.first << " then " << c.second;
        if (second == -1) {
            EXPECT_EQ(FERROR(), 32);
        }
        FCLOSE(second);
        EXPECT_TRUE(FCLOSE(first));
        int again = FOPEN("S.DAT", c.second);
        EXPECT_NE(again, -1) << "after closing, " << c.second;
        FCLOSE(again);
    }
    int guard = FOPEN("S.DAT", 0x20);
    EXPECT_EQ(FCREATE("S.DAT"), -1);
    EXPECT_EQ(FERROR(), 32);
    EXPECT_EQ(content("s.dat"), "data");  // not emptied
    FCLOSE(guard);
}

TEST_F(Files, AnExclusiveOpenHoldsAgainstAnotherProcess) {
    make_file("x.dat");
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = FOPEN("X.DAT", 0x12) == -1 ? 'n' : 'y';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(FOPEN("X.DAT", 0x40), -1);
    EXPECT_EQ(FERROR(), 32);
    ASSERT_EQ(write(release[1], &c, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
    EXPECT_NE(FOPEN("X.DAT", 0x40), -1);
}

// A write that stores part of its bytes is a short count without error; one
// that stores none at all is a write fault.
TEST_F(Files, AFullDiskGivesAShortCountOrAWriteFault) {
    ASSERT_EQ(symlink("/dev/full", host("FULL.DAT").c_str()), 0);
    int full = FOPEN("FULL.DAT", 1);
    ASSERT_NE(full, -1);
    EXPECT_EQ(FWRITE(full, "abc"), 0);
    EXPECT_EQ(FERROR(), 29);

    // A file size limit stops a write part way, as a disk that fills up does.
    int h = FCREATE("PART.DAT");
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = {10, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    int written = FWRITE(h, std::string(25, 'x'));
    int error = FERROR();
    int more = FWRITE(h, "more");  // at the limit: nothing more is stored
    int more_error = FERROR();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(written, 10);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(more, 0);
    EXPECT_EQ(more_error, 29);
}

}  // namespace
}  // namespace gesterr::dos::testing
