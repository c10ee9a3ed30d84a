// The body of the database section: the general table of the work areas,
// each area's fields, indexes, filter and relation, and the indicators.
#include <string>

#include "platform/db/workarea.h"
#include "platform/rt/cp437.h"
#include "platform/rt/text.h"
#include "report/sections.h"

namespace gesterr {
namespace {

// Shared by the field table and the indicator table, so that their borders, rows and footnote
// start in the same column.
const std::string kFieldIndent(12, ' ');

// The areas of the scan: from 1 up to the first one without a table.
template <typename F>
void each_area(F&& visit) {
    // The test runs again before each step, so a visitor must not open or close tables, or the
    // scan would change its length.
    for (int area = 1; !ALIAS(area).empty(); ++area) visit(area, ALIAS(area));
}

// The marker and the alias in 9 characters, as both tables start a row.
std::string alias_cells(const std::string& alias, const std::string& current) {
    // Three characters of marker and nine of alias make the 12 columns of the alias cell in both
    // tables: " * " and "CLIENTS  ", for example.
    return (alias == current ? " * " : "   ") + PADR(alias, 9);
}

std::string centred_number(double n, int width) { return PADC(plain_number(n), width); }

void general_table(ReportFile& report, const std::string& current) {
    WRITE_LINE(report, "  + Description générale des bases"_cp);
    // The record heading spans three columns: 8 + 8 + 6 plus the two bars between them make its 24
    // characters. Changing a width means changing the borders, the headings and the padding in the
    // row below together.
    WRITE_LINE(report, "     ┌────────────┬──────┬────────────┬────────────────────────┬───────┐"_cp);
    WRITE_LINE(report, "     │   Alias    │ Zone │    Date    │      Enregistrement    │Nbre de│"_cp);
    WRITE_LINE(report, "     │            │      │mise à jour │N° Cour.│ Nombre │Taille│champs │"_cp);
    WRITE_LINE(report, "     ├────────────┼──────┼────────────┼────────┼────────┼──────┼───────┤"_cp);
    const std::string bar = "│"_cp;
    each_area([&](int area, const std::string& alias) {
        // The functions in the row take no area number and answer for the selected area, so the
        // row has to be built inside in_area.
        in_area(area, [&] {
            WRITE_LINE(report, "     "_cp + bar + alias_cells(alias, current) + bar + centred_number(area, 6) +
                                   bar + PADC(DTOC(LUPDATE()), 12) + bar + centred_number(RECNO(), 8) + bar +
                                   centred_number(LASTREC(), 8) + bar + centred_number(RECSIZE(), 6) + bar +
                                   centred_number(FCOUNT(), 7) + bar);
        });
    });
    WRITE_LINE(report, "     └────────────┴──────┴────────────┴────────┴────────┴──────┴───────┘"_cp);
    WRITE_LINE(report, "     * : Alias courant");
    WRITE_LINE(report, "");
}

// Describes the selected area, so area_description calls it, like indexes, from within in_area.
void fields(ReportFile& report) {
    WRITE_LINE(report, "     -> Les champs");
    WRITE_LINE(report, kFieldIndent + "┌────────────┬────────────┬────────────┬────────────┐"_cp);
    WRITE_LINE(report, kFieldIndent + "│     Nom    │    Type    │  Longueur  │ Décimales  │"_cp);
    WRITE_LINE(report, kFieldIndent + "├────────────┼────────────┼────────────┼────────────┤"_cp);
    const std::string bar = "│"_cp;
    // Each element of the structure is itself an array: name, type, length and decimals, in that
    // order.
    const Value structure = DBSTRUCT();
    for (std::size_t i = 1; i <= LEN(structure); ++i) {
        const Value field = structure.at(i);
        const std::string type = field.at(2).text();
        // Decimals are shown for numeric fields only; other types get 12 blanks so that the
        // closing bar stays in line.
        WRITE_LINE(report, kFieldIndent + bar + PADC(field.at(1).text(), 12) + bar + PADC(type, 12) + bar +
                               centred_number(field.at(3).num(), 12) + bar +
                               (type == "N" ? centred_number(field.at(4).num(), 12) : std::string(12, ' ')) +
                               bar);
    }
    WRITE_LINE(report, kFieldIndent + "└────────────┴────────────┴────────────┴────────────┘"_cp);
}

void indexes(ReportFile& report) {
    // Order 0 is the natural record order. The section then ends after its yes/no line, and no
    // extension or key is listed.
    const int order = INDEXORD();
    WRITE_LINE(report, "     -> Index                   ? " + yes_no(order != 0));
    if (order == 0) return;
    WRITE_LINE(report, "         - Extension            : " + INDEXEXT());
    // The number of indexes is not asked for: keys are read from 1 until one comes back empty. The
    // one whose position equals the order in force is marked as active.
    for (int k = 1; !EMPTY(INDEXKEY(k)); ++k)
        WRITE_LINE(report, "         - Clef de l'index n°"_cp + PADR(plain_number(k), 3) + ": " + INDEXKEY(k) +
                               (k == order ? " (actif)" : ""));
}

void area_description(ReportFile& report, int area, const std::string& alias) {
    WRITE_LINE(report, "  + Description de l'alias '" + alias + "'");
    in_area(area, [&] {
        fields(report);
        indexes(report);
        const std::string filter = DBFILTER();
        // An empty expression means that no filter is set, and a word stands in its place so that
        // the line is never left blank.
        WRITE_LINE(report, "     -> Filtre actif            : " + (EMPTY(filter) ? "aucun" : filter));
        const std::string relation = DBRELATION();
        WRITE_LINE(report, "     -> Relation                : " + (EMPTY(relation) ? "aucune" : relation));
        // DBRSELECT gives the number of the related area, which ALIAS turns into a name. It is
        // asked only when a relation exists, and inside in_area because the relation belongs to
        // this area.
        if (!EMPTY(relation)) WRITE_LINE(report, "         - Alias en relation    : " + ALIAS(DBRSELECT()));
    });
    WRITE_LINE(report, "");
}

void indicator_table(ReportFile& report, const std::string& current) {
    WRITE_LINE(report, "  + Etat des indicateurs des bases");
    WRITE_LINE(report, kFieldIndent + "┌────────────┬───────┬───────┬───────────┬─────────┐"_cp);
    WRITE_LINE(report, kFieldIndent + "│   Alias    │ Eof() │ Bof() │ Deleted() │ Found() │"_cp);
    WRITE_LINE(report, kFieldIndent + "├────────────┼───────┼───────┼───────────┼─────────┤"_cp);
    const std::string bar = "│"_cp;
    // A second pass over the same areas, after their descriptions. The flags are read from each
    // area in turn, and the padding of 7, 7, 11 and 9 matches the borders above.
    each_area([&](int area, const std::string& alias) {
        in_area(area, [&] {
            WRITE_LINE(report, kFieldIndent + bar + alias_cells(alias, current) + bar + PADC(yes_no(DBEOF()), 7) +
                                   bar + PADC(yes_no(BOF()), 7) + bar + PADC(yes_no(DELETED()), 11) + bar +
                                   PADC(yes_no(FOUND()), 9) + bar);
        });
    });
    WRITE_LINE(report, kFieldIndent + "└────────────┴───────┴───────┴───────────┴─────────┘"_cp);
    WRITE_LINE(report, kFieldIndent + "* : Alias courant");
}

}  // namespace

// Writes the section in a fixed order: general table, one description for each area, then the
// indicators.
void LIT_BASES(ReportFile& report) {
    WRITE_LINE(report, "");
    // Area 1 is where each_area starts, so without a table there the scan would visit nothing and
    // leave tables with headings but no rows.
    if (ALIAS(1).empty()) {
        WRITE_LINE(report, "  -> Pas de base ouverte ");
        WRITE_LINE(report, "");
        return;
    }
    // Taken before in_area is first used, so that the star marks the area the program itself had
    // selected. If that area has no table the alias is empty and no row gets a star, since the
    // scan visits only areas with an alias.
    const std::string current = ALIAS();
    general_table(report, current);
    each_area([&](int area, const std::string& alias) { area_description(report, area, alias); });
    indicator_table(report, current);
    WRITE_LINE(report, "");
}

}  // namespace gesterr
