#include "platform/rt/text.h"

// Placeholder until the text operations land.
namespace gesterr {
std::string display_text(const Value& v) { return v.text(); }
}  // namespace gesterr
