// The replies of a whole session run inside the test program, from the generator's first
// draw, exactly as a fresh engine process would give them.
#pragma once

#include <sstream>
#include <string>

#include "protocol/session.h"

namespace novra_test {

inline std::string session_replies(const std::string& input,
                                   novra::engine_path path = novra::engine_path::fast) {
    std::istringstream in(input);
    std::ostringstream out;
    novra::run_session(in, out, path);
    return out.str();
}

}  // namespace novra_test
