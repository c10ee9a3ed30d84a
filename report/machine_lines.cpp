#include "report/machine_lines.h"

#include "platform/dos/files.h"
#include "platform/rt/cp437.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "probes/drives.h"
#include "probes/memory.h"
#include "report/format_var.h"

namespace gesterr {

std::string ETAT_EMS() {
    switch (static_cast<int>(EMS())) {
        case -1: return "Erreur d'exécution du test..."_cp;
        case 0: return "Gestionnaire non activé"_cp;
        case 1: return "Gestionnaire Activé"_cp;
        case 2: return "Mémoire indisponible (mode NOVCPI)"_cp;
        case 3: return "Mémoire indisponible (mode NOEMS)"_cp;
        default: return "";
    }
}

std::string disk_size(double bytes) { return LTRIM(TRANSFORM(bytes, "999 999 999")); }

std::vector<std::string> DRIVES(double hard_disks) {
    std::vector<std::string> lines;
    for (int d = 3; d <= hard_disks + 2; ++d) {
        const Value space = INFO_DRIVE(d);
        if (space.at(1).num() == 0) continue;
        const std::string letter = CHR(64 + d);
        lines.push_back("     + Unité de Disque          : "_cp + letter + ":");
        const Value label = DIRECTORY(letter + ":\\*.*", "V");
        lines.push_back("          -> Label du volume    : " +
                        (label.is_nil() ? std::string("Aucun") : STRTRAN(label.at(1).at(1).text(), ".")));
        lines.push_back("          -> Espace total       : " + disk_size(space.at(1).num()) + " octets");
        lines.push_back("          -> Espace libre       : " + disk_size(space.at(2).num()) + " octets");
    }
    return lines;
}

void SET_ENV(ReportFile& report) {
    for (int i = 1; i <= _SET_COUNT; ++i) {
        const std::string value = FORMAT_VAR(SET(i), true);
        WRITE_LINE(report, "  + " + PADR("_SET_" + set_name(i), 30) + ": " + value);
    }
}

}  // namespace gesterr
