// An explanation as text for a person: every line starts with "  why: ", which no reply of the
// protocol does, so that the explanation reads between the replies without being one.
#pragma once

#include <string>

#include "engine/explanation.h"

namespace novra {

inline constexpr const char* explanation_prefix = "  why: ";

// The lines of one explanation, each with its prefix and newline.
std::string explanation_text(const move_explanation& why);

}  // namespace novra
