/*
 * Identifies the machine and DOS from ROM bytes, the BIOS data area and interrupts. Memory reads
 * go through peek_byte or peek_text down to FT_PEEK, and interrupts through issue, which fills the
 * register array that the probe then reads. A true result from issue means only that the interrupt
 * was issued, so probes that need to know whether a service answered look at the returned
 * registers.
 */
#include "probes/machine.h"

#include "platform/pc/facts.h"
#include "platform/rt/cp437.h"
#include "probes/kit.h"
#include "probes/native.h"
#include "probes/support.h"

namespace gesterr {
namespace {
using probes::high_byte;
using probes::low_byte;
using probes::peek_text;

int peek_byte(int segment, int offset) { return static_cast<int>(FT_PEEK({segment, offset}).num()); }
int peek_byte(pc::FarAddress at) { return peek_byte(at.segment, at.offset); }
int bda_byte(int offset) { return peek_byte(pc::kBiosDataSegment, offset); }

bool issue(int n, const Value& regs) { return FT_INT86({n, regs}).logical(); }

// Whether `text` stands at segment:offset, byte for byte, case counting.
bool SEARCH_PC(const std::string& text, int segment, int offset) {
    // Exactly as many bytes as the text has are read, so whatever follows it in ROM does not
    // matter.
    return peek_text(segment, offset, static_cast<int>(text.size())) == text;
}

bool SEARCH_PC(const std::string& text, pc::FarAddress at) { return SEARCH_PC(text, at.segment, at.offset); }

}  // namespace

std::string TYPE_PC() {
    switch (peek_byte(pc::rom::kModelByte)) {
    case 0xFC:
    case 0xFF: return "PC/AT";
    case 0xFD: return "PCjr";
    case 0xFE: return "PC/XT";
    default: return "Indéterminé"_cp;
    }
}

std::string MARQUE_PC() {
    // The first match wins, so the order of these tests decides for a ROM that holds more than one
    // of the texts.
    if (SEARCH_PC("IBM", pc::rom::kIbmText)) return "IBM ou compatible PC";
    if (SEARCH_PC("COMPAQ", pc::rom::kCompaqText)) return "COMPAQ";
    if (SEARCH_PC("OLIVETTI", pc::rom::kOlivettiText)) return "OLIVETTI";
    return "Machine inconnue";
}

std::string DATE_BIOS() {
    // This depends on the wording MARQUE_PC returns: changing that text there changes which
    // machines get a date.
    if (MARQUE_PC().find("IBM") == std::string::npos) return "?";
    return peek_text(pc::rom::kBiosDate.segment, pc::rom::kBiosDate.offset, 8);
}

Value BIOS_EQUIP() {
    Value equipment = Value::array_of(5);
    Value regs = Value::array_of(10);
    if (issue(pc::vec::kEquipment, regs)) {
        // LIT_BYTE_C fills elements 1 to 4 from the equipment word; the hard disk count is not in
        // that word and comes from the BIOS data area.
        LIT_BYTE_C({regs.at(R_AX), equipment});
        equipment.store(5, bda_byte(pc::bda::kHardDisks));
    }
    return equipment;
}

Value INFOS_VIDE() {
    Value video = Value::array_of(4);
    Value regs = Value::array_of(10);
    bool ok = true;
    // Elements 2 to 4 are stored before the adapter is looked for, so that the early monochrome
    // return carries them too.
    video.store(2, bda_byte(pc::bda::kVideoMode));
    video.store(3, bda_byte(pc::bda::kActivePage));
    // Words lie low byte first: bytes 00h and 10h give 0 + 256 * 16 = 4096.
    video.store(4, bda_byte(pc::bda::kPageSize) + 256 * bda_byte(pc::bda::kPageSize + 1));
    if (bda_byte(pc::bda::kCrtcPort) + 256 * bda_byte(pc::bda::kCrtcPort + 1) == pc::kMonoCrtc) {
        video.store(1, "Monochrome");
        return video;
    }
    regs.store(R_AX, 0x1A00);
    ok = issue(pc::vec::kVideo, regs);
    // A video BIOS that knows function 1Ah confirms it by returning 1Ah in AL; otherwise the older
    // EGA query below decides.
    if (ok && low_byte(regs.at(R_AX)) == 0x1A) {
        video.store(1, "VGA");
    } else if (ok) {
        // The other registers keep what the first call returned.
        regs.store(R_AX, 0x1200);
        regs.store(R_BX, 0x0010);
        ok = issue(pc::vec::kVideo, regs);
        // BL still holding the 10h that was loaded means that no EGA BIOS answered.
        if (ok) video.store(1, low_byte(regs.at(R_BX)) == 0x10 ? "CGA" : "EGA");
    }
    if (!ok) video.store(1, "Non déterminée"_cp);
    return video;
}

bool IS_MOUSE() {
    Value regs = Value::array_of(10);
    regs.store(R_AX, 0);
    issue(pc::vec::kMouse, regs);
    // AX was loaded with 0, so an interrupt without a driver leaves 0 and reads as no mouse.
    return regs.at(R_AX).num() != 0;
}

Value STATUS_KEY() {
    Value toggles = Value::array_of(4);
    ETAT_K_C({toggles});
    return toggles;
}

std::string OS() { return "MS/PC-DOS"; }

std::string DOS_VER() {
    std::string version;
    Value regs = Value::array_of(10);
    // Function 30h returns the major number in AL and the minor in AH: 1606h becomes "6.22".
    regs.store(R_AX, 0x3000);
    if (issue(pc::vec::kDos, regs))
        version = std::to_string(low_byte(regs.at(R_AX))) + "." + std::to_string(high_byte(regs.at(R_AX)));
    return version;
}

bool IS_SHARE() {
    Value regs = Value::array_of(10);
    // AL goes in as 0 and comes back as FFh only when SHARE is installed.
    regs.store(R_AX, 0x1000);
    regs.store(R_CX, 0);
    return issue(pc::vec::kMultiplex, regs) && low_byte(regs.at(R_AX)) == 0xFF;
}

}  // namespace gesterr
