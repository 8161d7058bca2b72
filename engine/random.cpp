#include "engine/random.h"

namespace novra {

void feedback_random::seed_with(unsigned seed) {
    if (seed == 0) seed = 1;
    // Park and Miller's minimal standard generator fills the table, computed without
    // overflowing 31 bits (Schrage's method), as the C library does.
    std::int32_t word = static_cast<std::int32_t>(seed);
    state_[0] = word;
    for (int i = 1; i < degree; ++i) {
        const long long hi = word / 127773;
        const long long lo = word % 127773;
        word = static_cast<std::int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        state_[i] = word;
    }
    front_ = separation;
    rear_ = 0;
    // The first ten rounds of the table are thrown away.
    for (int i = 0; i < 10 * degree; ++i) next();
}

int feedback_random::next() {
    const std::uint32_t sum =
        static_cast<std::uint32_t>(state_[front_]) + static_cast<std::uint32_t>(state_[rear_]);
    state_[front_] = static_cast<std::int32_t>(sum);
    front_ = (front_ + 1) % degree;
    rear_ = (rear_ + 1) % degree;
    return static_cast<int>(sum >> 1);
}

}  // namespace novra
