// gesterr-dbf run as a user runs it, on copies of the demonstration's tables
// and on tables that python3-dbf wrote: each subcommand, the damage that
// check finds, the stale index that reindex mends, pack's safety, the code
// pages and the exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/cp437.h"
#include "platform/startup.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"

namespace gesterr::test {
namespace {

namespace fs = std::filesystem;

// Runs gesterr-dbf as a child process on files in a folder made anew for each test, and compares
// its exit code, output and messages with exact text. A table is reached by two routes: the tool
// and the Python scripts open it from their own processes, while some tests prepare it in this
// process through the work-area functions. Such a test closes its work areas before the tool runs,
// unless the open table is the point of the test. Exit code 0 means success, 1 a failure or a
// problem found, 2 a wrong command line.
class DbfToolTest : public ::testing::Test {
protected:
    // Copies are taken because the tests damage, pack and append to these files; the
    // demonstration's own must stay as built for the next test.
    void SetUp() override {
        reset_for_test();
        for (const char* f : {"EXEMPLE.DBF", "EXEMPLE.DBT", "NOM.NTX", "VILLE.NTX", "INFO.DBF"})
            fs::copy_file(fs::path(GESTERR_BINARY_DIR "/demo") / f, dir / f);
    }
    // Runs before the fixture's members are destroyed, so the run time's state is reset while the
    // folder still exists.
    void TearDown() override { reset_for_test(); }

    // Puts the tool's path in front of the arguments. Tests name files without a folder and expect
    // the same bare names in the messages, so the run is tied to the temporary folder.
    ToolRun dbf(std::vector<std::string> args) {
        args.insert(args.begin(), kDbfTool);
        return run_tool(args, dir.path());
    }
    // Gives back only the exit code; the script gets the table's full path.
    int python(const std::string& script, const std::string& mode, const std::string& table) {
        return run_tool({"/usr/bin/python3", std::string(GESTERR_SOURCE_DIR) + script, mode, (dir / table).string()},
                        dir.path())
            .code;
    }
    std::string bytes(const std::string& f) { return slurp(dir / f); }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a tool can read it. Binary mode keeps the bytes as given.
    void put(const std::string& f, const std::string& b) { std::ofstream(dir / f, std::ios::binary) << b; }
    // The work-area functions called in this process take DOS paths, whereas the tool takes host
    // names.
    std::string dos(const std::string& f) { return dos::dos_path((dir / f).string()); }

    TempFolder dir{"dbf_tool_"};
};

// The record n of EXEMPLE.DBF starts at this byte (header of 257 bytes,
// records of 90).
std::size_t record_at(int n) { return 257 + static_cast<std::size_t>(n - 1) * 90; }

TEST_F(DbfToolTest, InfoTellsTheHeaderTheFieldsAndEachIndex) {
    auto r = dbf({"info", "EXEMPLE.DBF", "--index", "NOM.NTX", "VILLE.NTX"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Each line is sought on its own, so the test fixes its text and spacing but not the order of
    // the lines. The records end at byte 257 + 34 * 90 = 3317, where the end-of-file byte stands.
    for (const char* line : {"Version     83h: dBASE III table, with a memo file\n",
                             "Records     34 of 90 bytes, from byte 257\n", "Code page   code page 437 (byte 01h)\n",
                             "Fields      7\n", "  SALAIRE    N    10  2\n", "  NOTES      M    10\n",
                             "Index       NOM.NTX: key NOM, key length 20, not unique, 3 pages\n",
                             "Index       VILLE.NTX: key VILLE, key length 25, not unique, 3 pages\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

TEST_F(DbfToolTest, DumpGivesTheRecordsInUtf8InNaturalAndIndexOrder) {
    auto natural = dbf({"dump", "EXEMPLE.DBF"});
    ASSERT_EQ(natural.code, 0) << natural.err;
    // Cutting at the name in the second record leaves the heading and the first record whole,
    // including the line break inside its quoted memo.
    EXPECT_EQ(natural.out.substr(0, natural.out.find("Lefèvre")),
              "NOM,PRENOM,VILLE,NAISSANCE,SALAIRE,MARIE,NOTES\n"
              "talmix,Gaël,Quimperlé,1961-04-17,15230.50,T,\"Client depuis 1984.\r\nAppeler le mardi.\"\n");
    auto ordered = dbf({"dump", "EXEMPLE.DBF", "--index", "NOM.NTX"});
    ASSERT_EQ(ordered.code, 0) << ordered.err;
    EXPECT_EQ(ordered.out.substr(0, ordered.out.find("Bouvier")),
              "NOM,PRENOM,VILLE,NAISSANCE,SALAIRE,MARIE,NOTES\nAubry,Léa,Reims,1994-03-03,8900.00,F,\n");
    // Code page 437's order: "Bérard" (82h) after "Brossard".
    EXPECT_LT(ordered.out.find("Brossard"), ordered.out.find("Bérard"));
    // The same records in another order take the same number of bytes, so a record lost or given
    // twice would show here without comparing every line.
    EXPECT_EQ(ordered.out.size(), natural.out.size());

    auto json = dbf({"dump", "INFO.DBF", "--format", "json"});
    ASSERT_EQ(json.code, 0) << json.err;
    // The output opens with "[" and a newline at position 1; searching from position 2 finds the
    // end of the first record instead.
    EXPECT_EQ(json.out.substr(0, json.out.find('\n', 2) + 1),
              "[\n{\"NOM\": \"talmix\", \"SUJET\": \"Relance du devis\", \"DATEINFO\": \"1991-03-18\"},\n");
}

TEST_F(DbfToolTest, DumpReadsTheTablesOfPython) {
    ASSERT_EQ(python("/tests/db/dbf_python.py", "write", "EUX.DBF"), 0);
    auto r = dbf({"dump", "EUX.DBF", "--format", "json"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Blank dates and logicals come out as null, but an empty memo as an empty string. The memo of
    // 700 characters is longer than the 512-byte block of a dBASE III memo file, so reading one
    // block would cut it short.
    EXPECT_EQ(r.out,
              "[\n"
              "{\"NOM\": \"Hélène\", \"SOMME\": 1234.50, \"NE\": \"1961-04-17\", \"ACTIF\": true, \"NOTES\": \"ligne 1\\r\\nligne 2\"},\n"
              "{\"NOM\": \"Noël\", \"SOMME\": -7.25, \"NE\": null, \"ACTIF\": false, \"NOTES\": \"\"},\n"
              "{\"NOM\": \"Zoé\", \"SOMME\": 0.00, \"NE\": \"2024-02-29\", \"ACTIF\": null, \"NOTES\": \"" +
                  std::string(700, 'x') + "\"}\n]\n");
    auto info = dbf({"info", "EUX.DBF"});
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("Records     3 of"), std::string::npos) << info.out;
}

TEST_F(DbfToolTest, DeletedRecordsAreLeftOutUnlessAskedFor) {
    ASSERT_TRUE(__DBUSE(true, {}, dos("INFO.DBF"), {}, false, false));
    DBGOTO(2);
    DBDELETE();
    // Closing writes the delete flag to disk and gives up the exclusive hold before the tool opens
    // the table.
    DBCLOSEALL();
    auto without = dbf({"dump", "INFO.DBF"});
    EXPECT_EQ(without.out.find("Lefèvre"), std::string::npos) << without.out;
    auto with = dbf({"dump", "INFO.DBF", "--deleted"});
    EXPECT_NE(with.out.find("NOM,SUJET,DATEINFO,_DELETED\ntalmix,Relance du devis,1991-03-18,F\nLefèvre,"),
              std::string::npos)
        << with.out;
    EXPECT_NE(with.out.find(",1991-02-04,T\n"), std::string::npos) << with.out;
}

TEST_F(DbfToolTest, LoadWritesTheLinesThatFitAndTellsEachOtherWithItsLineAndColumn) {
    put("in.csv",
        "NOM,SOLDE,NE,ACTIF,NOTES\n"
        "Hélène,125.50,1961-04-17,T,\"deux\nlignes, et \"\"guillemets\"\"\"\n"
        "Zoë le trop long nom de plus de vingt,1,,,\n"
        "Œdipe,2,,,\n"
        "Noël,123456789,,,\n"
        "Marc,abc,,,\n"
        "Anne,3,2023-02-30,,\n"
        "Paul,-4.25,,F,\n");
    auto r = dbf({"load", "NEW.DBF", "--from", "in.csv", "--fields", "NOM C 20, SOLDE N 8 2, NE D 8, ACTIF L 1, NOTES M 10"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "in.csv:4:1: NOM: text of 37 characters, longer than the field (20)\n"
              "in.csv:5:1: NOM: character U+0152 (\"Œ\") is not in code page 437\n"
              "in.csv:6:2: SOLDE: 123456789 does not fit the field (8 wide, 2 decimals)\n"
              "in.csv:7:2: SOLDE: \"abc\" is not a number\n"
              "in.csv:8:3: NE: \"2023-02-30\" is not a date (YYYY-MM-DD)\n");
    // Refused lines do not undo the others: of seven records two are stored, and the exit code is
    // still 1.
    EXPECT_EQ(r.out, "2 records added to NEW.DBF, 5 lines refused\n");
    auto back = dbf({"dump", "NEW.DBF"});
    EXPECT_EQ(back.out,
              "NOM,SOLDE,NE,ACTIF,NOTES\n"
              "Hélène,125.50,1961-04-17,T,\"deux\nlignes, et \"\"guillemets\"\"\"\n"
              "Paul,-4.25,,F,\n");
    // A dump loads back into a table of the same fields as it was.
    put("info.csv", dbf({"dump", "INFO.DBF"}).out);
    auto copy = dbf({"load", "COPIE.DBF", "--from", "info.csv", "--fields", "NOM C 20, SUJET C 30, DATEINFO D 8"});
    EXPECT_EQ(copy.code, 0) << copy.err;
    EXPECT_EQ(dbf({"dump", "COPIE.DBF"}).out, dbf({"dump", "INFO.DBF"}).out);
    // Appending to a table takes its own fields; a column it lacks is refused.
    put("more.csv", "NOM,AGE\nX,1\n");
    auto unknown = dbf({"load", "INFO.DBF", "--from", "more.csv"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err, "gesterr-dbf: more.csv:1:2: no field AGE in the table\n");
}

TEST_F(DbfToolTest, ReindexMendsAnIndexThatAPythonAppendLeftStale) {
    ASSERT_EQ(dbf({"check", "EXEMPLE.DBF", "NOM.NTX", "VILLE.NTX"}).code, 0);
    // Python appends record 35 to the table without touching the NTX files, which go on holding 34
    // entries.
    ASSERT_EQ(python("/tests/tools/python_tables.py", "append", "EXEMPLE.DBF"), 0);
    auto stale = dbf({"check", "EXEMPLE.DBF", "NOM.NTX", "VILLE.NTX"});
    EXPECT_EQ(stale.code, 1);
    EXPECT_NE(stale.out.find("NOM.NTX: the index holds 34 entries, a fresh build 35: it must be rebuilt\n"),
              std::string::npos)
        << stale.out;
    EXPECT_NE(stale.out.find("VILLE.NTX: the index holds 34 entries"), std::string::npos) << stale.out;

    auto mended = dbf({"reindex", "EXEMPLE.DBF", "NOM.NTX", "VILLE.NTX"});
    EXPECT_EQ(mended.code, 0) << mended.err;
    auto again = dbf({"check", "EXEMPLE.DBF", "NOM.NTX", "VILLE.NTX"});
    EXPECT_EQ(again.code, 0) << again.out;
    EXPECT_EQ(again.out, "EXEMPLE.DBF: no problem found\n");
    auto ordered = dbf({"dump", "EXEMPLE.DBF", "--index", "NOM.NTX"});
    // Takes the text between the heading's newline and the name that came first before the append.
    // The new key sorts ahead of it, so exactly the appended record must stand there.
    EXPECT_EQ(ordered.out.substr(ordered.out.find('\n') + 1, ordered.out.find("Aubry") - ordered.out.find('\n') - 1),
              "Aaron,Zoé,Brest,1980-01-02,1500.50,T,ajouté par Python\n");
}

// A fixture per way a table can be damaged, made from the demonstration's.
TEST_F(DbfToolTest, CheckFindsEachDamage) {
    const std::string good = bytes("EXEMPLE.DBF");
    // Offsets count from the delete flag at 0: NAISSANCE is at 61, SALAIRE at 69, MARIE at 79 and
    // NOTES at 80. SALAIRE of record 2 is thus at 257 + 90 + 69 = 416.
    auto at_field = [](int record, int offset) { return record_at(record) + static_cast<std::size_t>(offset); };
    struct Case {
        const char* what;
        // A std::function, since some of the lambdas capture at_field and could not be plain
        // function pointers.
        std::function<void(std::string&)> damage;
        const char* found;
    };
    // Byte 4 is the low byte of the header's little-endian record count; 34 fits in it, so
    // changing it alone gives 40 or 33. Replacements inside a record keep the field's width,
    // otherwise every later record would shift and the check would meet other damage than the one
    // meant.
    const Case cases[] = {
        {"count beyond the file", [](std::string& b) { b[4] = 40; },
         "EXEMPLE.DBF: record count 40, but the file holds only 34 whole records\n"},
        {"records the count leaves out", [](std::string& b) { b[4] = 33; },
         "EXEMPLE.DBF: the file holds 1 more whole record than the header counts (33)\n"},
        {"end-of-file byte missing", [](std::string& b) { b.pop_back(); },
         "EXEMPLE.DBF: no end-of-file byte (1Ah) after the last record\n"},
        {"end-of-file byte replaced", [](std::string& b) { b.back() = 'X'; },
         "EXEMPLE.DBF: byte 58h after the last record, where the end-of-file byte (1Ah) belongs\n"},
        {"delete flag", [&](std::string& b) { b[record_at(3)] = 'Z'; }, "EXEMPLE.DBF: record 3: delete flag 5Ah\n"},
        {"number", [&](std::string& b) { b.replace(at_field(2, 69), 10, "   12a4.00"); },
         "EXEMPLE.DBF: record 2, SALAIRE: \"   12a4.00\" is not a valid number\n"},
        {"date", [&](std::string& b) { b.replace(at_field(4, 61), 8, "19831340"); },
         "EXEMPLE.DBF: record 4, NAISSANCE: \"19831340\" is not a valid date\n"},
        {"logical", [&](std::string& b) { b[at_field(5, 79)] = 'X'; },
         "EXEMPLE.DBF: record 5, MARIE: \"X\" is not a valid logical\n"},
        {"memo pointer", [&](std::string& b) { b.replace(at_field(1, 80), 10, "     99999"); },
         "EXEMPLE.DBF: record 1, NOTES: memo block 99999 past the end of the memo file (14 blocks)\n"},
        {"another format", [](std::string& b) { b[0] = 0x30; },
         "EXEMPLE.DBF: DBF table of extended field types (version byte 30h) not supported\n"},
    };
    // Every case starts again from the good bytes, so damages do not add up.
    for (const auto& c : cases) {
        std::string b = good;
        c.damage(b);
        put("EXEMPLE.DBF", b);
        auto r = dbf({"check", "EXEMPLE.DBF"});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.out.find(c.found), std::string::npos) << c.what << "\n" << r.out << r.err;
    }
    // The index against a fresh build: two records whose keys trade places.
    std::string swapped = good;
    // Record 1 is saved before record 2 is written over it. The table still has 34 valid records,
    // so comparing entry counts cannot reveal the change: only the record numbers stored with the
    // keys are now wrong.
    std::string first = swapped.substr(record_at(1), 90);
    swapped.replace(record_at(1), 90, swapped.substr(record_at(2), 90));
    swapped.replace(record_at(2), 90, first);
    put("EXEMPLE.DBF", swapped);
    auto r = dbf({"check", "EXEMPLE.DBF", "NOM.NTX"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("NOM.NTX: the index does not match its table: it must be rebuilt\n"), std::string::npos) << r.out;
}

TEST_F(DbfToolTest, PackRemovesDeletedRecordsCompactsTheMemoFileAndRebuildsTheIndexes) {
    ASSERT_TRUE(__DBUSE(true, {}, dos("EXEMPLE.DBF"), {}, false, false));
    __DBSETIND(dos("NOM.NTX"));
    __DBSETIND(dos("VILLE.NTX"));
    // Order 0 is the natural order; both indexes stay open while the records change.
    DBSETORDER(0);
    DBGOTO(1);  // talmix, with a memo
    DBDELETE();
    DBGOTO(2);
    FIELDPUT(7, Memo{"un mémo récrit, dont l'ancien reste dans le fichier"_cp});  // a block left unused
    DBGOTO(3);
    DBDELETE();
    DBCLOSEALL();
    // Dumped after the deletions but before the pack. A dump leaves deleted records out, so
    // packing must not change it by a byte.
    std::string before = dbf({"dump", "EXEMPLE.DBF"}).out;
    auto memo_before = fs::file_size(dir / "EXEMPLE.DBT");

    auto r = dbf({"pack", "EXEMPLE.DBF", "NOM.NTX", "VILLE.NTX"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("EXEMPLE.DBF: 32 records kept, 2 deleted records removed\n"), std::string::npos) << r.out;
    EXPECT_EQ(dbf({"dump", "EXEMPLE.DBF"}).out, before);
    EXPECT_LT(fs::file_size(dir / "EXEMPLE.DBT"), memo_before);
    EXPECT_EQ(dbf({"check", "EXEMPLE.DBF", "NOM.NTX", "VILLE.NTX"}).out, "EXEMPLE.DBF: no problem found\n");
    EXPECT_NE(dbf({"info", "EXEMPLE.DBF"}).out.find("Records     32 of 90"), std::string::npos);
    // No working file with the extension .pack may remain beside the table.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().extension(), ".pack") << e.path();
}

TEST_F(DbfToolTest, PackIsRefusedWhileAnotherProgramHasTheTableOpen) {
    const std::string table = bytes("EXEMPLE.DBF");
    // Even a shared, read-only hold must be enough to stop a pack. The tool is another process, so
    // to it this test is the other program.
    ASSERT_TRUE(__DBUSE(true, {}, dos("EXEMPLE.DBF"), {}, true, true));  // shared, read-only
    auto r = dbf({"pack", "EXEMPLE.DBF"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "gesterr-dbf: EXEMPLE.DBF: refused: another program has the table open\n");
    DBCLOSEALL();
    EXPECT_EQ(bytes("EXEMPLE.DBF"), table);
}

TEST_F(DbfToolTest, PackUnderAFailingWriteLeavesTheOldFilesWhole) {
    DBCREATE(dos("GRANDE"), Value::array({Value::array({"NOM", "C", 200, 0}), Value::array({"NOTES", "M", 10, 0})}));
    ASSERT_TRUE(__DBUSE(true, {}, dos("GRANDE"), {}, false, false));
    for (int i = 0; i < 2000; ++i) {
        DBAPPEND();
        FIELDPUT(1, "nom " + std::to_string(i));
        FIELDPUT(2, Memo{"mémo "_cp + std::to_string(i)});
        // Deletes i = 0, 3, ... 1998, which is 667 records, and leaves 1333 to keep. At 1 + 200 +
        // 10 = 211 bytes each they need 281263 bytes, far over the limit set below.
        if (i % 3 == 0) DBDELETE();
    }
    DBCREATEINDEX(dos("GRANDE.NTX"), "NOM");
    DBCLOSEALL();
    // Read after the work areas are closed, so these are the complete files that the failed pack
    // must leave as they were. In the command that follows, the shell takes the tool's path as $0
    // and the rest as $@; the limit stays in force across exec.
    const std::string table = bytes("GRANDE.DBF"), memo = bytes("GRANDE.DBT"), index = bytes("GRANDE.NTX");
    // A file-size limit of 100 blocks: the new table cannot be written whole.
    auto r = run_tool({"/bin/sh", "-c", "ulimit -f 100 && exec \"$0\" \"$@\"", kDbfTool, "pack", "GRANDE.DBF", "GRANDE.NTX"},
                      dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("write error"), std::string::npos) << r.err;
    EXPECT_EQ(bytes("GRANDE.DBF"), table);
    EXPECT_EQ(bytes("GRANDE.DBT"), memo);
    EXPECT_EQ(bytes("GRANDE.NTX"), index);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().extension(), ".pack") << e.path();
    EXPECT_EQ(dbf({"check", "GRANDE.DBF", "GRANDE.NTX"}).code, 0);
}

TEST_F(DbfToolTest, TextIsConvertedFromTheCodePageTheTableNames) {
    ASSERT_EQ(python("/tests/tools/python_tables.py", "cp1252", "W.DBF"), 0);
    auto w = dbf({"dump", "W.DBF"});
    EXPECT_EQ(w.code, 0) << w.err;
    // "Œ" and "€" do not exist in code page 437, so this text can only come from a conversion by
    // the page the table names.
    EXPECT_EQ(w.out, "NOM,VILLE\nHélène,Besançon\nŒdipe,Zürich €\n");
    EXPECT_EQ(w.err, "");
    // A table in code page 850: the same bytes as 437 for "é", another for "Ø".
    std::string info = bytes("INFO.DBF");
    // Byte 29 of the header names the code page; 02h stands for 850.
    info[29] = 0x02;
    // One byte replaces one letter, so the record keeps its length. The hexadecimal escape ends at
    // "l", which is not a hexadecimal digit.
    info.replace(info.find("talmix"), 6, "t\x9Dlmix");
    put("INFO.DBF", info);
    EXPECT_NE(dbf({"dump", "INFO.DBF"}).out.find("\ntØlmix,"), std::string::npos);
    // One it does not convert: read as 437, with a warning naming it.
    info[29] = 0x64;
    // The 9Dh put in above is still there: it is "Ø" in code page 850 but "¥" in 437, which shows
    // which page was used.
    put("INFO.DBF", info);
    auto other = dbf({"dump", "INFO.DBF"});
    EXPECT_EQ(other.code, 0);
    EXPECT_EQ(other.err, "gesterr-dbf: warning: INFO.DBF names code page 852 (byte 64h); its text is read as code page 437\n");
    EXPECT_NE(other.out.find("\nt¥lmix,"), std::string::npos);
}

TEST_F(DbfToolTest, ExitCodesAndUsage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* err;
    };
    const Case cases[] = {
        {{}, 2, "gesterr-dbf: no command\n"},
        {{"frob", "EXEMPLE.DBF"}, 2, "gesterr-dbf: unknown command frob\n"},
        {{"dump"}, 2, "gesterr-dbf: no table named\n"},
        {{"dump", "EXEMPLE.DBF", "--format", "xml"}, 2, "gesterr-dbf: --format takes csv or json\n"},
        {{"dump", "EXEMPLE.DBF", "--colour"}, 2, "gesterr-dbf: unknown option --colour\n"},
        {{"reindex", "EXEMPLE.DBF"}, 2, "gesterr-dbf: no index named\n"},
        {{"load", "NEW.DBF", "--from", "x.csv", "--fields", "NOM X 3"}, 2, "gesterr-dbf: --fields: NOM: unknown field type\n"},
        {{"info", "ABSENT.DBF"}, 1, "gesterr-dbf: ABSENT.DBF: open error: file not found, DOS error 2\n"},
        {{"check", "ABSENT.DBF"}, 1, ""},
    };
    for (const auto& c : cases) {
        auto r = dbf(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // Only the first line is compared, so usage text may follow it. With no newline, find
        // gives npos, npos + 1 wraps to 0 and the result is empty, as the check of ABSENT.DBF
        // expects.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
    }
    auto help = dbf({"--help"});
    EXPECT_EQ(help.code, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // help begins.
    EXPECT_EQ(help.out.rfind("usage: gesterr-dbf COMMAND", 0), 0u) << help.out;
}

}  // namespace
}  // namespace gesterr::test
