// An explanation as one line of JSON, for scripts, tests and the browser board.
#pragma once

#include <string>

#include "engine/explanation.h"

namespace novra {

// One JSON object without a newline; the fields are listed in README ("Why NOVRA played
// there").
std::string explanation_json(const move_explanation& why);

}  // namespace novra
