// The program-environment and memory sections: where and how the program
// runs, and the memory of the machine and of the run time.
#include <cctype>
#include <cmath>
#include <string>

#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/rt/cp437.h"
#include "platform/rt/text.h"
#include "platform/screen/screen.h"
#include "probes/drives.h"
#include "probes/machine.h"
#include "probes/memory.h"
#include "report/machine_lines.h"
#include "report/sections.h"

namespace gesterr {
namespace {

// The free-space line under a directory line.
void free_space_line(ReportFile& report, double bytes) {
    WRITE_LINE(report, "     -> Espace disque disponible: " + disk_size(bytes) + " octets");
}

// The last key as its character, when it has one, and its code, when a key
// was read: "'A' (code touche 65)", " (code touche 13)", "".
std::string last_key_text(int key) {
    std::string text;
    if (key > 31 && key < 256) text = "'" + CHR(key) + "'";
    if (key != 0) text += " (code touche " + plain_number(key) + ")";
    return text;
}

}  // namespace

void program_section(ReportFile& report, const std::string& program, const EntryState& entry) {
    write_banner(report, " Environnement du programme ");
    WRITE_LINE(report, "");
    WRITE_LINE(report, "  + Station de travail          : " + NETNAME());
    WRITE_LINE(report, "  + Rép. et nom du programme    : "_cp + program);
    const std::string current = CURDRIVE();
    // A path without a drive letter has no drive of its own to measure.
    const bool program_drive = program.size() >= 2 &&
                               std::isalpha(static_cast<unsigned char>(program[0])) && program[1] == ':';
    if (program_drive && !text_equals(LEFT(program, 2), current))
        free_space_line(report, dos::DISKSPACE(ASC(program) - 64));
    WRITE_LINE(report, "  + Répertoire courant          : "_cp + current + "\\" + dos::CURDIR());
    free_space_line(report, dos::DISKSPACE());
    WRITE_LINE(report, "  + Ecran couleur               ? " + yes_no(ISCOLOR()));
    WRITE_LINE(report, "  + Mode Vidéo                  : "_cp + plain_number(MAXROW() + 1) + " x " +
                           plain_number(MAXCOL() + 1) + " (lignes x colonnes) ");
    WRITE_LINE(report, "  + Position du curseur         : Ligne " + plain_number(entry.row) +
                           " - Colonne " + plain_number(entry.col));
    // The handle probe fills the handle table and empties it again: its last
    // successful close clears a file error left by the lines above. When it
    // got no handle at all it leaves its refused open in FERROR; a move of
    // the report by 0 bytes clears that one, so that the probe never cuts
    // the report, while an error of the report's own file stays as it was.
    const bool writing = FERROR() == 0;
    const Value handles = COUNT_HDLE();
    if (writing && FERROR() != 0) FSEEK(report.handle, 0, 1);
    WRITE_LINE(report, "  + Nombre d'handles");
    WRITE_LINE(report, "     -> libres                  : " + plain_number(handles.at(1).num() + 1));
    WRITE_LINE(report, "     -> maximum                 : " + plain_number(handles.at(2).num()));
    WRITE_LINE(report, "  + Statut imprimante");
    const double printers = BIOS_EQUIP().at(3).num();
    for (int i = 1; i <= printers; ++i) {
        const Value status = Value::reference();
        IS_PRINTER(i, status);
        WRITE_LINE(report, "     -> LPT" + plain_number(i) + std::string(20, ' ') + ": " + status.text());
    }
    WRITE_LINE(report, "  + Souris présente             ? "_cp + yes_no(IS_MOUSE()));
    WRITE_LINE(report, "  + Dernière touche pressée     : "_cp + last_key_text(entry.last_key));
    WRITE_LINE(report, "");
}

void memory_section(ReportFile& report) {
    write_banner(report, " Mémoire "_cp);
    WRITE_LINE(report, "");
    WRITE_LINE(report, "  + Mémoire conventionnelle     : "_cp + plain_number(MEM_CONV()) + " Ko");
    WRITE_LINE(report, "  + Mémoire étendue             : "_cp + plain_number(MEM_EXT()) + " Ko");
    struct Figure {
        const std::string label;
        int n;
    };
    const Figure figures[] = {
        {"  + Mémoire libre               : "_cp, 0},   {"  + Plus grand bloc             : ", 1},
        {"  + Mémoire RUN                 : "_cp, 2},   {"  + Mémoire utilisée par le tas : "_cp, 101},
        {"  + Mémoire virtuelle libre     : "_cp, 104}, {"  + Mémoire EMS non allouée     : "_cp, 105},
    };
    for (const Figure& f : figures) WRITE_LINE(report, f.label + plain_number(MEMORY(f.n)) + " Ko");
    WRITE_LINE(report, "     -> Etat mémoire EMS        : "_cp + ETAT_EMS());
    // The largest free block measured against a 64 KB segment.
    WRITE_LINE(report, "  + Fragmentation mémoire       : "_cp +
                           plain_number(std::trunc(100 * (1 - MEMORY(1) / 64))) + " %");
    WRITE_LINE(report, "");
}

}  // namespace gesterr
