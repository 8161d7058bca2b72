#include "engine/fast/side_codes.h"

#include <algorithm>

namespace novra {

using namespace Tarvane;

namespace {

constexpr char empty = ' ';

// Stones touching a square on one axis above this count match no search.
constexpr int longest_counted = 9;
constexpr int level_sets = 1 << (highest_level + 1);

// For the stones of one symbol touching a square (u of them on the axis) and the set of
// levels its line passes: which searches of that symbol match.
template <typename Bits>
using match_table = std::array<std::array<Bits, level_sets>, longest_counted + 2>;

// A side as the line check sees it, for one symbol: bit 0 open, bit 1 closed, bit 2 foreign.
constexpr int side_classes = 8;

constexpr int class_bits(const side_class& c) {
    return (c.open ? 1 : 0) | (c.closed ? 2 : 0) | (c.foreign ? 4 : 0);
}

constexpr side_class class_of_bits(int bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

struct entry_tables {
    std::array<std::array<unsigned char, side_classes>, side_classes> levels{};
    match_table<entry_mask> own_graded{};
    match_table<entry_mask> opp_graded{};
    match_table<immediate_rows> own_immediate{};
    match_table<immediate_rows> opp_immediate{};
};

template <typename Bits>
constexpr void add_search(match_table<Bits>& table, const pattern_spec& search, Bits bit) {
    const unsigned accepted = accepted_levels(search.check_level, search.check_all);
    if (search.contiguous != runs_touching || search.length > longest_counted) return;
    for (unsigned levels = 0; levels < level_sets; ++levels)
        if ((levels & accepted) != 0) table[search.length][levels] |= bit;
}

constexpr entry_tables make_tables() {
    constexpr char own = 'X';
    constexpr char opp = 'O';
    entry_tables tables;
    for (int a = 0; a < side_classes; ++a)
        for (int b = 0; b < side_classes; ++b)
            tables.levels[a][b] =
                static_cast<unsigned char>(passing_levels(class_of_bits(a), class_of_bits(b)));
    const auto attack = attack_searches(own);
    for (int i = 0; i < attack_search_count; ++i)
        add_search<entry_mask>(tables.own_graded, attack[i], 1u << i);
    const auto defence = opp_searches(opp);
    for (int i = 0; i < opp_search_count; ++i)
        add_search<entry_mask>(tables.opp_graded, defence[i], 1u << (attack_search_count + i));
    const auto rows = immediate_specs(own, opp);
    for (int r = 0; r < immediate_spec_count; ++r)
        add_search<immediate_rows>(
            rows[r].symbol == own ? tables.own_immediate : tables.opp_immediate, rows[r],
            static_cast<immediate_rows>(1u << r));
    return tables;
}

constexpr entry_tables tables = make_tables();

// One symbol's view of the axis: its stones touching the square, and the levels passed.
struct axis_view {
    int touching;
    bool both_sides;
    unsigned levels;
};

constexpr axis_view view_for(const side_shape& a, const side_shape& b, char s) {
    const int m = a.neighbour == s ? a.run : 0;
    const int t = b.neighbour == s ? b.run : 0;
    const int side_a = class_bits(classify_side(a.neighbour, a.end, s));
    const int side_b = class_bits(classify_side(b.neighbour, b.end, s));
    return {std::min(m + t, longest_counted + 1), m > 0 && t > 0, tables.levels[side_a][side_b]};
}

// entries_of, which the tables below are made from as the engine compiles.
constexpr axis_entries entries_by_tables(const side_shape& a, const side_shape& b, char own,
                                         char opp) {
    if (!is_stone(a.neighbour) && !is_stone(b.neighbour)) return {0, 0};  // nothing touches
    const entry_tables& t = tables;
    const axis_view mine = view_for(a, b, own);
    const axis_view theirs = view_for(a, b, opp);
    const entry_mask graded =
        t.own_graded[mine.touching][mine.levels] << (mine.both_sides ? two_sided_shift : 0) |
        t.opp_graded[theirs.touching][theirs.levels] << (theirs.both_sides ? two_sided_shift : 0);
    const immediate_rows immediate = t.own_immediate[mine.touching][mine.levels] |
                                     t.opp_immediate[theirs.touching][theirs.levels];
    return {graded, immediate};
}

// A side of each code, for the engine's 'X' and the opponent's 'O'.
constexpr side_shape side_of_code(int code) {
    if (code == 0) return {empty, 0, 2};
    if (code < 4) return {'#', 1, code - 1};
    const int run_code = (code - 4) % run_codes;
    return {code - 4 < run_codes ? 'X' : 'O', run_code / 3, run_code % 3};
}

template <typename Bits, typename Part>
constexpr by_sides<Bits> make_by_sides(Part part) {
    by_sides<Bits> table{};
    for (int a = 0; a < side_codes; ++a)
        for (int b = 0; b < side_codes; ++b)
            table[a][b] = part(entries_by_tables(side_of_code(a), side_of_code(b), 'X', 'O'));
    return table;
}

}  // namespace

axis_entries entries_of(const side_shape& a, const side_shape& b, char own, char opp) {
    return entries_by_tables(a, b, own, opp);
}

// Made as the engine compiles, so that a cold start builds no table.
constexpr by_sides<entry_mask> graded_by_sides =
    make_by_sides<entry_mask>([](const axis_entries& e) { return e.graded; });
constexpr by_sides<immediate_rows> immediate_by_sides =
    make_by_sides<immediate_rows>([](const axis_entries& e) { return e.immediate; });

}  // namespace novra
