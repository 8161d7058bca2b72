// novra_sessions: generated whole sessions, and two engines compared on them byte for byte.
//
//   novra_sessions generate --engine PATH --count N --seed S --out DIR
//   novra_sessions compare --engine A --engine B [--jobs J] [--timeout SECONDS] DIR
//
// An engine is the path of an executable started without arguments; to run one under an
// emulator, give a wrapper script that ends in `WINEDEBUG=-all exec wine engine.exe`, so that
// the emulator says nothing on standard error and a run past its deadline is killed with the
// engine itself.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/sessions/session_compare.h"
#include "tests/sessions/session_generate.h"

namespace {

constexpr const char* usage =
    "usage: novra_sessions generate --engine PATH --count N --seed S --out DIR\n"
    "       novra_sessions compare --engine A --engine B [--jobs J] [--timeout SECONDS] DIR\n";

bool whole_number(const char* text, long long low, long long high, long long& value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

bool runnable(const std::string& engine) {
    if (access(engine.c_str(), X_OK) == 0) return true;
    std::fprintf(stderr, "cannot run %s\n", engine.c_str());
    return false;
}

int generate(int argc, char** argv) {
    novra_sessions::generate_options o;
    bool have_count = false, have_seed = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long long n = 0;
        if (a == "--engine" && v != nullptr) {
            o.engine = v;
        } else if (a == "--out" && v != nullptr) {
            o.out_dir = v;
        } else if (a == "--count" && whole_number(v, 1, 99999, n)) {
            o.count = static_cast<int>(n);
            have_count = true;
        } else if (a == "--seed" && whole_number(v, 0, 0x7fffffffffffffffLL, n)) {
            o.seed = static_cast<std::uint64_t>(n);
            have_seed = true;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
        ++i;
    }
    if (o.engine.empty() || o.out_dir.empty() || !have_count || !have_seed) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!runnable(o.engine)) return 2;
    return novra_sessions::generate_sessions(o);
}

int compare(int argc, char** argv) {
    novra_sessions::compare_options o;
    std::vector<std::string> engines;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long long n = 0;
        if (a == "--engine" && v != nullptr) {
            engines.push_back(v);
            ++i;
        } else if (a == "--jobs" && whole_number(v, 1, 256, n)) {
            o.jobs = static_cast<int>(n);
            ++i;
        } else if (a == "--timeout" && whole_number(v, 1, 3600, n)) {
            o.timeout_seconds = static_cast<double>(n);
            ++i;
        } else if (a.rfind("--", 0) != 0 && o.dir.empty()) {
            o.dir = a;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (engines.size() != 2 || o.dir.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    o.engine_a = engines[0];
    o.engine_b = engines[1];
    if (!runnable(o.engine_a) || !runnable(o.engine_b)) return 2;
    const int status = novra_sessions::compare_sessions(o, std::cout);
    std::cout.flush();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "generate") return generate(argc - 2, argv + 2);
    if (mode == "compare") return compare(argc - 2, argv + 2);
    std::fputs(usage, stderr);
    return 2;
}
