// The last four sections: the machine and its equipment with the keyboard
// toggles, the DOS environment, the run time's settings, and a text copy of
// the screen.
#include <string>
#include <string_view>

#include "platform/dos/environment.h"
#include "platform/rt/cp437.h"
#include "platform/rt/text.h"
#include "platform/screen/screen.h"
#include "probes/drives.h"
#include "probes/environment.h"
#include "probes/machine.h"
#include "report/machine_lines.h"
#include "report/sections.h"

namespace gesterr {
namespace {

// True when `part` stands in `upper` as a part of its own, with neither a
// letter nor a digit on either side.
bool separate_part(std::string_view upper, std::string_view part) {
    const auto letter_or_digit = [&](std::size_t i) {
        return i < upper.size() && ((upper[i] >= 'A' && upper[i] <= 'Z') || (upper[i] >= '0' && upper[i] <= '9'));
    };
    for (std::size_t at = upper.find(part); at != std::string_view::npos; at = upper.find(part, at + 1))
        if ((at == 0 || !letter_or_digit(at - 1)) && !letter_or_digit(at + part.size())) return true;
    return false;
}

// True when a variable's name tells that its value is a secret: it holds
// one of the words below, or KEY, AUTH, PASS, PWD or PAT as a part of its
// own (API_KEY, KEY_ID, HTTP_AUTH, DB_PASS, MYSQL_PWD, GITHUB_PAT, but not
// KEYBOARD, AUTHOR, PASSAGE or PATH), in any letter case. PWD is the
// shell's present folder, not a password (its former one, OLDPWD, holds
// PWD inside a word).
bool secret_name(std::string_view name) {
    if (name == "PWD") return false;
    const std::string upper = UPPER(name);
    for (std::string_view word : {"PASSWORD", "PASSWD", "SECRET", "TOKEN", "CREDENTIAL", "PRIVATE",
                                  "COOKIE", "SESSION"})
        if (upper.find(word) != std::string::npos) return true;
    for (std::string_view part : {"KEY", "AUTH", "PASS", "PWD", "PAT"})
        if (separate_part(upper, part)) return true;
    return false;
}

// The value with the password of every "scheme://user:password@host" in it
// replaced by asterisks: the password runs from the first ":" after "://"
// to the last "@" before the host's end (a "/", "?", "#" or blank).
std::string without_url_passwords(std::string value) {
    for (std::size_t at = value.find("://"); at != std::string::npos; at = value.find("://", at + 3)) {
        const std::size_t start = at + 3;
        const std::string_view host =
            std::string_view(value).substr(start, value.find_first_of("/?# \t", start) - start);
        const std::size_t at_sign = host.rfind('@'), colon = host.find(':');
        if (at_sign != std::string_view::npos && colon != std::string_view::npos && colon + 1 < at_sign)
            value.replace(start + colon + 1, at_sign - colon - 1, "********");
    }
    return value;
}

// An environment string as the report shows it: NAME=value, the value of a
// secret replaced by asterisks, and the passwords of the addresses in any
// other value.
std::string shown_variable(const std::string& entry) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) return entry;
    if (secret_name(std::string_view(entry).substr(0, equals))) return entry.substr(0, equals + 1) + "********";
    return entry.substr(0, equals + 1) + without_url_passwords(entry.substr(equals + 1));
}

}  // namespace

void system_section(ReportFile& report, const EntryState& entry) {
    write_banner(report, " Système et équipement "_cp);
    WRITE_LINE(report, "");
    WRITE_LINE(report, "  + Type d'ordinateur           : " + TYPE_PC());
    WRITE_LINE(report, "  + Marque de l'ordinateur      : " + MARQUE_PC());
    WRITE_LINE(report, "  + Date du BIOS                : " + DATE_BIOS());
    WRITE_LINE(report, "");
    WRITE_LINE(report, "  + Système d'exploitation      : "_cp + OS());
    WRITE_LINE(report, "  + Version du DOS              : " + DOS_VER());
    WRITE_LINE(report, "  + Share installé              ? "_cp + yes_no(IS_SHARE()));
    WRITE_LINE(report, "");
    const Value video = INFOS_VIDE();
    WRITE_LINE(report, "  + Type de carte vidéo         : "_cp + video.at(1).text());
    WRITE_LINE(report, "  + Mode vidéo courant          : "_cp + plain_number(video.at(2).num()));
    WRITE_LINE(report, "  + Numéro de la page active    : "_cp + plain_number(video.at(3).num()));
    WRITE_LINE(report, "  + Taille de la page vidéo     : "_cp + plain_number(video.at(4).num()) + " octets");
    WRITE_LINE(report, "");
    const Value equipment = BIOS_EQUIP();
    WRITE_LINE(report, "  + Co-Processeur               ? " + yes_no(equipment.at(4).num() == 1));
    WRITE_LINE(report, "  + Nbre de port série          : "_cp + plain_number(equipment.at(2).num()));
    WRITE_LINE(report, "  + Nbre de port parallèle      : "_cp + plain_number(equipment.at(3).num()));
    WRITE_LINE(report, "  + Nbre de lecteur de disquette: " + plain_number(equipment.at(1).num()));
    const Value diskettes = INFO_LECTE();
    for (std::size_t i = 1; i <= LEN(diskettes); ++i)
        WRITE_LINE(report, "     -> Type de Lecteur         : " + diskettes.at(i).text());
    const double hard_disks = equipment.at(5).num();
    WRITE_LINE(report, "  + Nbre de disque dur          : " + plain_number(hard_disks));
    if (hard_disks > 0)
        for (const std::string& line : DRIVES(hard_disks)) WRITE_LINE(report, line);
    WRITE_LINE(report, "");
    WRITE_LINE(report, "  + Etat des touches");
    const char* const toggles[] = {"     -> Insertion               : ", "     -> Caps Lock               : ",
                                   "     -> Num Lock                : ", "     -> Scroll Lock             : "};
    for (std::size_t i = 1; i <= 4; ++i)
        WRITE_LINE(report, toggles[i - 1] + yes_no(entry.toggles.at(i).logical()));
    WRITE_LINE(report, "");
}

void dos_environment_section(ReportFile& report) {
    write_banner(report, " Environnement du DOS ");
    WRITE_LINE(report, "");
    const Value strings = GET_ENV();
    for (std::size_t i = 1; i <= LEN(strings); ++i) WRITE_LINE(report, "  + " + shown_variable(strings.at(i).text()));
    WRITE_LINE(report, "");
}

void settings_section(ReportFile& report) {
    write_banner(report, " Variables d'environnement de Morvane ");
    WRITE_LINE(report, "");
    SET_ENV(report);
    WRITE_LINE(report, "");
}

void screen_section(ReportFile& report) {
    write_banner(report, " Ecran courant ");
    WRITE_LINE(report, "");
    // Characters only, without the attribute bytes and without code 0.
    const std::string cells = SAVESCREEN(0, 0, MAXROW(), MAXCOL());
    std::string copy;
    for (std::size_t i = 0; i < cells.size(); i += 2)
        if (cells[i] != '\0') copy += cells[i];
    const std::size_t width = static_cast<std::size_t>(MAXCOL() + 1);
    for (std::size_t start = 0; start < copy.size(); start += width) write_cells(report, copy.substr(start, width));
}

}  // namespace gesterr
