// `novra_start_up`: how long a cold engine takes to answer, as a manager sees it. Each run
// starts the program over pipes, sends "START 20" and "BEGIN" and waits for both replies; the
// programs take turns, so that a busy machine slows them alike. Two bare processes show what
// starting any process costs: `novra_bare_echo`, built with this bench, which answers START and
// BEGIN as the engine does with nothing but C and the system calls, and cat, which writes every
// line straight back.
// With --first-reply, each run instead sends "START 100", waits for its "OK", and then times the
// engine's first reply: from the BOARD line of the thousand stones spread over the board
// (bench/positions.h) to the move answering its DONE, as a GUI resuming a game on a big board
// waits for it. The bare processes play no game and are left out.
//
//   novra_start_up [--runs N] [--first-reply] ENGINE...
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

#include "bench/positions.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

const std::string request = "START 20\nBEGIN\n";
constexpr int replies_awaited = 2;
constexpr char first_reply_start[] = "START 100\n";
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

bool send(int fd, const std::string& text) {
    return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The position list of the spread 100 x 100 board, BOARD to DONE; the engine is 1.
std::string spread_list() {
    const novra::bench_position spread = novra::spread_100x100();
    std::string list = "BOARD\n";
    for (const novra::placed_stone& s : spread.stones)
        list +=
            std::to_string(s.x) + "," + std::to_string(s.y) + (s.symbol == 'X' ? ",1\n" : ",2\n");
    return list + "DONE\n";
}

// One cold start answered: the seconds from the spawn to the second reply, or -1. With a
// `list`, the seconds from sending it, once START 100 is answered, to its reply.
double one_start(const std::string& path, const std::string* list) {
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
    if (spawned && list == nullptr) {
        if (send(to_child[1], request) && await_lines(from_child[0], replies_awaited))
            seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    } else if (spawned && send(to_child[1], first_reply_start) && await_lines(from_child[0], 1)) {
        const auto sent = clock_type::now();
        if (send(to_child[1], *list) && await_lines(from_child[0], 1))
            seconds = std::chrono::duration<double>(clock_type::now() - sent).count();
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
    bool first_reply = false;
    std::vector<program> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--first-reply") == 0)
            first_reply = true;
        else
            programs.push_back({argv[i], {}});
    }
    if (programs.empty()) {
        std::fprintf(stderr, "usage: novra_start_up [--runs N] [--first-reply] ENGINE...\n");
        return 2;
    }
    const std::string list = first_reply ? spread_list() : std::string();
    if (!first_reply)
        for (const char* bare : bare_programs) programs.push_back({bare, {}});
    for (int run = 0; run < runs; ++run)
        for (program& p : programs) {
            const double seconds = one_start(p.path, first_reply ? &list : nullptr);
            if (seconds < 0) {
                std::fprintf(stderr, "%s did not answer\n", p.path.c_str());
                return 1;
            }
            p.seconds.push_back(seconds);
        }
    std::printf("%-48s %6s %10s %10s %10s\n",
                first_reply ? "cold first reply, 100x100 BOARD of 1000 stones"
                            : "cold start, START 20 + BEGIN answered",
                "runs", "median ms", "min ms", "p90 ms");
    for (const program& p : programs)
        std::printf("%-48s %6d %10.3f %10.3f %10.3f\n", p.path.c_str(), runs,
                    percentile(p.seconds, 0.5) * 1e3, percentile(p.seconds, 0.0) * 1e3,
                    percentile(p.seconds, 0.9) * 1e3);
    return 0;
}
