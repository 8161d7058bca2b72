// libFuzzer entry: arbitrary bytes as a manager's whole side of the conversation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/session_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string problem = novra::checks::run_and_check(input);
    if (!problem.empty()) {
        std::fprintf(stderr, "session check failed: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
