// The test drivers' source of choices: a small generator of our own, so that one seed gives the
// same games and sessions with every standard library and on every platform.
#pragma once

#include <cstdint>
#include <vector>

namespace novra_test {

struct split_mix {
    std::uint64_t state;

    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int between(int low, int high) {  // both included
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool one_in(int n) { return next() % static_cast<std::uint64_t>(n) == 0; }
    template <class T, std::size_t n>
    const T& pick(const T (&items)[n]) {
        return items[next() % n];
    }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[next() % items.size()];
    }
};

}  // namespace novra_test
