// `pbrain-novra bench`: fixed positions answered by the fast path and by the reference.
#pragma once

namespace novra {

int run_bench(int argc, char** argv);

}  // namespace novra
