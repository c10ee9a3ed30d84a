#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

#include "platform/dos/files.h"
#include "platform/rt/text.h"
#include "tests/db/db_test_support.h"
#include "tests/support/faulty_files.h"

namespace gesterr::test {
namespace {

// An open error on `file` with this DOS error, from `operation`.
void expect_open_error(const ErrorRef& e, int oscode, const std::string& file, const char* operation) {
    EXPECT_EQ(e->GENCODE, EG_OPEN);
    EXPECT_EQ(e->OSCODE, oscode);
    EXPECT_EQ(e->OPERATION, operation);
    EXPECT_EQ(e->FILENAME, file);
}

// Every field of the error object that each kind of failure raises, those
// of the run time's own subsystem with those of the work areas.
TEST_F(TablesTest, ErrorObjectsAreBuiltWhole) {
    make_table("SANS", {Value::array({"N", "N", 3, 0})}, {{1}});
    make_table("NOTES", {Value::array({"M", "M", 10, 0})}, {{Memo{"texte"}}});
    DBCLOSEALL();
    struct Expected {
        std::function<void()> provoke;
        double gencode;
        const char* subsystem;
        double subcode;
        const char* description;
        const char* operation;
        std::string filename;
        double oscode, severity;
        bool canretry, candefault, cansubstit;
        double tries;
        std::size_t params;
    };
    FaultyFiles faults;
    auto use = [this](const char* table, bool read_only) { __DBUSE(true, {}, dos(table), {}, {}, read_only); };
    const std::pair<const char*, Expected> cases[] = {
        {"string overflow", {[] { SPACE(100000); },
          EG_STROVERFLOW, "BASE", 1233, "String overflow", "SPACE", "", 0, ES_WHOCARES, false, false, true, 0, 1}},
        {"zero divisor", {[] { DIVIDE(7, 0); },
          EG_ZERODIV, "BASE", 1340, "Zero divisor", "/", "", 0, ES_ERROR, false, false, true, 0, 2}},
        {"missing table", {[&] { use("ABSENT", false); },
          EG_OPEN, "DBFNTX", 1001, "Open error", "__DBUSE", dos("ABSENT.DBF"), 2, ES_ERROR, true, true, false, 1, 0}},
        {"damaged table", {[&] { std::filesystem::resize_file(host("SANS.DBF"), 40); use("SANS", false); },
          EG_CORRUPTION, "DBFNTX", 1012, "Corruption detected", "__DBUSE", dos("SANS.DBF"), 0, ES_ERROR, true, true, false, 1, 0}},
        {"create over an open table", {[&] { use("NOTES", false); DBCREATE(dos("NOTES"), Value::array({Value::array({"A", "C", 1, 0})})); },
          EG_CREATE, "DBFNTX", 1004, "Create error", "DBCREATE", dos("NOTES.DBF"), 32, ES_ERROR, false, true, false, 0, 0}},
        // A shared table writes a new record at DBAPPEND; another, at its
        // commit.
        {"write fault", {[&] { __DBUSE(true, {}, dos("NOTES"), {}, true, false); faults.fail_next(FaultyFiles::write_call, 19); DBAPPEND(); },
          EG_WRITE, "DBFNTX", 1011, "Write error", "DBAPPEND", dos("NOTES.DBF"), 19, ES_ERROR, false, true, false, 0, 0}},
        {"write fault of a new record", {[&] { use("NOTES", false); DBAPPEND(); faults.fail_next(FaultyFiles::write_call, 19); DBCOMMIT(); },
          EG_WRITE, "DBFNTX", 1011, "Write error", "DBCOMMIT", dos("NOTES.DBF"), 19, ES_ERROR, false, true, false, 0, 0}},
        {"read fault of a memo", {[&] { use("NOTES", false); faults.fail_next(FaultyFiles::read_call, 30); FIELDGET(1); },
          EG_READ, "DBFNTX", 1010, "Read error", "FIELDGET", dos("NOTES.DBT"), 30, ES_ERROR, false, true, false, 0, 0}},
        {"change to a read-only table", {[&] { use("NOTES", true); FIELDPUT(1, "x"); },
          EG_READONLY, "DBFNTX", 1025, "Write not allowed", "FIELDPUT", dos("NOTES.DBF"), 0, ES_ERROR, false, true, false, 0, 0}},
        {"number too wide", {[&] { make_table("LARGE", {Value::array({"N", "N", 3, 0})}, {{1}}); FIELDPUT(1, 12345); },
          EG_DATAWIDTH, "DBFNTX", 1021, "Data width error", "FIELDPUT", "", 0, ES_ERROR, false, true, false, 0, 0}},
        {"area not in use", {[] { DBSKIP(); },
          EG_NOTABLE, "DBFNTX", 1001, "Workarea not in use", "DBSKIP", "", 0, ES_ERROR, false, true, false, 0, 0}},
        {"no such alias", {[] { DBSELECTAREA("NULLEPART"); },
          EG_NOALIAS, "BASE", 1002, "Alias does not exist", "NULLEPART", "", 0, ES_ERROR, false, false, false, 0, 0}},
    };
    for (const auto& [what, x] : cases) {
        SCOPED_TRACE(what);
        errors.clear();
        faults.reset();
        x.provoke();
        DBCLOSEALL();
        ASSERT_EQ(errors.size(), 1u);
        const ErrorObject& e = *errors[0];
        EXPECT_EQ(e.class_name(), "ERROR");
        EXPECT_EQ(e.GENCODE, x.gencode);
        EXPECT_EQ(e.SUBSYSTEM, x.subsystem);
        EXPECT_EQ(e.SUBCODE, x.subcode);
        EXPECT_EQ(e.DESCRIPTIO, x.description);
        EXPECT_EQ(e.OPERATION, x.operation);
        EXPECT_EQ(e.FILENAME, x.filename);
        EXPECT_EQ(e.OSCODE, x.oscode);
        EXPECT_EQ(e.SEVERITY, x.severity);
        EXPECT_EQ(e.CANRETRY, x.canretry);
        EXPECT_EQ(e.CANDEFAULT, x.candefault);
        EXPECT_EQ(e.CANSUBSTIT, x.cansubstit);
        EXPECT_EQ(e.TRIES, x.tries);
        EXPECT_EQ(LEN(e.PARAMS), x.params);
    }
}

TEST_F(TablesTest, MissingTableIsAnOpenErrorThatARetryOvercomes) {
    make_table("ICI", {Value::array({"A", "C", 3, 0})}, {{"abc"}});
    DBCLOSEALL();
    fs::rename(host("ICI.DBF"), host("AILLEURS"));
    answers = {true};
    before_answer = [this] { fs::rename(host("AILLEURS"), host("ICI.DBF")); };
    EXPECT_TRUE(__DBUSE(true, {}, dos("ICI"), {}, {}, false));
    ASSERT_EQ(errors.size(), 1u);
    expect_open_error(errors[0], 2, dos("ICI.DBF"), "__DBUSE");
    EXPECT_EQ(errors[0]->TRIES, 1);
    EXPECT_EQ(ALIAS(), "ICI");
    EXPECT_EQ(FIELDGET(1).text(), "abc");
}

TEST_F(TablesTest, DefaultAnswerLeavesTheAreaUnused) {
    answers = {true, false};
    EXPECT_FALSE(__DBUSE(true, {}, dos("ABSENT"), {}, {}, false));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], errors[1]);  // one error object, its tries counted
    EXPECT_EQ(errors[0]->TRIES, 2);
    EXPECT_EQ(SELECT(), 1);
    EXPECT_EQ(ALIAS(), "");
}

TEST_F(TablesTest, MissingMemoFileAndIndexAreOpenErrors) {
    make_table("AVECMEMO", {Value::array({"M", "M", 10, 0})}, {});
    DBCLOSEALL();
    fs::remove(host("AVECMEMO.DBT"));
    // A memo field needs the memo file even when the version byte forgets it.
    for (char version : {'\x83', '\x03'}) {
        auto b = read_file(host("AVECMEMO.DBF"));
        b[0] = version;
        write_file(host("AVECMEMO.DBF"), b);
        errors.clear();
        EXPECT_FALSE(__DBUSE(true, {}, dos("AVECMEMO"), {}, {}, false));
        ASSERT_EQ(errors.size(), 1u);
        expect_open_error(errors[0], 2, dos("AVECMEMO.DBT"), "__DBUSE");
    }

    make_table("SANS", {Value::array({"A", "C", 3, 0})}, {});
    errors.clear();
    __DBSETIND(dos("PERDU"));
    ASSERT_EQ(errors.size(), 1u);
    expect_open_error(errors[0], 2, dos("PERDU.NTX"), "__DBSETIND");
    EXPECT_EQ(INDEXORD(), 0);
}

// Every table, memo file and index holds a DOS handle while it is open, so
// a full handle table refuses the next one with DOS error 4, and closing
// gives the handles back.
TEST_F(TablesTest, AFullHandleTableRefusesTablesMemosAndIndexes) {
    make_table("PLEIN", {Value::array({"NOM", "C", 8, 0}), Value::array({"M", "M", 10, 0})}, {{"un"}});
    DBCREATEINDEX(dos("PLEIN"), "NOM");
    DBCLOSEALL();
    // Fills the table but for `left` handles; returns the handles taken.
    auto fill = [](int left) {
        std::vector<int> taken;
        for (int h; (h = FCREATE("\\NUL")) != -1;) taken.push_back(h);
        for (int i = 0; i < left; ++i) {
            FCLOSE(taken.back());
            taken.pop_back();
        }
        return taken;
    };
    struct Case {
        int left;
        const char* refused;  // the file that finds no handle
    };
    const Case cases[] = {{0, "PLEIN.DBF"}, {1, "PLEIN.DBT"}, {2, "PLEIN.NTX"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        errors.clear();
        auto taken = fill(c.left);
        if (__DBUSE(true, {}, dos("PLEIN"), {}, {}, false)) __DBSETIND(dos("PLEIN"));
        ASSERT_EQ(errors.size(), 1u);
        expect_open_error(errors[0], 4, dos(c.refused), c.left < 2 ? "__DBUSE" : "__DBSETIND");
        DBCLOSEALL();
        for (int h : taken) FCLOSE(h);
        EXPECT_EQ(FCREATE("\\NUL"), 5);  // nothing of the failed open holds on
        FCLOSE(5);
    }
    errors.clear();
    auto taken = fill(0);
    DBCREATE(dos("NEUVE"), Value::array({Value::array({"A", "C", 3, 0})}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_CREATE);
    EXPECT_EQ(errors[0]->OSCODE, 4);
    for (int h : taken) FCLOSE(h);
}

// A folder or a named pipe where a file is expected is refused as DOS
// does, access denied, and a pipe without a writer does not hold the open.
TEST_F(TablesTest, FolderOrPipeInPlaceOfAFileIsRefused) {
    make_table("SANS", {Value::array({"A", "C", 3, 0})}, {});
    fs::create_directory(host("DOSSIER.NTX"));
    ASSERT_EQ(::mkfifo(host("TUBE.NTX").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(host("TUBE.DBF").c_str(), 0600), 0);
    for (const char* name : {"DOSSIER", "TUBE"}) {
        SCOPED_TRACE(name);
        errors.clear();
        __DBSETIND(dos(name));
        ASSERT_EQ(errors.size(), 1u);
        expect_open_error(errors[0], 5, dos(std::string(name) + ".NTX"), "__DBSETIND");
    }
    fs::create_directory(host("DOSSIER.DBF"));
    for (const char* name : {"DOSSIER", "TUBE"}) {
        SCOPED_TRACE(name);
        errors.clear();
        EXPECT_FALSE(__DBUSE(true, {}, dos(name), {}, {}, true));
        ASSERT_EQ(errors.size(), 1u);
        expect_open_error(errors[0], 5, dos(std::string(name) + ".DBF"), "__DBUSE");
    }
}

// A lock of another program on the whole file: a POSIX lock of the process
// (as lockf takes), which the open's lock of its open file description meets
// even within one process.
bool posix_lock(int fd, short type) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &whole) == 0;
}

TEST_F(TablesTest, LockedTableSetsNetErr) {
    make_table("PRIS", {Value::array({"A", "C", 3, 0})}, {});
    DBCLOSEALL();
    struct Case {
        short held;        // the other holder's lock
        bool shared;       // our open
        bool read_only;
        bool opens;
    };
    const Case cases[] = {{F_WRLCK, true, false, false}, {F_WRLCK, false, false, false},
                          {F_RDLCK, false, false, false}, {F_RDLCK, false, true, false},
                          {F_RDLCK, true, false, true}};
    for (const auto& c : cases) {
        errors.clear();
        int fd = ::open(host("PRIS.DBF").c_str(), O_RDWR);
        ASSERT_TRUE(posix_lock(fd, c.held));
        EXPECT_EQ(__DBUSE(true, {}, dos("PRIS"), {}, c.shared, c.read_only), c.opens);
        EXPECT_EQ(NETERR(), !c.opens);
        if (!c.opens) {
            ASSERT_EQ(errors.size(), 1u);
            expect_open_error(errors[0], 32, dos("PRIS.DBF"), "__DBUSE");
        }
        DBCLOSEALL();
        ::close(fd);
    }
    // Without a sharing mode, the exclusive setting decides; an exclusive
    // open read-only keeps other programs' write locks out too, and the lock
    // stays when another descriptor of the file is closed.
    int fd = ::open(host("PRIS.DBF").c_str(), O_RDWR);
    for (bool read_only : {false, true}) {
        ASSERT_TRUE(__DBUSE(true, {}, dos("PRIS"), {}, {}, read_only));
        ::close(::open(host("PRIS.DBF").c_str(), O_RDONLY));
        EXPECT_FALSE(posix_lock(fd, F_WRLCK));
        EXPECT_EQ(posix_lock(fd, F_RDLCK), read_only);
        DBCLOSEALL();
    }
    SET(_SET_EXCLUSIVE, false);
    ASSERT_TRUE(__DBUSE(true, {}, dos("PRIS"), {}, {}, false));
    EXPECT_TRUE(posix_lock(fd, F_RDLCK));
    ::close(fd);
}

// Creating a table over one that is open does not empty it.
TEST_F(TablesTest, CreateOverAnOpenTableIsRefused) {
    make_table("OUVERTE", {Value::array({"A", "C", 3, 0})}, {{"abc"}});
    DBCREATE(dos("OUVERTE"), Value::array({Value::array({"B", "N", 5, 0})}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_CREATE);
    EXPECT_EQ(errors[0]->OSCODE, 32);
    EXPECT_EQ(errors[0]->FILENAME, dos("OUVERTE.DBF"));
    DBCLOSEALL();
    ASSERT_TRUE(__DBUSE(true, {}, dos("OUVERTE"), {}, {}, false));
    EXPECT_EQ(FIELDGET(1).text(), "abc");
}

// A valid two-field table, damaged one way per case.
TEST_F(TablesTest, DamagedTableIsACorruptionError) {
    make_table("BON", {Value::array({"NAME", "C", 10, 0}), Value::array({"AMT", "N", 8, 2})},
               {{"ALPHA", 1.0}, {"BRAVO", 2.0}});
    DBCLOSEALL();
    const auto good = read_file(host("BON.DBF"));
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
    };
    auto set16 = [](std::vector<char>& b, std::size_t at, unsigned v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
    };
    const Case cases[] = {
        {"header length below one descriptor", [&](auto& b) { set16(b, 8, 32); }},
        {"header length past the end", [&](auto& b) { set16(b, 8, 5000); }},
        {"header length cutting the descriptors", [&](auto& b) { set16(b, 8, 80); }},
        {"record count beyond the file", [&](auto& b) { b[4] = 3; }},
        {"huge record count", [&](auto& b) { b[7] = '\x7F'; }},
        {"record length mismatch", [&](auto& b) { set16(b, 10, 20); }},
        {"unknown field type", [&](auto& b) { b[32 + 11] = 'X'; }},
        {"field length 0", [&](auto& b) { b[32 + 16] = 0; }},
        {"numeric decimals beyond its length", [&](auto& b) { b[64 + 17] = 9; }},
        {"terminator missing", [&](auto& b) { b[96] = 'Z'; }},
        {"cut short", [&](auto& b) { b.resize(20); }},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        write_file(host("BON.DBF"), bytes);
        errors.clear();
        EXPECT_FALSE(__DBUSE(true, {}, dos("BON"), {}, {}, false)) << c.what;
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0]->GENCODE, EG_CORRUPTION) << c.what;
        EXPECT_EQ(errors[0]->SUBSYSTEM, "DBFNTX");
        EXPECT_EQ(errors[0]->FILENAME, dos("BON.DBF"));
        EXPECT_EQ(ALIAS(), "") << c.what;
    }
    // Padding after the terminator and a missing end mark are accepted.
    auto padded = good;
    padded.pop_back();
    write_file(host("BON.DBF"), padded);
    EXPECT_TRUE(__DBUSE(true, {}, dos("BON"), {}, {}, false));
    EXPECT_EQ(LASTREC(), 2);
}

// A table or memo file of another format is an open error that names it,
// raised once: no retry, no default.
TEST_F(TablesTest, AnotherFormatIsRefusedAsNotSupported) {
    make_table("AUTRE", {Value::array({"NAME", "C", 10, 0}), Value::array({"M", "M", 10, 0})},
               {{"ALPHA", Memo{"texte"}}});
    DBCLOSEALL();
    const auto table = read_file(host("AUTRE.DBF")), memo = read_file(host("AUTRE.DBT"));
    struct Case {
        const char* what;
        int table_byte0;
        std::function<void(std::vector<char>&)> damage_memo;
        const char* description;
    };
    const Case cases[] = {
        {"extended field types", 0x30, [](auto&) {}, "Open error: DBF table of extended field types (version byte 30h) not supported"},
        {"level 4 with memo", 0x8B, [](auto&) {}, "Open error: level 4 DBF table (version byte 8Bh) not supported"},
        {"unknown", 0x48, [](auto&) {}, "Open error: table of an unknown format (version byte 48h) not supported"},
        {"memo version", 0x83, [](auto& m) { m[16] = 0x04; }, "Open error: memo file version byte 04h not supported"},
        {"memo blocks", 0x83, [](auto& m) { m[20] = 0x00, m[21] = 0x04; },
         "Open error: memo file of 1024-byte blocks not supported"},
    };
    for (const auto& c : cases) {
        auto t = table;
        t[0] = static_cast<char>(c.table_byte0);
        auto m = memo;
        c.damage_memo(m);
        write_file(host("AUTRE.DBF"), t);
        write_file(host("AUTRE.DBT"), m);
        errors.clear();
        EXPECT_FALSE(__DBUSE(true, {}, dos("AUTRE"), {}, {}, false)) << c.what;
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0]->GENCODE, EG_OPEN) << c.what;
        EXPECT_EQ(errors[0]->SUBCODE, 1001) << c.what;
        EXPECT_EQ(errors[0]->DESCRIPTIO, c.description);
        EXPECT_FALSE(errors[0]->CANRETRY) << c.what;
        EXPECT_FALSE(errors[0]->CANDEFAULT) << c.what;
        EXPECT_EQ(ALIAS(), "") << c.what;
    }
}

TEST_F(TablesTest, MemoBlockOutsideTheMemoFileIsCorruption) {
    make_table("MEMO", {Value::array({"M", "M", 10, 0})}, {{Memo{"texte"}}});
    DBCLOSEALL();
    auto b = read_file(host("MEMO.DBF"));
    std::string far = "     99999";
    std::copy(far.begin(), far.end(), b.begin() + 32 + 32 + 1 + 1);
    write_file(host("MEMO.DBF"), b);
    ASSERT_TRUE(__DBUSE(true, {}, dos("MEMO"), {}, {}, false));
    const Value memo = FIELDGET(1);
    EXPECT_EQ(VALTYPE(memo), 'M');  // an empty memo
    EXPECT_EQ(memo.text(), "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_CORRUPTION);
}

// A memo longer than the run time's longest text (a damaged memo file whose
// end mark is lost, say) is read up to that length.
TEST_F(TablesTest, AMemoIsReadUpToTheLongestText) {
    make_table("LONG", {Value::array({"M", "M", 10, 0})}, {{Memo{std::string(70000, 'x')}}});
    EXPECT_EQ(FIELDGET(1).text(), std::string(65535, 'x'));
    EXPECT_TRUE(errors.empty());
}

// A memo file whose header names a next free block inside the memos in use,
// or far past the end: a new memo still goes after the last block, and the
// memos already written stay as they were.
TEST_F(TablesTest, NewMemoGoesAfterTheLastBlockWhateverTheHeaderSays) {
    for (std::uint32_t next_free : {1u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(next_free);
        make_table("NOTES", {Value::array({"M", "M", 10, 0})},
                   {{Memo{"premier"}}, {Memo{std::string(600, 'x')}}});
        DBCLOSEALL();
        auto b = read_file(host("NOTES.DBT"));
        const auto size = b.size();
        for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>(next_free >> (8 * i));
        write_file(host("NOTES.DBT"), b);
        ASSERT_TRUE(__DBUSE(true, {}, dos("NOTES"), {}, {}, false));
        DBGOTO(2);
        FIELDPUT(1, Memo{"second"});
        DBCLOSEALL();
        EXPECT_EQ(fs::file_size(host("NOTES.DBT")), size + 512);
        ASSERT_TRUE(__DBUSE(true, {}, dos("NOTES"), {}, {}, false));
        EXPECT_EQ(FIELDGET(1).text(), "premier");
        DBSKIP();
        EXPECT_EQ(FIELDGET(1).text(), "second");
        DBCLOSEALL();
        EXPECT_TRUE(errors.empty());
    }
}

// A table cut short while it is open: the index scan meets a read fault,
// and an error block that leaves by BREAK still leaves the current record
// readable.
TEST_F(TablesTest, TableCutShortDuringIndexCreation) {
    std::vector<Array> rows;
    for (int r = 1; r <= 1000; ++r) rows.push_back({"N" + std::to_string(r)});
    make_table("COUPE", {Value::array({"NOM", "C", 10, 0})}, rows);
    DBGOTO(3);
    fs::resize_file(host("COUPE.DBF"), 6000);
    ERRORBLOCK(Value::block([this](std::span<Value> args) -> Value {
        errors.push_back(as_error(args[0]));
        BREAK();
    }));
    BEGIN_SEQUENCE([this] { DBCREATEINDEX(dos("COUPE"), "NOM"); }, [](Value) {});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_READ);
    EXPECT_EQ(errors[0]->OSCODE, 30);
    EXPECT_EQ(RECNO(), 3);
    EXPECT_EQ(FIELDGET(1).text(), "N3        ");
}

// Bytes changed at random in the table and memo file: an open either fails
// with one open or corruption error and leaves the area unused, or gives a
// table whose every field reads as a value of the type its structure
// declares, a character field at its declared length; a memo that cannot be
// read is a corruption error (the sanitizer build checks the reads).
TEST_F(TablesTest, RandomDamageNeverReadsOutOfBounds) {
    make_table("HASARD", {Value::array({"NOM", "C", 8, 0}), Value::array({"N", "N", 6, 2}),
                          Value::array({"D", "D", 8, 0}), Value::array({"M", "M", 10, 0})},
               {{"un", 1.5, make_date(2001, 2, 3), Memo{"premier"}}, {"deux", -2.0, Date{}, Memo{"second"}}});
    DBCLOSEALL();
    const auto dbf = read_file(host("HASARD.DBF"));
    const auto dbt = read_file(host("HASARD.DBT"));
    std::mt19937 random(1991);
    int opened = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto a = dbf, b = dbt;
        // The header and first descriptors most often, else anywhere in
        // the table or the memo file.
        auto& target = round % 4 == 3 ? b : a;
        std::size_t limit = round % 4 >= 2 ? target.size() : 128;
        for (int k = 0; k < 3; ++k)
            target[random() % std::min(limit, target.size())] = static_cast<char>(random());
        write_file(host("HASARD.DBF"), a);
        write_file(host("HASARD.DBT"), b);
        errors.clear();
        if (!__DBUSE(true, {}, dos("HASARD"), {}, {}, true)) {
            ++refused;
            ASSERT_EQ(errors.size(), 1u);
            const int code = static_cast<int>(errors[0]->GENCODE);
            EXPECT_TRUE(code == EG_OPEN || code == EG_CORRUPTION) << code;
            EXPECT_EQ(SELECT(), 1);
            EXPECT_EQ(ALIAS(), "");
            continue;
        }
        ++opened;
        EXPECT_TRUE(errors.empty());
        const Value structure = DBSTRUCT();
        ASSERT_EQ(static_cast<int>(LEN(structure)), FCOUNT());
        for (DBGOTOP(); !DBEOF(); DBSKIP()) {
            for (int f = 1; f <= FCOUNT(); ++f) {
                const Value& declared = structure.at(f);
                const char type = declared.at(2).text().at(0);
                errors.clear();
                const Value v = FIELDGET(f);
                EXPECT_EQ(VALTYPE(v), type) << "field " << f << " record " << RECNO();
                if (type == 'C') {
                    EXPECT_EQ(LEN(v), static_cast<std::size_t>(declared.at(3).num()));
                }
                for (const auto& e : errors) EXPECT_EQ(e->GENCODE, EG_CORRUPTION) << "field " << f;
            }
        }
        DBCLOSEALL();
    }
    // The damage both spares and breaks tables.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace gesterr::test
