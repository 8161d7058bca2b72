// `pbrain-novra bench`: fixed positions answered by the fast and the literal path.
#pragma once

namespace novra {

int run_bench(int argc, char** argv);

}  // namespace novra
