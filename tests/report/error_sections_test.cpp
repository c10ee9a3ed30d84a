/*
 * Checks three sections of the error report: the error object, the proposed actions and the call
 * stack with the active input field. A test fills an ErrorObject, pushes call frames or sets the
 * active input, calls the section function on the report and compares the lines read back from the
 * file. Sections called in turn are added to the same file, so two calls give two blocks in one
 * comparison. The frames and the active input are not passed to the call stack section, which
 * finds them in state shared with the run time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/cp437.h"
#include "platform/rt/frames.h"
#include "platform/rt/memvars.h"
#include "platform/rt/text.h"
#include "report/sections.h"
#include "tests/report/report_fixture.h"

namespace gesterr {
namespace {

using Lines = std::vector<std::string>;

// Code n is looked up at index n - 1 in both tables: DOS code 2 gives the second text, general
// code 21 the entry at index 20.
class ErrorSections : public test::ReportFileTest {
protected:
    // Short tables of the handler's kind: DOS code 2 and general code 21
    // have texts, codes past the ends none.
    const TextTable dos_texts = {"Numéro de fonction incorrect"_cp, "Fichier introuvable"};
    TextTable generic_texts = TextTable(21, "autre");
    void SetUp() override {
        ReportFileTest::SetUp();
        // The last entry differs from the "autre" filler, so a lookup that is off by one shows up
        // as the wrong text.
        generic_texts[20] = "Erreur d'ouverture";
        SET(_SET_DATEFORMAT, "dd/mm/yyyy");
    }
};

// The count must not be negative: the cast would turn it into a huge size and the string could not
// be built.
std::string dashes(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

TEST_F(ErrorSections, AnOpenErrorWithEveryField) {
    ErrorObject e;
    e.SEVERITY = 2;
    e.GENCODE = 21;
    e.DESCRIPTIO = "Open error";
    e.SUBCODE = 1001;
    e.SUBSYSTEM = "DBFNTX";
    e.FILENAME = "C:\\DATA\\EXEMPLE.DBF";
    e.OPERATION = "USE";
    // One argument of each kind gives one line each, in array order. A NIL among the arguments
    // gets the long wording, "NIL ou non valable pour l'opérateur", unlike a NIL slot of an input
    // field.
    e.PARAMS = Value::array({Value(), "EXEMPLE", make_date(1991, 3, 21)});
    e.OSCODE = 2;
    error_section(report, e, dos_texts, generic_texts);
    // The general description joins two sources, the text for code 21 and then the error's own
    // description in brackets. The subsystem keeps its own code, 1001, and its name serves as
    // description.
    EXPECT_EQ(lines(), (Lines{
        dashes(29) + " Objet de l'erreur " + dashes(29),
        "",
        "  + Sévérité                    : 2 (0 à 3)"_cp,
        "  + Erreur interne de Morvane",
        "      -> Code d'erreur          : 21",
        "      -> Description            : Erreur d'ouverture (Open error)",
        "  + Sous-système de l'erreur"_cp,
        "      -> Code d'erreur          : 1001",
        "      -> Description            : DBFNTX",
        "  + Nom du fichier incriminé    : C:\\DATA\\EXEMPLE.DBF"_cp,
        "  + Opération fautive           : USE"_cp,
        "  + Erreur d'arguments          ? Oui",
        "      -> Argument de type       : NIL ou non valable pour l'opérateur"_cp,
        "      -> Argument de type       : Car. (7) 'EXEMPLE'",
        "      -> Argument de type       : Date (21/03/1991)",
        "  + Erreur du DOS",
        "      -> Classe de l'erreur     : ERROR",
        "      -> Code d'erreur          : 2",
        "      -> Description            : Fichier introuvable",
        "",
    }));
}

// Empty values keep their whole labels; the generic text only goes with a
// description; codes past the tables give empty texts.
TEST_F(ErrorSections, EmptyFieldsAndCodesWithoutText) {
    struct Case {
        const char* what;
        double gencode, oscode, subcode;
        const char* description;
        Value params;
        Lines expected;  // lines 6, 8, 9 and 12 on, of the section
    };
    // The first case has a known general code but no description, so the line stays empty, and
    // codes of 0 print as nothing. The second goes past both tables, 41 against 21 entries and 89
    // against 2: the text is empty but the brackets remain, which leaves two spaces before
    // "(Boom)". An empty argument array counts as no arguments, just like NIL.
    const Case cases[] = {
        {"no description: no generic text", 21, 0, 0, "", Value(),
         {"      -> Description            : ", "      -> Code d'erreur          : ",
          "      -> Description            : ", "  + Erreur d'arguments          ? Non", "  + Erreur du DOS",
          "      -> Classe de l'erreur     : ERROR", "      -> Code d'erreur          : ",
          "      -> Description            : ", ""}},
        {"codes past the tables, empty argument array", 41, 89, 7, "Boom", Value::array(),
         {"      -> Description            :  (Boom)", "      -> Code d'erreur          : 7",
          "      -> Description            : ", "  + Erreur d'arguments          ? Non", "  + Erreur du DOS",
          "      -> Classe de l'erreur     : ERROR", "      -> Code d'erreur          : 89",
          "      -> Description            : ", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The report file is closed and created again so that each case starts from an empty one;
        // otherwise the second case would read both sections and fail the count of 17 lines.
        ASSERT_EQ(FCLOSE(report.handle), true);
        report.handle = FCREATE("T:\\REPORT.TXT");
        ErrorObject e;
        e.GENCODE = c.gencode;
        e.OSCODE = c.oscode;
        e.SUBCODE = c.subcode;
        e.DESCRIPTIO = c.description;
        e.PARAMS = c.params;
        error_section(report, e, dos_texts, generic_texts);
        const Lines got = lines();
        // An ASSERT, because the fixed indexes and the iterator below need all 17 lines to be
        // there.
        ASSERT_EQ(got.size(), 17u);
        // Indexes 5, 7 and 8 are the general description and the subsystem's code and description;
        // from 11 on come arguments, DOS error and the closing blank line. That makes 3 + 6 = 9
        // lines, the length of the expected lists.
        Lines picked = {got[5], got[7], got[8]};
        picked.insert(picked.end(), got.begin() + 11, got.end());
        EXPECT_EQ(picked, c.expected);
        // The label keeps its trailing space even when nothing follows it.
        EXPECT_EQ(got[9], "  + Nom du fichier incriminé    : "_cp);
        EXPECT_EQ(got[10], "  + Opération fautive           : "_cp);
    }
}

TEST_F(ErrorSections, ActionsWithAndWithoutRetry) {
    ErrorObject e;
    e.CANDEFAULT = true;
    e.CANRETRY = true;
    e.TRIES = 3;
    actions_section(report, e);
    // TRIES stays at 3 from the first call, yet the second block has no line for the number of
    // attempts: that line depends on CANRETRY, not on the count.
    e.CANDEFAULT = false;
    e.CANRETRY = false;
    e.CANSUBSTIT = true;
    actions_section(report, e);
    const std::string banner = dashes(29) + " Actions proposées "_cp + dashes(29);
    EXPECT_EQ(lines(), (Lines{
        banner, "",
        "  + Action par défaut           ? Oui"_cp,
        "  + Réessai Possible            ? Oui"_cp,
        "      -> Nbre de tentatives     : 3",
        "  + Substitution possible       ? Non",
        "",
        banner, "",
        "  + Action par défaut           ? Non"_cp,
        "  + Réessai Possible            ? Non"_cp,
        "  + Substitution possible       ? Oui",
        "",
    }));
}

// The handler (depth 0) and its error block (depth 1) are left out; names
// are trimmed; no input in progress gives the variable label alone.
TEST_F(ErrorSections, CallStackFromTheFailingRoutineOut) {
    Frame main("MAIN", 12);
    Frame failing("  CALCUL ", 30);
    Frame block("(b)ERRORSYS", 5);
    Frame handler("DEF_ERROR", 77);
    call_stack_section(report);
    EXPECT_EQ(lines(), (Lines{
        dashes(23) + " Pile des fonctions appelantes " + dashes(23), "",
        "  + Appelé depuis               : CALCUL (ligne 30)"_cp,
        "  + Appelé depuis               : MAIN (ligne 12)"_cp,
        "",
        "  + Nom de la variable courante : ",
        "",
    }));
}

// An input field object of the test's own, of eleven values, as the read
// loop names it: positions 2 to 11, with the flag that shows a NIL slot as
// "NIL" alone; then, the read done, the variable label alone.
TEST_F(ErrorSections, TheActiveInputFieldFromItsSecondValue) {
    // Six values written out, then 70 to 110 for positions 7 to 11. The first, "hidden", must not
    // appear in the report, as the listing starts at position 2.
    Array values = {"hidden", 5, Value(), "NOM", make_date(2005, 1, 2), true};
    for (int i = 7; i <= 11; ++i) values.emplace_back(i * 10);
    const Value get(ObjectRef(std::make_shared<DataObject>("GET", values)));
    // The name and the object are kept outside the report until they are replaced. The later call
    // with an empty name and NIL stands for the end of the read.
    set_active_input("NOM", get);
    call_stack_section(report);
    set_active_input("", Value());
    call_stack_section(report);
    const std::string banner = dashes(23) + " Pile des fonctions appelantes " + dashes(23);
    // No frame was pushed here, so the stack part is empty and two blank lines follow the banner.
    // Positions are padded to two characters, as in "[ 2]" and "[10]".
    EXPECT_EQ(lines(), (Lines{
        banner, "", "",
        "  + Nom de la variable courante : NOM",
        "  + Contenu de GetActive()        ",
        "      -> GetActive[ 2]          : Numérique (5)"_cp,
        "      -> GetActive[ 3]          : NIL",
        "      -> GetActive[ 4]          : Car. (3) 'NOM'",
        "      -> GetActive[ 5]          : Date (02/01/2005)",
        "      -> GetActive[ 6]          : Logique (Oui)",
        "      -> GetActive[ 7]          : Numérique (70)"_cp,
        "      -> GetActive[ 8]          : Numérique (80)"_cp,
        "      -> GetActive[ 9]          : Numérique (90)"_cp,
        "      -> GetActive[10]          : Numérique (100)"_cp,
        "      -> GetActive[11]          : Numérique (110)"_cp,
        "",
        banner, "", "",
        "  + Nom de la variable courante : ",
        "",
    }));
}

}  // namespace
}  // namespace gesterr
