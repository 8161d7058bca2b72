#include <cstring>
#include <istream>
#include <ostream>

#include "bench/bench.h"
#include "explain/explain_command.h"
#include "protocol/console.h"
#include "protocol/session.h"

int main(int argc, char** argv) {
    novra::prepare_console();
    if (argc >= 2 && std::strcmp(argv[1], "bench") == 0)
        return novra::run_bench(argc - 2, argv + 2);
    novra::console_input input_buffer;
    novra::console_output output_buffer;
    std::istream in(&input_buffer);
    std::ostream out(&output_buffer);
    if (argc >= 2 && std::strcmp(argv[1], "explain") == 0)
        return novra::run_explain_command(argc - 2, argv + 2, in, out);
    return novra::run_session(in, out);
}
