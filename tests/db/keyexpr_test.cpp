/*
 * Compiles index key expressions against a fixed one-record table and checks the bytes they
 * produce. Compilation asks lookup() for a field's description, and evaluation then passes the id
 * found there to read() for the value, so the two callbacks meet only through the ids in
 * clients(). The later tests check the refusal codes, then call the key encoders directly for byte
 * order and for short search keys.
 */
#include "platform/db/internal/keyexpr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <span>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/text.h"

namespace gesterr::db {
namespace {

// A table CLIENTS with one record.
struct Field {
    // Id, type, length and decimals, in that order; ids must stay unique because read() returns
    // the first match.
    KeyField info;
    Value value;
};
// Built on first use and returned by reference; std::less<> lets lookup() search with a
// string_view without making a string.
const std::map<std::string, Field, std::less<>>& clients() {
    static const std::map<std::string, Field, std::less<>> fields = {
        {"NOM", {{0, 'C', 10, 0}, Value("Dupont    ")}},
        {"VILLE", {{1, 'C', 8, 0}, Value("Brest   ")}},
        {"AGE", {{2, 'N', 3, 0}, Value(42)}},
        {"SOLDE", {{3, 'N', 8, 2}, Value(-7.5)}},
        {"NAISS", {{4, 'D', 8, 0}, Value(make_date(1961, 3, 21))}},
        {"ACTIF", {{5, 'L', 1, 0}, Value(true)}},
        {"NOTES", {{6, 'M', 10, 0}, Value(Memo{"x"})}},
    };
    return fields;
}

// Matching is exact, so "clients->nom" compiles only if the names arrive in upper case, and
// FIELD-> only if its alias arrives empty.
std::optional<KeyField> lookup(std::string_view alias, std::string_view name) {
    if (!alias.empty() && alias != "CLIENTS") return std::nullopt;
    auto it = clients().find(name);
    if (it == clients().end()) return std::nullopt;
    return it->second.info;
}

Value read(int id) {
    for (const auto& [name, f] : clients())
        if (f.info.id == id) return f.value;
    return {};
}

// Width is fixed by the expression, not by the record: TRIM(VILLE)+NOM keeps 8 + 10 = 18, so the
// 11 characters of "BrestDupont" gain seven blanks.
TEST(KeyExpr, CompilesAndEvaluatesKeys) {
    struct Case {
        const char* text;
        char kind;
        int width;
        int decimals;
        std::string key;
    } cases[] = {
        {"NOM", 'C', 10, 0, "Dupont    "},
        {"FIELD->NOM", 'C', 10, 0, "Dupont    "},
        {"clients->nom", 'C', 10, 0, "Dupont    "},
        {"UPPER(NOM)", 'C', 10, 0, "DUPONT    "},
        {"VILLE+NOM", 'C', 18, 0, "Brest   Dupont    "},
        {"UPPER( VILLE ) + UPPER(NOM)", 'C', 18, 0, "BREST   DUPONT    "},
        {"TRIM(VILLE)+NOM", 'C', 18, 0, "BrestDupont       "},
        {"LEFT(NOM,3)", 'C', 3, 0, "Dup"},
        {"RIGHT(VILLE,3)", 'C', 3, 0, "   "},
        {"SUBSTR(NOM,2,3)", 'C', 3, 0, "upo"},
        {"SUBSTR(NOM,4)", 'C', 7, 0, "ont    "},
        {"STR(AGE,3)", 'C', 3, 0, " 42"},
        {"STR(AGE)", 'C', 3, 0, " 42"},
        {"STR(SOLDE,8,2)", 'C', 8, 0, "   -7.50"},
        {"STRZERO(AGE,5)", 'C', 5, 0, "00042"},
        {"DTOS(NAISS)", 'C', 8, 0, "19610321"},
        {"DTOS(NAISS)+NOM", 'C', 18, 0, "19610321Dupont    "},
        {"STR(YEAR(NAISS),4)+STR(MONTH(NAISS),2)", 'C', 6, 0, "1961 3"},
        {"PADL(ALLTRIM(NOM),8)", 'C', 8, 0, "  Dupont"},
        {"'A'+\"B\"", 'C', 2, 0, "AB"},
        {"AGE", 'N', 3, 0, " 42"},
        {"SOLDE", 'N', 8, 2, numeric_key(-7.5, 8, 2)},
        {"NAISS", 'D', 8, 0, "19610321"},
        {"NAISS+1", 'D', 8, 0, "19610322"},
        {"ACTIF", 'L', 1, 0, "T"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Kind, width and decimals are checked before any value is read, so they rest on the field
        // descriptions alone.
        KeyExpr e = KeyExpr::compile(c.text, lookup);
        EXPECT_EQ(e.text(), c.text);
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.width(), c.width);
        EXPECT_EQ(e.decimals(), c.decimals);
        EXPECT_EQ(e.key(read), c.key);
    }
}

// FERASE gets the same code as the unknown MYFUNC: a function outside the supported set is refused
// at compile time, before anything runs.
TEST(KeyExpr, RefusesWhatItCannotCompute) {
    struct Case {
        const char* text;
        int gencode;
    } cases[] = {
        {"", EG_SYNTAX},
        {"NOM+", EG_SYNTAX},
        {"UPPER(NOM", EG_SYNTAX},
        {"NOM NOM", EG_SYNTAX},
        {"LEFT(NOM)", EG_SYNTAX},
        {"'open", EG_SYNTAX},
        {"NOM;QUIT", EG_SYNTAX},
        {"PRENOM", EG_NOVAR},
        {"OTHER->NOM", EG_NOVAR},
        {"FERASE('x')", EG_NOFUNC},
        {"MYFUNC(NOM)", EG_NOFUNC},
        {"NOM+AGE", EG_DATATYPE},
        {"UPPER(AGE)", EG_DATATYPE},
        {"DTOS(NOM)", EG_DATATYPE},
        {"NOTES", EG_DATATYPE},
    };
    // Nesting and length are limited separately: 100000 parentheses, then 100001 terms, must each
    // end in an error rather than exhaust the stack. Both strings must outlive `limits`, which
    // keeps only their pointers.
    std::string deep = std::string(100000, '(') + "NOM" + std::string(100000, ')');
    std::string long_sum = "NOM";
    for (int i = 0; i < 100000; ++i) long_sum += "+NOM";
    const Case limits[] = {{deep.c_str(), EG_COMPLEXITY}, {long_sum.c_str(), EG_COMPLEXITY}};
    for (const auto& list : {std::span<const Case>(cases), std::span<const Case>(limits)})
    for (const auto& c : list) {
        // Cut to 40 characters so that a failure on the huge texts stays readable.
        SCOPED_TRACE(std::string(c.text).substr(0, 40));
        try {
            KeyExpr::compile(c.text, lookup);
            ADD_FAILURE() << "compiled";
        } catch (const ExprError& e) {
            EXPECT_EQ(e.gencode, c.gencode) << e.reason;
            EXPECT_FALSE(e.reason.empty());
        }
    }
}

TEST(NumericKey, ByteOrderIsNumericOrder) {
    const double values[] = {-999.99, -100, -99.5, -10, -7.5, -7.49, -1, -0.5, -0.01,
                             0, 0.01, 0.5, 1, 7.5, 10, 99.5, 100, 999.99};
    std::vector<std::string> keys;
    for (double v : values) keys.push_back(numeric_key(v, 7, 2));
    for (const auto& k : keys) EXPECT_EQ(k.size(), 7u) << k;
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // is_sorted accepts equal neighbours, so this adds that distinct values get distinct keys.
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    // After the 1Fh byte, which sorts below a blank, each digit is taken from 9: 007.50 gives
    // 992.49, so larger magnitudes sort lower. The literal is split because \x would swallow the
    // following digits.
    EXPECT_EQ(numeric_key(-7.5, 7, 2), "\x1F" "992.49");
    EXPECT_EQ(numeric_key(42, 5, 0), "   42");
    // Rounds to zero at two decimals, and must then carry no negative mark.
    EXPECT_EQ(numeric_key(-0.001, 7, 2), "   0.00");
}

TEST(KeyBytes, SearchKeysStayShort) {
    // With false, a short text stays unpadded and can match as a prefix; by default it is filled
    // to the width. Longer text is cut to 10 either way.
    EXPECT_EQ(key_bytes(Value("DUP"), 'C', 10, 0, false), "DUP");
    EXPECT_EQ(key_bytes(Value("DUP"), 'C', 10, 0), "DUP       ");
    EXPECT_EQ(key_bytes(Value("DUPONTELLEMENT"), 'C', 10, 0, false), "DUPONTELLE");
    EXPECT_EQ(key_bytes(Value(-7.5), 'N', 8, 2, false), numeric_key(-7.5, 8, 2));
    EXPECT_EQ(key_bytes(Value(make_date(2024, 5, 17)), 'D', 8, 0, false), "20240517");
}

}  // namespace
}  // namespace gesterr::db
