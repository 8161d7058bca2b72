#include "bench/bench.h"

namespace novra {

int run_bench(int, char**) { return 0; }

}  // namespace novra
