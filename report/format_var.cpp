#include "report/format_var.h"

#include "platform/rt/cp437.h"
#include "platform/rt/text.h"
#include "report/write_line.h"

namespace gesterr {
namespace {

// The whole text when it has at most `room` characters, else its first
// room - 3 and "...".
std::string shortened(const std::string& text, std::size_t room) {
    if (text.size() <= room) return text;
    return SUBSTR(text, 1, static_cast<int>(room) - 3) + "...";
}

}  // namespace

std::string FORMAT_VAR(const Value& value, bool inspected) {
    switch (VALTYPE(value)) {
        case 'A': return "Tableau de " + plain_number(LEN(value)) + " éléments"_cp;
        case 'B': return "Code block";
        case 'C':
            return "Car. (" + plain_number(LEN(value)) + ") '" + shortened(value.text(), 30) + "'";
        case 'D': return "Date (" + DTOC(value.date()) + ")";
        case 'L': return "Logique (" + yes_no(value.logical()) + ")";
        case 'M':
            return "Memo de " + plain_number(LEN(value)) + " car. (" + shortened(value.text(), 26) + ")";
        case 'N': return "Numérique ("_cp + plain_number(value.num()) + ")";
        case 'O': return "Objet";
        default: return inspected ? "NIL" : "NIL ou non valable pour l'opérateur"_cp;
    }
}

}  // namespace gesterr
