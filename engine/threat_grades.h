// The three threat codes of one trial square, and the rules of grading that both paths follow
// however they count: a search's entry count becomes a class against its threshold, and a list
// of codes is short enough to live on the stack.
#pragma once

#include <array>

#include "engine/tables.h"

namespace novra {

constexpr int no_grade = -1;

struct threat_grades {
    int attack_code;
    int block_code;
    int residual_code;
};

// 0, 1 or 2 for a count against threshold T; a search without entries is always 0.
int count_class(int count, int threshold, bool search_has_entries);

// A short list of codes: a search adds at most two, so 22 is the most a list can hold.
struct code_list {
    std::array<int, 2 * attack_search_count> codes{};
    int size = 0;
    void add(int code) { codes[size++] = code; }
    bool empty() const { return size == 0; }
};

}  // namespace novra
