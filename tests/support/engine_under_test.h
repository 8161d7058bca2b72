// The engine that the end-to-end tests drive: the one this build made, or the executable that
// NOVRA_ENGINE names (a Windows build behind a wine wrapper, for instance), so that the same
// transcripts check every build.
#pragma once

#include <cstdlib>
#include <string>

namespace novra_test {

inline std::string engine_under_test() {
    const char* named = std::getenv("NOVRA_ENGINE");
    return named != nullptr && *named != '\0' ? named : NOVRA_ENGINE_PATH;
}

}  // namespace novra_test
