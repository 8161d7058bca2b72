#include "engine/engine_path.h"

namespace novra {

Tarvane::rescan_mode rescan_mode_of(engine_path path) {
    return path == engine_path::reference ? Tarvane::rescan_mode::whole_board
                                          : Tarvane::rescan_mode::lines_through_square;
}

}  // namespace novra
