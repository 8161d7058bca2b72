// Fast path: what a trial changes on one of its lines, kept by the symbols it sees there. A
// trial stone changes the entries of its own square and of the few squares it sees along each
// axis, and what it changes on axis k depends on nothing but the symbols of that line as far
// as the trial reads (trial_reach). On a big board the same short stretches of line come back
// thousands of times, so what a trial changes on an axis is counted once per stretch and read
// back for every square that sees the same one.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/fast/side_codes.h"
#include "engine/fast/symbol_board.h"

namespace novra {

// The symbols of a line from `window_reach` squares one way of an empty square to
// `window_reach` squares the other, the square itself in the middle, four bits each as the
// packed lines hold them (line_nibble), with direction k of axis k in the high bits; with
// `o_engine` when the engine plays 'O'. A trial never reads past the frame (trial_reach stops
// there, and so does every walk of the grader), and the squares past the frame read as empty
// squares on every line (packed_lines): the window of a square by an edge holds nothing of any
// other line, and a trial by an edge reads only what it reads by any other.
using line_window = std::uint64_t;
constexpr int window_reach = 5;
constexpr int window_bits = 4 * (2 * window_reach + 1);
constexpr line_window o_engine = line_window{1} << 63;
static_assert(window_reach < line_margin && window_bits < 63);

// The window of square (x, y) along axis k, without the side's mark. The words hold their
// nibbles from the low bits up, and in memory from the low byte up, so the bytes of a line
// hold its squares in order, two to a byte: the window is one read of eight bytes from the byte
// of its first square, shifted by half a byte when that square is a byte's high nibble. The
// last byte read lies within the word after the window's first, as two reads of words did.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the lines' bytes hold their squares in order");
static_assert(window_bits + 4 <= 64, "a window and half a byte in eight bytes");
inline line_window window_of(const packed_lines& lines, int k, int x, int y) {
    const unsigned first = static_cast<unsigned>(lines.nibble_of(k, x, y) - window_reach);
    line_window bytes;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(lines.words[k].data()) + first / 2,
                sizeof bytes);
    return bytes >> (4 * (first % 2)) & ((line_window{1} << window_bits) - 1);
}

// The window as far as a trial reads it, `ahead` squares along direction k of its axis and
// `behind` squares back, the squares past those as unread_nibble, which no square of a board
// reads as: windows alike as far as a trial reads change the counts alike.
constexpr line_window unread_nibble = 0xF;
static_assert(unread_nibble > other_nibble, "no square reads as unread");
inline line_window read_part(line_window w, int ahead, int behind) {
    constexpr line_window all = (line_window{1} << window_bits) - 1;
    const int low = 4 * (window_reach - behind);
    const int high = 4 * (window_reach + ahead + 1);
    const line_window read = (all >> (window_bits - high)) & ~((line_window{1} << low) - 1);
    constexpr line_window unread = all / 0xF * unread_nibble;  // every nibble unread
    return (w & ~all) | (w & read) | (unread & ~read);
}

// The side's mark of the windows of an engine playing `own` against `opp`, or no_windows
// when the windows do not tell their symbols apart.
constexpr line_window no_windows = 1;
inline line_window windows_mark(char own, char opp) {
    if (own == 'X' && opp == 'O') return 0;
    if (own == 'O' && opp == 'X') return o_engine;
    return no_windows;
}

// What a trial changes through one axis: the entries of its own square there go, and those of
// the squares it sees along the axis change, on trial_own and on trial_opp, with the counts
// touched, exactly as the whole trial adds them up. An axis touches one or two counts as a rule
// (a lone stone on the line gives one entry, and most windows hold no stone at all), so only
// the changes of the counts touched are kept, each with its place: a trial adds up its four
// axes by the few counts they touch, not by every count of every axis. The first few are added
// whether they are there or not (a change of 0 in place 0 stands for none), so that the sum
// does not branch on how many an axis touches.
constexpr int most_kept_changes = 7;
constexpr int changes_always_added = 4;
struct axis_change {
    line_window window;  // whose change this is
    entry_mask own_touched;
    entry_mask opp_touched;
    // The places of the counts touched, trial_own's 0 to 31 and trial_opp's 32 to 63, and
    // their changes.
    std::array<std::uint8_t, most_kept_changes> places;
    std::array<std::int8_t, most_kept_changes> changes;
    std::uint8_t change_count;  // or counted_from_board
    // Thousands of windows change the counts alike (on a spread board, a few dozen kinds of
    // change serve every window): the changes that are the same in every count have the same
    // kind, so that trials whose four axes have the same kinds, in any order, are known to be
    // the same trial. no_kind once the table has named all the kinds it can.
    std::uint8_t kind;
};
static_assert(sizeof(axis_change) == 32, "two changes to a cache line");
constexpr int most_change_kinds = 255;
constexpr std::uint8_t no_kind = most_change_kinds;
// The change_count of a change the trial reads farther for than the window along the axis, or
// that touches more counts than the changes hold: it is counted from the board each time, and
// nothing else of it is read.
constexpr std::uint8_t counted_from_board = 0xFF;
inline bool is_counted_from_board(const axis_change& c) {
    return c.change_count == counted_from_board;
}

// The changes of the windows met so far, one after the other, found by open addressing on the
// window. Nothing in it depends on a position, so it serves every grading of the engine's life.
// It holds at most half as many windows as it has slots, and is cleared when it reaches that.
// The changes take memory only as they come: a table that meets a few thousand windows touches
// little more than those.
class window_table {
public:
    // At most 16 slot bits: a place fits the slots; at most most_change_kinds kinds.
    explicit window_table(int slot_bits = 14, int kinds = most_change_kinds)
        : shift_(64 - slot_bits), most_kinds_(static_cast<std::size_t>(kinds)) {}

    // Takes its memory, the first time only; before find and add.
    void prepare();
    // The same, with the storage of every change it can hold written through
    // (engine/fast/storage.h), when the table is new.
    void prepare_written_through();
    // The change kept for `w`, or null.
    const axis_change* find(line_window w) const;
    // `change` kept for `w`, which is not in the table, its kind as the table names kinds: a
    // table that starts again to hold it names it again.
    axis_change& keep(line_window w, const axis_change& change);
    // The kind of the counts `made` changes, with its changes written.
    void name_kind(axis_change& made);
    std::size_t size() const { return changes_.size(); }
    // Counts the times the table started again from nothing: the kinds named before are
    // not those named after.
    std::uint32_t generation() const { return generation_; }

private:
    // A place for the change of `w`, which is not in the table, its window written.
    axis_change& add(line_window w);
    std::size_t slot_of(line_window w) const {
        return static_cast<std::size_t>((w * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    int shift_;
    std::size_t most_kinds_;
    std::size_t last_slot_ = 0;         // the slots less one, for the wrap of a probe
    std::vector<std::uint16_t> slots_;  // a change's place + 1; 0 free
    std::vector<axis_change> changes_;
    std::uint32_t generation_ = 0;
    // One change of each kind, at its kind, found by open addressing on what it changes.
    std::vector<axis_change> kinds_;
    std::array<std::uint8_t, 4 * most_change_kinds + 4> kind_slots_{};  // a kind + 1; 0 free
};

inline const axis_change* window_table::find(line_window w) const {
    for (std::size_t s = slot_of(w);; s = (s + 1) & last_slot_) {
        if (slots_[s] == 0) return nullptr;
        const axis_change& kept = changes_[slots_[s] - 1u];
        if (kept.window == w) return &kept;
    }
}

}  // namespace novra
