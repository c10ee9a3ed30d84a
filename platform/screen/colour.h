// Colour specifications ("W+/R", "BG+*/R", "N") turned into PC text-mode
// attributes: blink bit 7, background bits 4-6, bright bit 3, foreground 0-2.
// Blanks are ignored; an unknown letter is ignored too.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gesterr::screen {

// One specification "fg/bg"; a foreground alone has a black background.
std::uint8_t parse_colour(std::string_view spec);

// A list "std,enhanced,border,background,unselected" split at ",".
std::vector<std::string> split_colours(std::string_view list);

}  // namespace gesterr::screen
