// SAISIE, the data-entry example: a form over EXEMPLE. It shows the first
// record in NOM order, lets the user edit NOM, PRENOM, VILLE, NAISSANCE and
// SALAIRE, and writes the record back with REPLACE when the user ends the
// form with a change (Esc leaves it without writing anything). The VALID of VILLE looks the town up in VILLES.DBF,
// through its index VILLES.NTX, which it opens the first time the field is
// left: when the table is missing, the open error reaches the error handler
// with the form's field in progress.
#include <gesterr/handler/errorsys.h>
#include <gesterr/platform/db/workarea.h>
#include <gesterr/platform/get/get.h>
#include <gesterr/platform/rt/cp437.h>
#include <gesterr/platform/rt/frames.h>
#include <gesterr/platform/rt/memvars.h>
#include <gesterr/platform/rt/text.h>
#include <gesterr/platform/screen/keyboard.h>
#include <gesterr/platform/screen/screen.h>
#include <gesterr/platform/startup.h>

namespace gesterr {
namespace {

// The edited fields, in the order of the form.
const char* const kFields[] = {"NOM", "PRENOM", "VILLE", "NAISSANCE", "SALAIRE"};

constexpr int kMessageRow = 19;

// VALID of VILLE: true when VILLES holds the town. The towns' table is
// opened the first time; when it cannot be, the town is refused.
bool VILLE_CONNUE() {
    Frame frame("VILLE_CONNUE");
    const int form = SELECT();
    frame.here();
    if (SELECT("VILLES") == 0) {
        frame.here();
        if (!__DBUSE(true, Value(), "VILLES", Value(), Value(), false)) {
            DBSELECTAREA(form);
            AT_SAY(kMessageRow, 14, PADR("Table des villes indisponible"_cp, 50));
            return false;
        }
        frame.here();
        __DBSETIND("VILLES");
        DBSELECTAREA(form);
    }
    frame.here();
    bool found = in_area("VILLES", [] { return DBSEEK(memvar_get("VILLE")); });
    AT_SAY(kMessageRow, 14, PADR(found ? "" : "Ville inconnue", 50));
    return found;
}

// The form over the current record of EXEMPLE; true when it was saved.
bool EDITE_FICHE() {
    Frame frame("EDITE_FICHE");
    PrivateVar getlist("GETLIST", Value::array());
    PrivateVar nom("NOM", FIELDGET(FIELDPOS("NOM"))), prenom("PRENOM", FIELDGET(FIELDPOS("PRENOM"))),
        ville("VILLE", FIELDGET(FIELDPOS("VILLE"))), naissance("NAISSANCE", FIELDGET(FIELDPOS("NAISSANCE"))),
        salaire("SALAIRE", FIELDGET(FIELDPOS("SALAIRE")));
    const Value ville_valid = Value::block([](std::span<Value>) { return Value(VILLE_CONNUE()); }, "EDITE_FICHE");

    frame.here(); __CLEAR();
    frame.here(); __BOX(2, 10, 16, 69, "┌─┐│┘─└│ "_cp);
    frame.here(); AT_SAY(2, 32, " Fiche client "_cp);
    frame.here(); AT_SAY_GET(5, 14, "Nom       :", "NOM");
    frame.here(); AT_SAY_GET(7, 14, "Prénom    :"_cp, "PRENOM");
    frame.here(); AT_SAY_GET(9, 14, "Ville     :", "VILLE", Value(), Value(), ville_valid);
    frame.here(); AT_SAY_GET(11, 14, "Naissance :", "NAISSANCE");
    frame.here(); AT_SAY_GET(13, 14, "Salaire   :", "SALAIRE", "9999999.99");
    frame.here(); AT_SAY(22, 10, "Entrée : champ suivant   PgDn : enregistrer   Échap : abandon"_cp);
    frame.here();
    if (!READ() || LASTKEY() == K_ESC) return false;
    // REPLACE NOM WITH NOM, PRENOM WITH PRENOM, ...
    for (const char* name : kFields) {
        frame.here();
        FIELDPUT(FIELDPOS(name), memvar_get(name));
    }
    frame.here(); DBCOMMIT();
    return true;
}

}  // namespace

// The main procedure: EXEMPLE with its indexes, NOM controlling, on its first
// record, then the form, in the example's colours: white on blue, the field
// being edited black on white, the others bright white on blue.
void SAISIE() {
    Frame frame("SAISIE");
    frame.here(); const std::string colours = SETCOLOR("W/B,N/W,N,N,W+/B");
    frame.here(); __DBUSE(true, Value(), "EXEMPLE", Value(), Value(), false);
    frame.here(); __DBSETIND("NOM");
    frame.here(); __DBSETIND("VILLE");
    frame.here(); DBGOTOP();
    frame.here(); EDITE_FICHE();
    frame.here(); DBCLOSEALL();
    frame.here(); SETCOLOR(colours);
    frame.here(); __CLEAR();
}

}  // namespace gesterr

int main(int argc, char** argv) {
    return gesterr::run_program(argc, argv,
                                {{"ERRORSYS", gesterr::ERRORSYS}, {"SAISIE", gesterr::SAISIE}}, "SAISIE");
}
