// Fast path: storage written through before the reply that first needs it. On 100 x 100 the
// copy of the board, its entries and the kept trials come to a few megabytes, and a new process
// that first writes them inside a reply spends longer on the system's first touch of each page
// than on the reply itself; written through when START names the board, they are at hand when
// the first timed reply comes.
#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

namespace novra {

// Every byte of `storage` written as zero. For elements that are written whole before they are
// read, whose constructors leave them as they are: zero stands for nothing in particular.
template <typename T>
void write_through(std::vector<T>& storage) {
    static_assert(std::is_trivially_copyable_v<T>,
                  "a byte of zero stands for nothing in particular");
    std::memset(static_cast<void*>(storage.data()), 0, storage.size() * sizeof(T));
}

}  // namespace novra
