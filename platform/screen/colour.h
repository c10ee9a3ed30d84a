// Colour specifications ("W+/R", "BG+*/R", "N") turned into PC text-mode
// attributes: blink bit 7, background bits 4-6, bright bit 3, foreground 0-2.
// Letters N B G R W combine ("BG" cyan, "GR" brown) in either case; "+" on
// the foreground sets the bright bit; "*" on either side, or "+" on the
// background (the bright background that shares bit 7), sets bit 7. Blanks
// are ignored; an unknown letter is ignored too.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gesterr::screen {

// One specification "fg/bg"; a foreground alone has a black background, an
// empty one is black on black.
std::uint8_t parse_colour(std::string_view spec);

// A list "std,enhanced,border,background,unselected" split at ","; always
// at least one element (an empty text gives one empty specification).
std::vector<std::string> split_colours(std::string_view list);

}  // namespace gesterr::screen
