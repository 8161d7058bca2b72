#include "tests/sessions/session_compare.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/engine_pipe.h"

namespace novra_sessions {

namespace {

namespace fs = std::filesystem;
using novra_test::engine_result;

// Bytes shown of each side around the first difference.
constexpr std::size_t excerpt_before = 16;
constexpr std::size_t excerpt_length = 40;

std::string printable(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\t')
            text += "\\t";
        else if (c == '"' || c == '\\')
            text += std::string("\\") + c;
        else if (u < 0x20 || u >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

std::string excerpt(const std::string& out, std::size_t at) {
    const std::size_t from = at > excerpt_before ? at - excerpt_before : 0;
    std::string text = from > 0 ? "..." : "";
    text += "\"" + printable(out.substr(std::min(from, out.size()), excerpt_length)) + "\"";
    if (from + excerpt_length < out.size()) text += "...";
    return text;
}

std::size_t first_difference(const std::string& a, const std::string& b) {
    const auto where =
        std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin());
    return static_cast<std::size_t>(where.first - a.begin());
}

// What is wrong with one engine's run by itself, or empty.
std::string own_problems(const char* label, const engine_result& run, double timeout_seconds) {
    std::string problems;
    auto add = [&](const std::string& text) {
        problems += (problems.empty() ? "" : "; ") + std::string(label) + " " + text;
    };
    if (!run.failure.empty()) add("could not be run: " + run.failure);
    if (run.timed_out) {
        char text[64];
        std::snprintf(text, sizeof text, "did not finish within %g s", timeout_seconds);
        add(text);
    }
    if (!run.err.empty()) add("wrote on standard error " + excerpt(run.err, 0));
    return problems;
}

// Empty when the two engines agree on the session and neither misbehaved.
std::string judge(const compare_options& options, const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return "cannot read the session";
    const auto timeout =
        std::chrono::milliseconds(static_cast<long long>(options.timeout_seconds * 1000));
    const engine_result a = novra_test::run_engine(options.engine_a, input, timeout);
    const engine_result b = novra_test::run_engine(options.engine_b, input, timeout);

    std::string problems;
    auto add = [&](const std::string& text) {
        if (!text.empty()) problems += (problems.empty() ? "" : "; ") + text;
    };
    add(own_problems("A", a, options.timeout_seconds));
    add(own_problems("B", b, options.timeout_seconds));
    if (a.out != b.out) {
        const std::size_t at = first_difference(a.out, b.out);
        add("stdout differs at byte " + std::to_string(at) + ": A " + excerpt(a.out, at) + " B " +
            excerpt(b.out, at));
    }
    if (a.status != b.status)
        add("exit status A " + std::to_string(a.status) + ", B " + std::to_string(b.status));
    return problems;
}

std::vector<fs::path> session_files(const std::string& dir, std::string& problem) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".in") files.push_back(it->path());
    if (error) problem = "cannot read " + dir + ": " + error.message();
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int compare_sessions(const compare_options& options, std::ostream& out) {
    std::string problem;
    const std::vector<fs::path> files = session_files(options.dir, problem);
    if (problem.empty() && files.empty()) problem = "no sessions (*.in) in " + options.dir;
    if (!problem.empty()) {
        out << problem << "\n";
        return 2;
    }

    std::vector<std::string> verdicts(files.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < files.size();) verdicts[i] = judge(options, files[i]);
    };
    const std::size_t jobs =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(options.jobs, 1)), files.size());
    std::vector<std::thread> workers;
    for (std::size_t j = 1; j < jobs; ++j) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();

    int failed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (verdicts[i].empty()) continue;
        ++failed;
        out << files[i].filename().string() << ": " << verdicts[i] << "\n";
    }
    out << files.size() - static_cast<std::size_t>(failed) << " passed, " << failed << " failed\n";
    return failed > 0 ? 1 : 0;
}

}  // namespace novra_sessions
