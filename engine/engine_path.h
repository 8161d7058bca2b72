// The one switch between the engine's two ways of choosing a move, and the board library's
// rescan mode that goes with each.
#pragma once

#include "board/cell.h"

namespace novra {

// The whole-board design (every change rescans the board, every candidate runs 21 whole-board
// searches) stays as the reference; the fast path gives the same replies.
enum class engine_path { fast, reference };

// The reference rescans the whole board on every change, as its design has it; the fast path
// rescans only the lines through the changed square.
Tarvane::rescan_mode rescan_mode_of(engine_path path);

// Holds the rescan mode of a path for as long as it lives, and gives back the previous one.
class scoped_engine_path {
public:
    explicit scoped_engine_path(engine_path path);
    scoped_engine_path(const scoped_engine_path&) = delete;
    scoped_engine_path& operator=(const scoped_engine_path&) = delete;

private:
    Tarvane::scoped_rescan_mode scan_;
};

}  // namespace novra
