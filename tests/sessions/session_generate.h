// Generated sessions: whole protocol inputs, one file per engine process, recorded by driving a
// live engine so that the games in them are games that engine could have played. The same seed
// and the same engine give the same files.
#pragma once

#include <cstdint>
#include <string>

namespace novra_sessions {

struct generate_options {
    std::string engine;
    int count = 0;
    std::uint64_t seed = 1;
    std::string out_dir;
};

// Writes out_dir/session-0001.in and onwards. Returns 0, or reports on standard error why it
// could not and returns 2.
int generate_sessions(const generate_options& options);

// The name of session `index` (from 1) in its directory.
std::string session_file_name(int index);

}  // namespace novra_sessions
