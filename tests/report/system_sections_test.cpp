
#include "platform/dos/environment.h"
#include "platform/rt/cp437.h"
#include "probes/environment.h"
#include "report/sections.h"
#include "tests/report/section_lines.h"

namespace gesterr::report::testing {
namespace {

using Lines = std::vector<std::string>;
using SystemSection = SectionLines;
// The section of an environment of one string between two others: the line
// that string gives, "" when the section is not the six lines it should be.
class EnvironmentSection : public SectionLines {
protected:
    std::string line_of(const std::string& entry) {
        start();
        dos::set_environment({"HOME=C:\\", entry, "TERM=ansi"});
        dos_environment_section(report_);
        const Lines lines = written();
        if (lines.size() != 6 || lines[2] != "  + HOME=C:\\" || lines[4] != "  + TERM=ansi") return "";
        return lines[3];
    }
};
using SettingsSection = SectionLines;
using ScreenSection = SectionLines;

std::string profile_text(const std::string& file) {
    return test::slurp(std::string(GESTERR_SOURCE_DIR) + "/data/machines/" + file);
}

// What the system section shows of one machine, down to the hard-disk count.
struct Machine {
    std::string profile;
    Lines identity;
    Lines equipment;
};

Lines banner() { return {std::string(27, '-') + " Système et équipement "_cp + std::string(27, '-'), ""}; }
Lines drive_c() {
    return {
        "     + Unité de Disque          : C:"_cp,
        "          -> Label du volume    : SYSTEME1234",
        "          -> Espace total       : 40 960 000 octets",
        "          -> Espace libre       : 20 480 000 octets",
    };
}
// Insert and Num Lock on, as the handler recorded them.
const Lines kToggles = {
    "",
    "  + Etat des touches",
    "     -> Insertion               : Oui",
    "     -> Caps Lock               : Non",
    "     -> Num Lock                : Oui",
    "     -> Scroll Lock             : Non",
    "",
};

Lines identity(const char* type, const char* bios, const char* dos, const char* share, const char* adapter) {
    return {
        "  + Type d'ordinateur           : " + std::string(type),
        "  + Marque de l'ordinateur      : IBM ou compatible PC",
        "  + Date du BIOS                : " + std::string(bios),
        "",
        "  + Système d'exploitation      : MS/PC-DOS"_cp,
        "  + Version du DOS              : " + std::string(dos),
        "  + Share installé              ? "_cp + share,
        "",
        "  + Type de carte vidéo         : "_cp + adapter,
        "  + Mode vidéo courant          : 3"_cp,
        "  + Numéro de la page active    : 0"_cp,
        "  + Taille de la page vidéo     : 4096 octets"_cp,
        "",
    };
}

TEST_F(SystemSection, EachShippedMachine) {
    const Machine machines[] = {
        {"xt.profile",
         identity("PC/XT", "11/08/82", "3.30", "Non", "CGA"),
         {"  + Co-Processeur               ? Non", "  + Nbre de port série          : 1"_cp,
          "  + Nbre de port parallèle      : 0"_cp, "  + Nbre de lecteur de disquette: 2",
          "     -> Type de Lecteur         : A: 5.25'' - 360 KO", "     -> Type de Lecteur         : B: 5.25'' - 360 KO",
          "  + Nbre de disque dur          : 1"}},
        {"at.profile",
         identity("PC/AT", "11/15/85", "3.30", "Non", "EGA"),
         {"  + Co-Processeur               ? Non", "  + Nbre de port série          : 1"_cp,
          "  + Nbre de port parallèle      : 1"_cp, "  + Nbre de lecteur de disquette: 1",
          "     -> Type de Lecteur         : A: 5.25'' - 1.2 MO", "  + Nbre de disque dur          : 1"}},
        {"486.profile",
         identity("PC/AT", "06/22/93", "6.22", "Oui", "VGA"),
         {"  + Co-Processeur               ? Oui", "  + Nbre de port série          : 2"_cp,
          "  + Nbre de port parallèle      : 2"_cp, "  + Nbre de lecteur de disquette: 2",
          "     -> Type de Lecteur         : A: 3.5'' - 1.44 MO", "     -> Type de Lecteur         : B: 5.25'' - 1.2 MO",
          "  + Nbre de disque dur          : 1"}},
    };
    for (const auto& m : machines) {
        SCOPED_TRACE(m.profile);
        start(profile_text(m.profile));
        fix_disk_figures({{3, {4, 10000, 512, 20000}}, {4, {4, 10000, 512, 20000}}});
        dos::set_volume_label('C', "SYSTEME1234");
        system_section(report_, {Value::array({true, false, true, false}), 0, 0, 0});
        EXPECT_EQ(written(), joined({banner(), m.identity, m.equipment, drive_c(), kToggles}));
    }
}

TEST_F(SystemSection, NoHardDiskNoDiskette) {
    test::TempFolder a;
    start("[dos]\ndrive.C = \"\"\ndrive.A = \"" + a.path().string() + "\"\ncurrent = A\n[cmos]\n10h = 00h\n"
          "[services]\nint11.fpu = no\nint11.serial = 0\nint11.printers = 0\n");
    fix_disk_figures({{3, {4, 10000, 512, 20000}}});
    system_section(report_, {Value::array({false, true, false, true}), 0, 0, 0});
    const Lines lines = written();
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(Lines(lines.begin() + 15, lines.end()),
              (Lines{"  + Co-Processeur               ? Non", "  + Nbre de port série          : 0"_cp,
                     "  + Nbre de port parallèle      : 0"_cp, "  + Nbre de lecteur de disquette: 0",
                     "  + Nbre de disque dur          : 0", "", "  + Etat des touches",
                     "     -> Insertion               : Non", "     -> Caps Lock               : Oui",
                     "     -> Num Lock                : Non", "     -> Scroll Lock             : Oui", ""}));
}

TEST_F(SystemSection, DisketteTypesAsTheCmosGivesThem) {
    struct Case {
        const char* byte;
        Lines lines;
    };
    const Case cases[] = {
        {"42h", {"     -> Type de Lecteur         : A: 3.5'' - 1.44 MO", "     -> Type de Lecteur         : B: 5.25'' - 1.2 MO"}},
        {"40h", {"     -> Type de Lecteur         : A: 3.5'' - 1.44 MO"}},
        {"00h", {}},
        {"60h", {"     -> Type de Lecteur         : A: Indéterminé"_cp}},
    };
    for (const auto& c : cases) {
        start(std::string("[cmos]\n10h = ") + c.byte);
        system_section(report_, {Value::array({false, false, false, false}), 0, 0, 0});
        const Lines lines = written();
        const auto count = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("  + Nbre de lecteur de disquette: ");
        });
        const auto disks = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("  + Nbre de disque dur          : ");
        });
        ASSERT_TRUE(count != lines.end() && disks != lines.end()) << c.byte;
        EXPECT_EQ(Lines(count + 1, disks), c.lines) << c.byte;
    }
}

TEST_F(EnvironmentSection, TheStringsInTheirOrder) {
    const std::string banner = std::string(28, '-') + " Environnement du DOS " + std::string(28, '-');
    struct Case {
        std::vector<std::string> environment;
        Lines lines;
    };
    const Case cases[] = {
        {{}, {banner, "", ""}},
        {{"PATH=C:\\DOS;C:\\MORVANE", "COMSPEC=C:\\COMMAND.COM", "MORVANE=//F:40 //SWAPPATH:C:\\TEMP"},
         {banner, "", "  + PATH=C:\\DOS;C:\\MORVANE", "  + COMSPEC=C:\\COMMAND.COM",
          "  + MORVANE=//F:40 //SWAPPATH:C:\\TEMP", ""}},
        {{"ZZ=1", "AA = deux = 2", "prompt=$p$g", "NOEQUALS", "=C:=C:\\"},
         {banner, "", "  + ZZ=1", "  + AA = deux = 2", "  + prompt=$p$g", "  + NOEQUALS", "  + =C:=C:\\", ""}},
    };
    for (const auto& c : cases) {
        start();
        dos::set_environment(c.environment);
        dos_environment_section(report_);
        EXPECT_EQ(written(), c.lines);
    }
}

TEST_F(EnvironmentSection, SecretValuesAreMasked) {
    struct Case {
        const char* entry;
        const char* shown;
    };
    const Case cases[] = {
        {"DB_PASSWORD=hunter2", "DB_PASSWORD=********"},
        {"passwd=x", "passwd=********"},
        {"CLIENT_SECRET=abc", "CLIENT_SECRET=********"},
        {"GITHUB_TOKEN=ghp_123", "GITHUB_TOKEN=********"},
        {"AWS_CREDENTIALS=a=b", "AWS_CREDENTIALS=********"},
        {"PRIVATE_DATA=p", "PRIVATE_DATA=********"},
        {"COOKIE=c", "COOKIE=********"},
        {"SESSIONID=s", "SESSIONID=********"},
        {"HTTP_AUTH=u", "HTTP_AUTH=********"},
        {"AUTH=u", "AUTH=********"},
        {"AUTHOR=Dupont", "AUTHOR=Dupont"},
        {"OAUTH2_URL=u", "OAUTH2_URL=u"},
        {"API_KEY=k", "API_KEY=********"},
        {"KEY_ID=k", "KEY_ID=********"},
        {"SSH_KEY=k", "SSH_KEY=********"},
        {"key=k", "key=********"},
        {"EMPTY_TOKEN=", "EMPTY_TOKEN=********"},
        {"KEYBOARD=fr", "KEYBOARD=fr"},
        {"MONKEY=m", "MONKEY=m"},
        {"KEYS=k", "KEYS=k"},
        {"PATH=C:\\TOKEN", "PATH=C:\\TOKEN"},
        {"TOKEN", "TOKEN"},
        {"DB_PASS=p", "DB_PASS=********"},
        {"PASS=p", "PASS=********"},
        {"pass_file=p", "pass_file=********"},
        {"MYSQL_PWD=p", "MYSQL_PWD=********"},
        {"PWD_HASH=p", "PWD_HASH=********"},
        {"GITHUB_PAT=ghp_1", "GITHUB_PAT=********"},
        {"PAT=p", "PAT=********"},
        {"PWD=C:\\WORK", "PWD=C:\\WORK"},
        {"OLDPWD=C:\\", "OLDPWD=C:\\"},
        {"PASSAGE=rue", "PASSAGE=rue"},
        {"COMPASS=n", "COMPASS=n"},
        {"PATH=C:\\DOS", "PATH=C:\\DOS"},
        {"PATTERN=*.DBF", "PATTERN=*.DBF"},
        {"SPWD=s", "SPWD=s"},
        {"DATABASE_URL=postgres://user:secret@host/db", "DATABASE_URL=postgres://user:********@host/db"},
        {"HTTPS_PROXY=http://user:secret@proxy:3128", "HTTPS_PROXY=http://user:********@proxy:3128"},
        {"REDIS=redis://:pw@cache:6379/0", "REDIS=redis://:********@cache:6379/0"},
        {"FTP=ftp://u:p@ss@h/f", "FTP=ftp://u:********@h/f"},
        {"MIRRORS=http://a:1@m1 https://b:2@m2/x", "MIRRORS=http://a:********@m1 https://b:********@m2/x"},
        {"HOME_URL=http://user@host/", "HOME_URL=http://user@host/"},
        {"SITE=http://user@host:8080/", "SITE=http://user@host:8080/"},
        {"SITE=http://host:8080/a:b@c", "SITE=http://host:8080/a:b@c"},
        {"SITE=http://user:@host", "SITE=http://user:@host"},
        {"SITE=mailto:user:x@host", "SITE=mailto:user:x@host"},
    };
    for (const auto& c : cases) EXPECT_EQ(line_of(c.entry), std::string("  + ") + c.shown) << c.entry;
}

// No string forges a line, nor hides the rest from a DOS-style reader:
// CR, LF, 1Ah and NUL are written as their codes; a secret's value is
// masked whatever it holds.
TEST_F(EnvironmentSection, NoStringForgesALine) {
    struct Case {
        std::string entry;
        const char* shown;
    };
    const Case cases[] = {
        {"NOTE=a\r\n" + std::string(61, '*') + " Fin du rapport *",
         "NOTE=a\\x0D\\x0A************************************************************* Fin du rapport *"},
        {"EOF=avant\x1A""apres", "EOF=avant\\x1A""apres"},
        {"LF=\n", "LF=\\x0A"},
        {"DB_PASS=x\r\ny", "DB_PASS=********"},
        {"URL=http://u:p\r\nq@h", "URL=http://u:********@h"},
    };
    for (const Case& c : cases) EXPECT_EQ(line_of(c.entry), std::string("  + ") + c.shown);
    EXPECT_EQ(GET_ENV().at(2).text(), cases[std::size(cases) - 1].entry) << "the probe gives the string whole";
}

TEST_F(SettingsSection, BannerSettingsAndEmptyLine) {
    start();
    settings_section(report_);
    const Lines lines = written();
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[0], std::string(20, '-') + " Variables d'environnement de Morvane " + std::string(20, '-'));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "  + _SET_EXACT                    : Logique (Non)");
    EXPECT_EQ(lines[38], "  + _SET_MCENTER                  : Logique (Non)");
    EXPECT_EQ(lines[39], "");
}

// Row r of the screen filled with a text of its own, padded to the width.
std::string row_text(int r, int cols) {
    std::string text = "Ligne " + std::to_string(r) + " \xC9\xCD\xBB \x82\x85";
    text.resize(static_cast<std::size_t>(cols), '.');
    return text;
}

void fill_screen(int rows, int cols) {
    for (int r = 0; r < rows; ++r) {
        const std::string text = row_text(r, cols);
        for (int c = 0; c < cols; ++c) screen::put(r, c, static_cast<std::uint8_t>(text[c]), 0x1E);
    }
}

TEST_F(ScreenSection, OneLineForEachRowOfTheScreen) {
    struct Case {
        int rows, cols;
    };
    for (const auto& c : {Case{25, 80}, Case{25, 132}, Case{50, 80}}) {
        start();
        screen::set_geometry(c.rows, c.cols, true);
        fill_screen(c.rows, c.cols);
        screen_section(report_);
        Lines expected = {std::string(31, '-') + " Ecran courant " + std::string(31, '-'), ""};
        for (int r = 0; r < c.rows; ++r) expected.push_back(row_text(r, c.cols));
        EXPECT_EQ(written(), expected) << c.rows << " x " << c.cols;
    }
}

TEST_F(ScreenSection, ACharacterOfCodeZeroIsLeftOut) {
    start();
    screen::set_geometry(3, 10, true);
    const std::string rows = "ABCDEFGHIJ" "KLMNOPQRST" "UVWXYZ0123";
    for (int i = 0; i < 30; ++i) screen::put(i / 10, i % 10, static_cast<std::uint8_t>(rows[i]), 0x07);
    screen::put(0, 4, 0, 0x07);
    screen::put(2, 9, 0, 0x70);
    screen_section(report_);
    const Lines lines = written();
    EXPECT_EQ(Lines(lines.begin() + 2, lines.end()), (Lines{"ABCDFGHIJK", "LMNOPQRSTU", "VWXYZ012"}));
}

// The screen copy is the screen's own bytes: the glyphs of codes 0Ah, 0Dh
// and 1Ah stand as they are, unlike in the values of the other lines.
TEST_F(ScreenSection, TheCellsOfEveryGlyphAsTheyAre) {
    start();
    screen::set_geometry(2, 4, true);
    const std::string rows = "\x0A\x0D" "B\x1A" "C\x0D\x1A\x0A";
    for (int i = 0; i < 8; ++i) screen::put(i / 4, i % 4, static_cast<std::uint8_t>(rows[i]), 0x07);
    screen_section(report_);
    const Lines lines = written();
    EXPECT_EQ(Lines(lines.begin() + 2, lines.end()), (Lines{rows.substr(0, 4), rows.substr(4)}));
}

TEST_F(ScreenSection, AScreenOfCodeZeroGivesNoLine) {
    start();
    screen::set_geometry(2, 4, true);
    for (int i = 0; i < 8; ++i) screen::put(i / 4, i % 4, 0, 0x07);
    screen_section(report_);
    EXPECT_EQ(written(), (Lines{std::string(31, '-') + " Ecran courant " + std::string(31, '-'), ""}));
}

}  // namespace
}  // namespace gesterr::report::testing
