// `novra_start_up`: how long a cold engine takes to answer, as a manager sees it. Each run
// starts the program over pipes, sends "START 20" and "BEGIN" and waits for both replies; the
// programs take turns, so that a busy machine slows them alike. Two bare processes show what
// starting any process costs: `novra_bare_echo`, built with this bench, which answers START and
// BEGIN as the engine does with nothing but C and the system calls, and cat, which writes every
// line straight back.
//
//   novra_start_up [--runs N] ENGINE...
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

constexpr char request[] = "START 20\nBEGIN\n";
constexpr int replies_awaited = 2;
constexpr int reply_timeout_ms = 10000;
const char* const bare_programs[] = {NOVRA_BARE_ECHO, "/bin/cat"};

struct program {
    std::string path;
    std::vector<double> seconds;
};

// Reads until `lines` newlines have come; false on the end of the output or a timeout.
bool await_lines(int fd, int lines) {
    char buffer[512];
    while (lines > 0) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, reply_timeout_ms) <= 0) return false;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return false;
        lines -= static_cast<int>(std::count(buffer, buffer + got, '\n'));
    }
    return true;
}

// One cold start answered: the seconds from the spawn to the second reply, or -1.
double one_start(const std::string& path) {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0) return -1;
    if (pipe2(from_child, O_CLOEXEC) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    const auto start = clock_type::now();
    pid_t child = -1;
    const bool spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    double seconds = -1;
    if (spawned) {
        const bool sent = write(to_child[1], request, sizeof request - 1) ==
                          static_cast<ssize_t>(sizeof request - 1);
        if (sent && await_lines(from_child[0], replies_awaited))
            seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    }
    close(to_child[1]);  // the end of the input ends the engine as it ends the echo
    close(from_child[0]);
    if (spawned) waitpid(child, nullptr, 0);
    return seconds;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 200;
    std::vector<program> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            programs.push_back({argv[i], {}});
    }
    if (programs.empty()) {
        std::fprintf(stderr, "usage: novra_start_up [--runs N] ENGINE...\n");
        return 2;
    }
    for (const char* bare : bare_programs) programs.push_back({bare, {}});
    for (int run = 0; run < runs; ++run)
        for (program& p : programs) {
            const double seconds = one_start(p.path);
            if (seconds < 0) {
                std::fprintf(stderr, "%s did not answer\n", p.path.c_str());
                return 1;
            }
            p.seconds.push_back(seconds);
        }
    std::printf("%-48s %6s %10s %10s %10s\n", "cold start, START 20 + BEGIN answered", "runs",
                "median ms", "min ms", "p90 ms");
    for (const program& p : programs)
        std::printf("%-48s %6d %10.3f %10.3f %10.3f\n", p.path.c_str(), runs,
                    percentile(p.seconds, 0.5) * 1e3, percentile(p.seconds, 0.0) * 1e3,
                    percentile(p.seconds, 0.9) * 1e3);
    return 0;
}
