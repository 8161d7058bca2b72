// Replays a directory of sessions through two engines and reports every session on which they
// do not answer byte for byte alike, exit status included. Writing on standard error is a
// failure whatever the replies.
#pragma once

#include <iosfwd>
#include <string>

namespace novra_sessions {

struct compare_options {
    std::string engine_a;
    std::string engine_b;
    int jobs = 1;
    double timeout_seconds = 20;  // for one whole session in one engine
    std::string dir;
};

// One line on `out` per failed session, then "N passed, N failed". Returns 0 when every session
// passed, 1 when any failed, 2 when there was nothing to compare.
int compare_sessions(const compare_options& options, std::ostream& out);

}  // namespace novra_sessions
