/*
 * Shades two strips, one beside the box and one below it, by copying their cells, replacing the
 * attribute bytes and writing them back.
 */
#include "ui/shadow.h"

#include <cstdint>
#include <string>

#include "platform/screen/screen.h"
#include "ui/coordinate.h"

namespace gesterr {
namespace {

// The copy holds a character then its attribute for every cell.
void give_attribute(int top, int left, int bottom, int right, std::uint8_t attribute) {
    std::string cells = SAVESCREEN(top, left, bottom, right);
    for (std::size_t i = 1; i < cells.size(); i += 2) cells[i] = static_cast<char>(attribute);
    RESTSCREEN(top, left, bottom, right, cells);
}

}  // namespace

void SHADOW(const Value& top, const Value& left, const Value& bottom, const Value& right,
            const Value& attribute) {
    const int t = coordinate(top), l = coordinate(left), b = coordinate(bottom), r = coordinate(right);
    const auto a = static_cast<std::uint8_t>(attribute.is_number() ? coordinate(attribute) & 0xFF : 8);
    // For a box (5,10)-(9,30) the call is (6,12,10,32): rows 6 to 9 in columns 31 and 32, then row
    // 10 from 12 to 32.
    give_attribute(t, r - 1, b - 1, r, a);
    give_attribute(b, l, b, r, a);
}

}  // namespace gesterr
