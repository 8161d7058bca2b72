// The command loop: one conversation with a tournament manager, from start-up to END or the
// end of the input.
#pragma once

#include <iosfwd>
#include <string_view>

#include "engine/choose.h"

namespace novra {

inline constexpr std::string_view identity_line =
    R"(name="NOVRA", author="Velkor", version="1.12", country="International", email="novra@example.org")";

// Reads commands from `in` and writes every reply to `out`. Returns the exit status, 0.
int run_session(std::istream& in, std::ostream& out, engine_path path = engine_path::fast);

}  // namespace novra
