// The read loop driven by key scripts: what the user types, what the buffer
// and the variable end up holding, what the screen shows, and the fields that
// READVAR and GETACTIVE answer meanwhile.
#include <gtest/gtest.h>

#include <vector>

#include "platform/get/get.h"
#include "platform/pc/facts.h"
#include "platform/pc/memory.h"
#include "platform/rt/error.h"
#include "platform/rt/memvars.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "platform/screen/colour.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/screen/scripted.h"
#include "platform/startup.h"

namespace gesterr {
namespace {

// Drops the block's arguments, so a plain lambda can serve as WHEN. A lambda that captures by
// reference must not outlive its locals: the READ that calls it has to run in the same scope.
Value block(std::function<Value()> f) {
    return Value::block([f](std::span<Value>) { return f(); }, "FORM");
}

// Copies the cells as they stand, without trimming, so the blanks in an expected text are compared
// too.
std::string screen_text(int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(screen::char_at(row, col + i));
    return s;
}

std::uint8_t shift_state() { return pc::peek(pc::kBiosDataSegment, pc::bda::kShiftState); }

struct Case {
    const char* what;
    Value initial;
    Value picture;
    const char* keys;
    Value assigned;
    const char* shown;  // the field on the screen after READ
};

// The type is checked first, and a mismatch leaves the helper at once, so date() and num() are not
// asked of a value of another type. ASSERT_EQ ends this helper, not the calling test.
void expect_same(const Value& got, const Value& want) {
    ASSERT_EQ(got.type(), want.type());
    if (want.is_date()) EXPECT_EQ(got.date().julian, want.date().julian);
    else if (want.is_number()) EXPECT_DOUBLE_EQ(got.num(), want.num());
    else EXPECT_TRUE(got.exactly_equals(want)) << got.text() << " / " << want.text();
}


class Read : public ::testing::Test {
protected:
    void SetUp() override {
        reset_for_test();
        memvar_public("GETLIST", Value::array());
    }
    // The block set by catch_errors holds a pointer to this fixture, so it has to be taken out
    // before the fixture goes away.
    void TearDown() override {
        screen::install(nullptr);
        ERRORBLOCK(Value());
        reset_for_test();
        memvar_public("GETLIST", Value::array());
    }
    // Plays `keys` to the fields made so far; true when a field was assigned.
    bool read(std::string_view keys) {
        // The fields must already stand in GETLIST. Each call installs a fresh screen with its own
        // script, so keys left over from an earlier READ do not reach this one.
        screen::install(screen::open_scripted(screen::parse_key_script(keys), ""));
        return READ();
    }
    // An error block that keeps what each error saw and answers `answer`.
    void catch_errors(Value answer) {
        // The answer is copied into the block, while the fixture is reached through its pointer.
        // READVAR is asked here, while the error is being handled, because its answer is gone once
        // READ returns.
        ERRORBLOCK(Value::block([this, answer](std::span<Value> a) {
            errors.push_back(as_error(a[0]));
            fields_seen.push_back(READVAR());
            return answer;
        }));
    }
    // One field of each case, at 2, 5, from the start-up settings.
    void play(const Case& c) {
        SCOPED_TRACE(c.what);
        // An {INS} typed in one case changes a setting that outlives its READ; without this reset
        // the next case would start in the other typing mode.
        reset_settings();
        PrivateVar var("v", c.initial);
        AT_SAY_GET(2, 5, {}, "v", c.picture);
        // The result of read is dropped because some cases leave with Esc and assign nothing; the
        // variable tells the outcome.
        read(c.keys);
        expect_same(memvar_get("V"), c.assigned);
        // As many cells are compared as the expected text has: "zb" checks the two cells of the
        // "XX" template, though the variable holds "zbcdef".
        EXPECT_EQ(screen_text(2, 5, static_cast<int>(std::string(c.shown).size())), c.shown);
    }
    std::vector<ErrorRef> errors;
    std::vector<std::string> fields_seen;
};

TEST_F(Read, TextFieldsTakeWhatTheirPictureAllows) {
    // Standing characters are shown but not stored: 1234 under 99-99 appears as 12-34, 567
    // replaces 1, 2 and 3 while stepping over the dash, and 5674 is stored. In a full field {END}
    // stops on the last character, so from abcdef two {BS} take e and d, then {HOME}{DEL} takes a,
    // leaving bcf and blanks up to the old length.
    const Case cases[] = {
        {"overwrite", "abc   ", {}, "xy{ENTER}", "xyc   ", "xyc   "},
        {"insert", "abc   ", {}, "{INS}xy{ENTER}", "xyabc ", "xyabc "},
        {"@! capitals", "abc   ", "@!", "{END}de{ENTER}", "ABCDE ", "ABCDE "},
        {"! one position", "abc", "!XX", "zz{ENTER}", "Zzc", "Zzc"},
        {"9 digits only", "123", "999", "a4{ENTER}", "423", "423"},
        {"A letters only", "abc", "AAA", "1x{ENTER}", "xbc", "xbc"},
        {"standing characters", "1234", "99-99", "567{ENTER}", "5674", "56-74"},
        {"backspace and del", "abcdef", {}, "{END}{BS}{BS}{HOME}{DEL}{ENTER}", "bcf   ", "bcf   "},
        {"left and right", "abc", {}, "{RIGHT}{RIGHT}{LEFT}Z{ENTER}", "aZc", "aZc"},
        {"shorter template keeps the rest", "abcdef", "XX", "z{ENTER}", "zbcdef", "zb"},
        {"esc assigns nothing", "abc", {}, "xy{ESC}", "abc", "abc"},
    };
    for (const auto& c : cases) play(c);
}

TEST_F(Read, NumbersDatesAndLogicals) {
    // A digit typed first clears the old number, but after a cursor key it overwrites one place:
    // 123 with {RIGHT}5 becomes 153. 1234.5 does not fit 999.99, so the first Enter is refused,
    // and the 5 then starts a new number. Scripts without {ENTER} rely on a filled field ending by
    // itself; February 31 fills the date but is refused, so Esc is needed to get out.
    const Case cases[] = {
        {"first digit replaces", 12.5, "999.99", "42{ENTER}", 42.0, " 42.00"},
        {"point puts the integer part", 0.0, "999.99", "7.5{ENTER}", 7.5, "  7.50"},
        {"minus sign", 0.0, "999", "-3{ENTER}", -3.0, " -3"},
        {"moving first keeps the digits", 123.0, "999", "{RIGHT}5{ENTER}", 153.0, "153"},
        {"too large: refused until retyped", 1234.5, "999.99", "{ENTER}5{ENTER}", 5.0, "  5.00"},
        {"without a picture: the shape of STR", 7.0, {}, "{END}9", 9.0, "         9"},
        {"date, epoch 1900", make_date(1991, 3, 21), {}, "120405", make_date(1905, 12, 4), "12/04/05"},
        {"date that does not exist stays", make_date(1991, 3, 21), {}, "023191{ESC}",
         make_date(1991, 3, 21), "03/21/91"},
        {"logical Y", false, "Y", "y", true, "Y"},
        {"logical L refuses other letters", true, {}, "xf", false, "F"},
    };
    for (const auto& c : cases) play(c);
}

TEST_F(Read, DatesInBothCenturies) {
    struct Century {
        const char* what;
        bool century;
        int epoch;
        const char* keys;
        Date want;
    };
    // With two-digit years the epoch opens the hundred years: from 1950, 05 gives 2005 and 60
    // gives 1960. With four digits the typed year stands, so 2005 is kept under epoch 1900.
    const Century cases[] = {
        {"yy, epoch 1950", false, 1950, "120405", make_date(2005, 12, 4)},
        {"yy, epoch 1950, before it", false, 1950, "120460", make_date(1960, 12, 4)},
        {"yyyy, 20th", true, 1900, "12041905", make_date(1905, 12, 4)},
        {"yyyy, 21st", true, 1900, "12042005", make_date(2005, 12, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings are given in each case, since they carry over from one turn of the loop to
        // the next.
        __SETCENTU(c.century);
        SET(_SET_EPOCH, c.epoch);
        PrivateVar var("d", Date{});
        AT_SAY_GET(0, 0, {}, "d");
        read(c.keys);
        EXPECT_EQ(memvar_get("D").date().julian, c.want.julian);
    }
}

TEST_F(Read, InsertFlipsTheSettingAndTheBiosBit) {
    PrivateVar var("v", "abc");
    std::uint8_t before = shift_state();
    AT_SAY_GET(0, 0, {}, "v");
    read("{INS}{ENTER}");
    EXPECT_TRUE(SET(_SET_INSERT).logical());
    // The exclusive or demands that the Insert bit has changed and that the other shift bits are
    // as before.
    EXPECT_EQ(shift_state(), before ^ pc::shift::kInsert);
    // READ empties GETLIST, so the field has to be made again. The second {INS} turns insert off,
    // and z therefore replaces a.
    AT_SAY_GET(0, 0, {}, "v");
    read("{INS}z{ENTER}");
    EXPECT_FALSE(SET(_SET_INSERT).logical());
    EXPECT_EQ(shift_state(), before);
    EXPECT_EQ(memvar_get("V").text(), "zbc");
}

TEST_F(Read, MovingBetweenFields) {
    struct Moves {
        const char* what;
        const char* keys;
        bool b_enabled;
        const char* a, *b, *c;
    };
    // First case: x makes "xa", Enter goes to b, y makes "yb", {UP} returns to a, where z replaces
    // x, and {PGDN} ends the READ before c is reached. With b's WHEN false, Enter goes from a to c
    // and {UP} from c to a.
    const Moves cases[] = {
        {"enter, up, pgdn", "x{ENTER}y{UP}z{PGDN}", true, "za", "yb", "cc"},
        {"tab and down go on, the last field ends", "{TAB}{DOWN}w{ENTER}", true, "aa", "bb", "wc"},
        {"when false skips down", "{ENTER}w{ENTER}", false, "aa", "bb", "wc"},
        {"when false skips up", "{ENTER}{UP}w{PGDN}", false, "wa", "bb", "cc"},
        {"up on the first field stays", "{UP}w{ENTER}{ENTER}{ENTER}", true, "wa", "bb", "cc"},
        {"esc keeps what was assigned before", "x{ENTER}y{ESC}", true, "xa", "bb", "cc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The third variable is called cc in C++ because c is the case of the loop; its memvar is
        // still "c".
        PrivateVar a("a", "aa"), b("b", "bb"), cc("c", "cc");
        AT_SAY_GET(1, 0, "A", "a");
        AT_SAY_GET(2, 0, "B", "b", {}, block([&] { return Value(c.b_enabled); }));
        AT_SAY_GET(3, 0, "C", "c");
        read(c.keys);
        EXPECT_EQ(memvar_get("A").text(), c.a);
        EXPECT_EQ(memvar_get("B").text(), c.b);
        EXPECT_EQ(memvar_get("C").text(), c.c);
        // The list is emptied however the READ ended: by Enter on the last field, by {PGDN} or by
        // Esc.
        EXPECT_EQ(LEN(memvar_get("GETLIST")), 0u);
    }
}

TEST_F(Read, ValidKeepsTheUserInTheField) {
    // Without CONFIRM the second z would fill the field and end it, and the keys after it would no
    // longer meet the fields they are meant for.
    SET(_SET_CONFIRM, true);
    PrivateVar a("a", "aa"), b("b", "bb");
    int asked = 0;
    Value valid = Value::block([&](std::span<Value>) {
        ++asked;
        // Looks at the variable, not the buffer, so READ must assign before it asks. "zz" is
        // refused and keeps the user in a, "ok" passes: two calls in all.
        return Value(memvar_get("A").text() != "zz");
    });
    AT_SAY_GET(0, 0, {}, "a", {}, {}, valid);
    AT_SAY_GET(1, 0, {}, "b");
    EXPECT_TRUE(read("zz{ENTER}{HOME}ok{ENTER}q{ENTER}"));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(memvar_get("A").text(), "ok");
    EXPECT_EQ(memvar_get("B").text(), "qb");
}

TEST_F(Read, ActiveFieldDuringValidAndAfter) {
    // The second pair colours the field being edited, the fifth the fields that are waiting.
    SETCOLOR("W/B,GR+/R,N,N,B/W");
    PrivateVar v("nom", "Morvan");
    std::string var_seen;
    Array values;
    int row = -1, col = -1;
    std::uint8_t attr = 0;
    // READVAR and GETACTIVE answer for a field only while READ runs, so everything is collected
    // here and checked afterwards.
    Value valid = Value::block([&](std::span<Value>) {
        var_seen = READVAR();
        values = GETACTIVE().object()->instance_values();
        row = ROW(), col = COL();
        attr = screen::attr_at(4, 10);
        return Value(true);
    });
    AT_SAY_GET(4, 10, {}, "nom", "@!", {}, valid);
    EXPECT_EQ(screen::attr_at(4, 10), screen::parse_colour("B/W"));
    // Kept before READ empties GETLIST, so that the field's POS can still be checked at the end.
    Value field = memvar_get("GETLIST").at(1);
    EXPECT_TRUE(read("{RIGHT}{RIGHT}x{ENTER}"));
    EXPECT_EQ(var_seen, "NOM");
    EXPECT_EQ(attr, screen::parse_colour("GR+/R"));
    EXPECT_EQ(row, 4);
    // Two {RIGHT} and the x move three places from column 10. The field's own position counts from
    // 1, hence 4 in values[7].
    EXPECT_EQ(col, 13);
    ASSERT_EQ(values.size(), 13u);
    EXPECT_TRUE(values[0].is_block());
    EXPECT_EQ(values[1].text(), "NOM");
    EXPECT_EQ(values[2].num(), 4);
    EXPECT_EQ(values[3].num(), 10);
    EXPECT_EQ(values[4].text(), "@!");
    EXPECT_EQ(values[5].text(), "B/W,GR+/R");
    // The picture puts the whole buffer in capitals, not just the typed x, which replaced the
    // third letter; values[8] still holds the text from before the edit.
    EXPECT_EQ(values[6].text(), "MOXVAN");
    EXPECT_EQ(values[7].num(), 4);
    EXPECT_EQ(values[8].text(), "Morvan");
    EXPECT_TRUE(values[9].logical());
    EXPECT_TRUE(values[10].is_nil());
    EXPECT_TRUE(values[11].is_block());
    EXPECT_EQ(values[12].num(), GE_ENTER);
    EXPECT_EQ(READVAR(), "");
    EXPECT_TRUE(GETACTIVE().is_nil());
    EXPECT_EQ(screen::attr_at(4, 10), screen::parse_colour("B/W"));
    EXPECT_EQ(as_get(field)->POS, 0);
}

TEST_F(Read, AnErrorInValidSeesTheFieldInProgress) {
    // The 0 answers for the failed division, so the comparison in VALID holds and one Enter is
    // enough to leave the field.
    catch_errors(Value(0));
    PrivateVar v("ville", "Brest");
    AT_SAY_GET(0, 0, {}, "ville", {}, {}, Value::block([](std::span<Value>) {
                   return Value(DIVIDE(1, 0) == 0);
               }));
    read("{ENTER}");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_ZERODIV);
    EXPECT_EQ(fields_seen[0], "VILLE");
    EXPECT_EQ(READVAR(), "");
}

TEST_F(Read, FieldsThatCannotBeMadeRaiseErrors) {
    struct Bad {
        const char* what;
        Value initial;
        const char* name;
        Value picture;
        int row, col;
        GenCode gencode;
        GetError subcode;
    };
    // Six characters from column 76 would reach column 81, past the last column, 79. Rows count
    // from 0, so 25 is the first below a 25-line screen. "--" has standing characters only, which
    // leaves nothing to type into.
    const Bad cases[] = {
        {"unknown function", "abc", "v", "@K", 0, 0, EG_ARG, GET_BAD_PICTURE},
        {"picture on a date", Date{}, "v", "99/99/99", 0, 0, EG_ARG, GET_BAD_PICTURE},
        {"letters in a number", 5.0, "v", "9A9", 0, 0, EG_ARG, GET_BAD_PICTURE},
        {"picture not a text", "abc", "v", 5.0, 0, 0, EG_ARG, GET_BAD_PICTURE},
        {"no position to type", "abc", "v", "--", 0, 0, EG_ARG, GET_BAD_PICTURE},
        {"an array", Value::array(), "v", {}, 0, 0, EG_ARG, GET_BAD_PICTURE},
        {"unknown variable", "abc", "nothing", {}, 0, 0, EG_NOVAR, GET_NO_VARIABLE},
        {"past the right edge", "abcdef", "v", {}, 0, 76, EG_BOUND, GET_OFF_SCREEN},
        {"below the screen", "abc", "v", {}, 25, 0, EG_BOUND, GET_OFF_SCREEN},
        {"left of it", "abc", "v", {}, 0, -1, EG_BOUND, GET_OFF_SCREEN},
    };
    catch_errors(Value(false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so the count of one below speaks for this case alone.
        errors.clear();
        PrivateVar v("v", c.initial);
        AT_SAY_GET(c.row, c.col, {}, c.name, c.picture);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->GENCODE, c.gencode);
        EXPECT_EQ(errors[0]->SUBCODE, c.subcode);
        EXPECT_EQ(errors[0]->OPERATION, "GET");
        EXPECT_TRUE(errors[0]->CANDEFAULT);
        // After the error is answered with false, the field that could not be made must not be
        // left in the list.
        EXPECT_EQ(LEN(memvar_get("GETLIST")), 0u);
    }
}

}  // namespace
}  // namespace gesterr
