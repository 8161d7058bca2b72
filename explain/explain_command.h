// `pbrain-novra explain [--json] [--reference]`: a session on standard input, as the plain
// engine runs it, that also says why it played each of its moves.
#pragma once

#include <iosfwd>

#include "engine/engine_path.h"

namespace novra {

enum class explanation_format { text, json };

// The replies, each move followed by its explanation as text; or, as JSON, the explanations
// alone, one object a line. Returns the exit status, 0.
int run_explain(std::istream& in, std::ostream& out, explanation_format format,
                engine_path path = engine_path::fast);

// The command's arguments; an unknown one gets the usage line and exit status 2.
int run_explain_command(int argc, char** argv, std::istream& in, std::ostream& out);

}  // namespace novra
