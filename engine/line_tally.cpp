#include "engine/line_tally.h"

namespace novra {

using namespace Tarvane;

namespace {

constexpr char frame = '!';
constexpr char empty = ' ';

// What lies on one side of an empty square: the neighbour's symbol, the run of that symbol
// beginning there (stones only) and what follows the run, coded as the cells store it.
struct side_shape {
    char neighbour;
    int run;
    int end;  // 0: two empty squares, 1: one empty square then a stone or the edge, 2: blocked
};

side_shape look_along(const symbol_board& board, int at, int d) {
    const int step = board.step[d];
    int p = at + step;
    const char c = board[p];
    if (c == frame) return {frame, 0, 1};
    if (c == empty) return {empty, 0, 2};
    int run = 0;
    while (board[p] == c) {
        ++run;
        p += step;
    }
    if (board[p] != empty) return {c, run, 2};
    return {c, run, board[p + step] == empty ? 0 : 1};
}

unsigned passing_levels(const side_shape& a, const side_shape& b, char s) {
    return passing_levels(classify_side(a.neighbour, a.end, s),
                          classify_side(b.neighbour, b.end, s));
}

compiled_search compile(const pattern_spec& search) {
    return {search.symbol, search.length, accepted_levels(search.check_level, search.check_all)};
}

// One side's view of the axis for symbol s: its stones touching the square, and the levels.
struct axis_view {
    int touching;
    bool both_sides;
    unsigned levels;
};

axis_view view_for(const side_shape& a, const side_shape& b, char s) {
    const int m = a.neighbour == s ? a.run : 0;
    const int t = b.neighbour == s ? b.run : 0;
    return {m + t, m > 0 && t > 0, passing_levels(a, b, s)};
}

}  // namespace

std::array<compiled_search, graded_search_count> graded_searches(char own, char opp) {
    std::array<compiled_search, graded_search_count> searches{};
    const auto attack = attack_searches(own);
    const auto defence = opp_searches(opp);
    for (int i = 0; i < attack_search_count; ++i) searches[i] = compile(attack[i]);
    for (int i = 0; i < opp_search_count; ++i)
        searches[attack_search_count + i] = compile(defence[i]);
    return searches;
}

void tally_axis(const symbol_board& board, int at, int k,
                const std::array<compiled_search, graded_search_count>& searches, int sign,
                search_tally& tally, int first_search) {
    const side_shape a = look_along(board, at, k);
    const side_shape b = look_along(board, at, opposite(k));
    if (!is_stone(a.neighbour) && !is_stone(b.neighbour)) return;  // nothing touches the square
    axis_view views[2]{};
    if (first_search < attack_search_count) views[0] = view_for(a, b, searches[0].symbol);
    views[1] = view_for(a, b, searches[attack_search_count].symbol);
    for (int i = first_search; i < graded_search_count; ++i) {
        const compiled_search& search = searches[i];
        const axis_view& view = views[i < attack_search_count ? 0 : 1];
        if (view.touching != search.length || (view.levels & search.level_mask) == 0) continue;
        (view.both_sides ? tally[i].two_sided : tally[i].one_sided) += sign;
    }
}

void tally_board(const symbol_board& board,
                 const std::array<compiled_search, graded_search_count>& searches,
                 search_tally& tally) {
    tally = {};
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) {
            const int at = board.index(x, y);
            if (board[at] != empty || !board.points[at].next_to_stone) continue;
            for (int k = 0; k < axis_count; ++k) tally_axis(board, at, k, searches, +1, tally);
        }
}

int squares_seen_from(const symbol_board& board, int at, int k, std::array<int, 5>& seen) {
    int count = 0;
    seen[count++] = at;
    for (const int d : {k, opposite(k)}) {
        const int step = board.step[d];
        int p = at + step;
        if (board[p] == empty) {
            seen[count++] = p;
            p += step;
        }
        const char c = board[p];
        if (!is_stone(c)) continue;
        while (board[p] == c) p += step;
        if (board[p] == empty) seen[count++] = p;
    }
    return count;
}

}  // namespace novra
