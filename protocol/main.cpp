#include <cstring>
#include <iostream>

#include "bench/bench.h"
#include "protocol/session.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "bench") == 0)
        return novra::run_bench(argc - 2, argv + 2);
    std::ios::sync_with_stdio(false);
    return novra::run_session(std::cin, std::cout);
}
