// The first three sections of the report: the error object, the actions it
// allowed, and where the program stood (call stack and input field).
#include <string>

#include "platform/rt/arrays.h"
#include "platform/rt/cp437.h"
#include "platform/rt/frames.h"
#include "platform/rt/memvars.h"
#include "platform/rt/text.h"
#include "report/format_var.h"
#include "report/sections.h"

namespace gesterr {
namespace {

// The input-field lines of the call stack: the variable's name, then, when
// `active` is an object, its instance values from the second on.
void input_field_lines(ReportFile& report, const std::string& variable, const Value& active) {
    WRITE_LINE(report, "  + Nom de la variable courante : " + variable);
    if (!active.is_object()) return;
    WRITE_LINE(report, "  + Contenu de GetActive()        ");
    const Array values = active.object()->instance_values();
    for (std::size_t i = 2; i <= values.size(); ++i)
        WRITE_LINE(report, "      -> GetActive[" + STR(static_cast<double>(i), 2) + "]          : " +
                               FORMAT_VAR(values[i - 1], true));
}

}  // namespace

void error_section(ReportFile& report, const ErrorObject& e, const TextTable& dos_texts,
                   const TextTable& generic_texts) {
    write_banner(report, " Objet de l'erreur ");
    WRITE_LINE(report, "");
    WRITE_LINE(report, "  + Sévérité                    : "_cp + plain_number(e.SEVERITY) + " (0 à 3)"_cp);
    WRITE_LINE(report, "  + Erreur interne de Morvane");
    WRITE_LINE(report, "      -> Code d'erreur          : " + plain_number(e.GENCODE));
    // The generic text goes only with the run time's own description.
    WRITE_LINE(report, "      -> Description            : " +
                           (EMPTY(e.DESCRIPTIO)
                                ? std::string()
                                : table_text(generic_texts, e.GENCODE) + " (" + e.DESCRIPTIO + ")"));
    WRITE_LINE(report, "  + Sous-système de l'erreur"_cp);
    WRITE_LINE(report, "      -> Code d'erreur          : " +
                           (e.SUBCODE != 0 ? plain_number(e.SUBCODE) : std::string()));
    WRITE_LINE(report, "      -> Description            : " +
                           (EMPTY(e.SUBSYSTEM) ? std::string() : e.SUBSYSTEM));
    WRITE_LINE(report, "  + Nom du fichier incriminé    : "_cp +
                           (EMPTY(e.FILENAME) ? std::string() : e.FILENAME));
    WRITE_LINE(report, "  + Opération fautive           : "_cp +
                           (EMPTY(e.OPERATION) ? std::string() : e.OPERATION));
    const bool arguments = !EMPTY(e.PARAMS);
    WRITE_LINE(report, "  + Erreur d'arguments          ? " + yes_no(arguments));
    if (arguments)
        AEVAL(e.PARAMS, Value::block([&report](std::span<Value> a) {
                  WRITE_LINE(report, "      -> Argument de type       : " + FORMAT_VAR(a[0], false));
                  return Value();
              }));
    WRITE_LINE(report, "  + Erreur du DOS");
    WRITE_LINE(report, "      -> Classe de l'erreur     : " + e.class_name());
    WRITE_LINE(report, "      -> Code d'erreur          : " +
                           (e.OSCODE != 0 ? plain_number(e.OSCODE) : std::string()));
    WRITE_LINE(report, "      -> Description            : " +
                           (e.OSCODE != 0 ? table_text(dos_texts, e.OSCODE) : std::string()));
    WRITE_LINE(report, "");
}

void actions_section(ReportFile& report, const ErrorObject& e) {
    write_banner(report, " Actions proposées "_cp);
    WRITE_LINE(report, "");
    WRITE_LINE(report, "  + Action par défaut           ? "_cp + yes_no(e.CANDEFAULT));
    WRITE_LINE(report, "  + Réessai Possible            ? "_cp + yes_no(e.CANRETRY));
    if (e.CANRETRY) WRITE_LINE(report, "      -> Nbre de tentatives     : " + plain_number(e.TRIES));
    WRITE_LINE(report, "  + Substitution possible       ? " + yes_no(e.CANSUBSTIT));
    WRITE_LINE(report, "");
}

void call_stack_section(ReportFile& report) {
    write_banner(report, " Pile des fonctions appelantes ");
    WRITE_LINE(report, "");
    // Depth 0 is the handler and 1 its error block: the first line names the
    // routine in which the error arose.
    for (int depth = 2; !PROCNAME(depth).empty(); ++depth)
        WRITE_LINE(report, "  + Appelé depuis               : "_cp + ALLTRIM(PROCNAME(depth)) + " (ligne " +
                               plain_number(PROCLINE(depth)) + ")");
    WRITE_LINE(report, "");
    input_field_lines(report, READVAR(), GETACTIVE());
    WRITE_LINE(report, "");
}

}  // namespace gesterr
