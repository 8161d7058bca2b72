// The engine's random generator. It yields exactly the sequence of the GNU C library's rand()
// (the additive feedback generator behind random(), seed 1 until seeded), so that one position
// gets one reply on every platform, whatever C library the build links. Each engine owns one
// (engine/engine.h), which starts at the sequence's first draw.
#pragma once

#include <cstdint>

namespace novra {

// The state of one additive feedback generator: x[i] = x[i-31] + x[i-3], each draw the new
// word without its lowest bit, values 0 .. 2^31 - 1.
class feedback_random {
public:
    explicit feedback_random(unsigned seed = 1) { seed_with(seed); }
    // Restarts the sequence exactly as srand(seed) does; seed 0 counts as 1.
    void seed_with(unsigned seed);
    int next();

private:
    static constexpr int degree = 31;
    static constexpr int separation = 3;
    std::int32_t state_[degree] = {};
    int front_ = separation;
    int rear_ = 0;
};

}  // namespace novra
