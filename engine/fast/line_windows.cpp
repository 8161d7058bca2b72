#include "engine/fast/line_windows.h"

#include <algorithm>

namespace novra {

using namespace Tarvane;

void window_table::prepare() {
    if (!slots_.empty()) return;
    const std::size_t slots = std::size_t{1} << (64 - shift_);
    slots_.assign(slots, 0);
    last_slot_ = slots - 1;
    changes_.reserve(slots / 2);
}

axis_change& window_table::add(line_window w) {
    if (2 * (changes_.size() + 1) > slots_.size()) {  // full: starts again from nothing
        std::fill(slots_.begin(), slots_.end(), 0);
        changes_.clear();
    }
    std::size_t s = slot_of(w);
    while (slots_[s] != 0) s = (s + 1) & last_slot_;
    changes_.emplace_back();
    slots_[s] = static_cast<std::uint16_t>(changes_.size());
    axis_change& made = changes_.back();
    made.window = w;
    return made;
}

}  // namespace novra
