#include "engine/engine.h"

namespace novra {

void prepare_fast_memory(fast_memory& kept, int width, int height) {
    // On a board too small for a grading by memo, the first reply takes little memory, and
    // START and the first reply answer soonest with none taken ahead.
    if (!may_grade_by_memo(kept.cache, static_cast<std::size_t>(width) * height)) return;
    prepare_followed_board(kept.live, width, height);
    const std::size_t points = kept.live.symbols.points.size();
    prepare_entries(kept.entries, points);
    prepare_cache(kept.cache, points);
}

void prepare_engine(engine& player, int width, int height) {
    if (player.path == engine_path::fast) prepare_fast_memory(player.kept, width, height);
}

}  // namespace novra
