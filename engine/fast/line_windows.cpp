/*
 * Stores each axis change in one dense vector, reached through a slot array probed linearly from
 * the window's hash, and numbers the distinct sets of count changes. A full table empties slots,
 * changes and kinds together, so a kind or a pointer from find holds only within one generation.
 */
#include "engine/fast/line_windows.h"

#include <algorithm>
#include <cstring>

namespace novra {

using namespace Tarvane;

void window_table::prepare() {
    if (!slots_.empty()) return;
    const std::size_t slots = std::size_t{1} << (64 - shift_);
    slots_.assign(slots, 0);
    last_slot_ = slots - 1;
    // Half the slots is the limit add enforces, so the vector does not reallocate while it fills
    // and earlier references stay good until a restart.
    changes_.reserve(slots / 2);
    kinds_.reserve(most_kinds_);
}

void window_table::prepare_written_through() {
    if (!slots_.empty()) return;
    prepare();
    changes_.resize(changes_.capacity());  // within what prepare reserved: each written as zero
    changes_.clear();
}

axis_change& window_table::add(line_window w) {
    // With 16384 slots the 8193rd window triggers the restart; the free half is what ends every
    // probe.
    if (2 * (changes_.size() + 1) > slots_.size()) {  // full: starts again from nothing
        std::fill(slots_.begin(), slots_.end(), 0);
        changes_.clear();
        kinds_.clear();
        kind_slots_.fill(0);
        ++generation_;
    }
    std::size_t s = slot_of(w);
    while (slots_[s] != 0) s = (s + 1) & last_slot_;
    changes_.emplace_back();
    slots_[s] = static_cast<std::uint16_t>(changes_.size());
    axis_change& made = changes_.back();
    made.window = w;
    return made;
}

axis_change& window_table::keep(line_window w, const axis_change& change) {
    const std::uint32_t generation = generation_;
    axis_change& kept = add(w);
    kept = change;
    // The copy above overwrote the window that add had set.
    kept.window = w;
    // After a restart the incoming kind number refers to the emptied list, so it is named anew.
    if (generation_ != generation && !is_counted_from_board(kept)) name_kind(kept);
    return kept;
}

namespace {

// The part of a change that tells its kind: the counts touched and their changes.
bool same_counts(const axis_change& a, const axis_change& b) {
    // All seven places are compared, so unused ones must hold the same filler, and the same
    // changes in another order make another kind.
    return a.own_touched == b.own_touched && a.opp_touched == b.opp_touched &&
           a.change_count == b.change_count &&
           std::memcmp(a.places.data(), b.places.data(), most_kept_changes) == 0 &&
           std::memcmp(a.changes.data(), b.changes.data(), most_kept_changes) == 0;
}

// Hashes only bytes that same_counts compares, so equal changes start probing at the same slot.
std::size_t hash_of_counts(const axis_change& c) {
    std::uint64_t places, changes;
    std::memcpy(&places, c.places.data(), sizeof places);  // the seventh place and one more
    std::memcpy(&changes, c.changes.data(), sizeof changes);
    const std::uint64_t h =
        (std::uint64_t{c.own_touched} << 32 | c.opp_touched) * 0x9E3779B97F4A7C15ull ^
        places * 0xC2B2AE3D27D4EB4Full ^ changes * 0x165667B19E3779F9ull;
    return static_cast<std::size_t>(h >> 40);
}

}  // namespace

void window_table::name_kind(axis_change& made) {
    std::size_t s = hash_of_counts(made) % kind_slots_.size();
    for (; kind_slots_[s] != 0; s = (s + 1) % kind_slots_.size())
        if (same_counts(kinds_[kind_slots_[s] - 1u], made)) {
            made.kind = static_cast<std::uint8_t>(kind_slots_[s] - 1u);
            return;
        }
    // Kinds already named are still found above; only a new one gets no_kind.
    if (kinds_.size() == most_kinds_) {
        made.kind = no_kind;
        return;
    }
    made.kind = static_cast<std::uint8_t>(kinds_.size());
    kinds_.push_back(made);
    kind_slots_[s] = static_cast<std::uint8_t>(kinds_.size());
}

}  // namespace novra
