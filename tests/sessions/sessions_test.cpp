// novra_sessions end to end: the sessions it writes hold what managers, careful and careless,
// send; its comparison passes the engine against itself and names every session on which a
// second engine answers differently, writes on standard error, exits otherwise or hangs.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/size_limits.h"
#include "protocol/command.h"
#include "protocol/commands.h"
#include "tests/support/engine_pipe.h"
#include "tests/support/known_words.h"

namespace {

namespace fs = std::filesystem;

constexpr int session_count = 30;
constexpr std::size_t longest_line = novra::max_line_length;
using novra::command;
using Tarvane::max_board_side;
using Tarvane::min_board_side;

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct tool_run {
    std::string out;  // standard output and standard error
    int status = -1;
};

tool_run run_tool(const std::vector<std::string>& args) {
    std::string command = shell_quoted(NOVRA_SESSIONS_PATH);
    for (const std::string& a : args) command += " " + shell_quoted(a);
    command += " 2>&1";
    tool_run run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A directory of its own, gone with the object.
struct scratch_dir {
    fs::path path;
    scratch_dir() {
        std::string pattern = (fs::temp_directory_path() / "novra-sessions-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~scratch_dir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// An engine that runs the real one, or not, as the shell text says; ENGINE stands for its path.
std::string write_wrapper(const fs::path& dir, const std::string& name, std::string body) {
    const std::string marker = "ENGINE";
    for (std::size_t at; (at = body.find(marker)) != std::string::npos;)
        body.replace(at, marker.size(), shell_quoted(NOVRA_ENGINE_PATH));
    const fs::path path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path.string();
}

// ---- what one session holds, read from its text --------------------------------------------

std::vector<std::string> lines_of(const std::string& raw) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < raw.size()) {
        std::size_t end = raw.find('\n', begin);
        if (end == std::string::npos) end = raw.size();
        std::string text = raw.substr(begin, end - begin);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(text);
        begin = end + 1;
    }
    return lines;
}

std::string first_word(const std::string& text) {
    std::istringstream words(text);
    std::string word;
    words >> word;
    return word;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool valid_side(long long n) { return n >= min_board_side && n <= max_board_side; }

// The features of one session, by the names the coverage test lists.
std::set<std::string> features_of(const std::string& raw) {
    std::set<std::string> found;
    if (raw.find("\r\n") != std::string::npos) found.insert("CR LF line ends");
    if (!raw.empty() && raw.back() != '\n') found.insert("last line without a newline");
    if (raw.size() >= 4 && (raw.compare(raw.size() - 4, 4, "END\n") == 0 ||
                            (raw.size() >= 5 && raw.compare(raw.size() - 5, 5, "END\r\n") == 0)))
        found.insert("ends with END");

    int width = 10, height = 10, turns = 0, lists = 0;
    bool in_list = false, in_block = false, moved = false, ended = false;
    std::set<std::pair<int, int>> turned, listed;
    auto on_board = [&](int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; };
    auto size_set = [&](long long w, long long h) {
        if (!valid_side(w) || !valid_side(h)) return;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        if (w == min_board_side || h == min_board_side) found.insert("smallest board");
        if (w == max_board_side || h == max_board_side) found.insert("largest board");
        turned.clear();
        moved = false;
    };
    for (const std::string& whole : lines_of(raw)) {
        if (ended) break;
        if (whole.size() > longest_line) found.insert("line over 149");
        if (whole.size() == longest_line) found.insert("line of exactly 149");
        const std::string text = whole.substr(0, longest_line);
        const std::string word = first_word(text);
        const command what = novra::command_of(word);
        if (in_list) {
            int x = 0, y = 0, owner = 0;
            if (std::sscanf(text.c_str(), "%d,%d,%d", &x, &y, &owner) == 3) {
                if (owner < 1 || owner > 3) {
                    found.insert("invalid owner");
                } else {
                    found.insert("owner " + std::to_string(owner));
                    if (!on_board(x, y) || !listed.insert({x, y}).second)
                        found.insert("refused entry");
                }
            }
            if (word == novra::list_end_word) in_list = false;
            continue;
        }
        if (in_block) {  // a SWAP2BOARD block: nothing in it is a command
            if (word == novra::list_end_word) in_block = false;
            continue;
        }
        if (text.empty()) found.insert("empty line");
        if (!text.empty() && std::ispunct(static_cast<unsigned char>(text[0]))) {
            found.insert("junk line");
            for (const char c : text)
                if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') ||
                    static_cast<unsigned char>(c) >= 0x7f)
                    found.insert("control or high byte");
        }
        const std::string rest = text.substr(text.find(word) + word.size());
        long long a = 0, b = 0;
        const int numbers = std::sscanf(rest.c_str(), "%lld,%lld", &a, &b);
        if (what == command::start || what == command::rectstart) {
            std::istringstream tokens(rest);
            for (std::string t; std::getline(tokens, t, ',');) {
                t = first_word(t);
                if (t == "0" || t == "-3") found.insert("size " + t);
                if (t == std::to_string(min_board_side - 1)) found.insert("size just under");
                if (t == std::to_string(max_board_side + 1)) found.insert("size just over");
                if (t.find_first_not_of("-0123456789") == std::string::npos && t.size() >= 10)
                    found.insert("huge size");
            }
            if (what == command::start && numbers >= 1) {
                if (valid_side(a)) found.insert("START");
                size_set(a, a);
            } else if (what == command::rectstart && numbers == 2) {
                if (valid_side(a) && valid_side(b) && a != b) found.insert(word + " rectangle");
                size_set(a, b);
            }
        } else if (what == command::restart) {
            if (moved) found.insert("RESTART mid-game");
            turned.clear();
            moved = false;
        } else if (what == command::turn && numbers == 2) {
            ++turns;
            moved = true;
            const int x = static_cast<int>(a), y = static_cast<int>(b);
            if (a < 0 || b < 0)
                found.insert("TURN negative");
            else if (!on_board(x, y) || a != x || b != y)
                found.insert("TURN off the board");
            else if (!turned.insert({x, y}).second)
                found.insert("TURN taken");
        } else if (what == command::board) {
            ++lists;
            in_list = moved = true;
            listed.clear();
            turned.clear();
        } else if (what == command::swap2board) {
            found.insert("SWAP2BOARD block");
            in_block = true;
        } else if (what == command::end) {
            ended = true;
        } else if (what == command::begin || what == command::about || what == command::info) {
            found.insert(word);
        } else if (!word.empty() && novra_test::is_command(upper(word))) {
            found.insert("lower-case command");
        } else if (!word.empty() &&
                   word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos) {
            found.insert("unknown command");
        }
    }
    if (!ended) found.insert("no END");
    if (turns >= 5) found.insert("game by TURN");
    if (lists >= 3) found.insert("game by BOARD");
    return found;
}

// ---- one set of sessions for all the tests ---------------------------------------------------

class sessions_tool : public testing::Test {
protected:
    static scratch_dir* work;
    static std::map<std::string, std::string> sessions;  // file name -> text

    static fs::path dir() { return work->path / "sessions"; }

    static void SetUpTestSuite() {
        work = new scratch_dir;
        const tool_run run =
            run_tool({"generate", "--engine", NOVRA_ENGINE_PATH, "--count",
                      std::to_string(session_count), "--seed", "7", "--out", dir().string()});
        ASSERT_EQ(run.status, 0) << run.out;
        for (const auto& file : fs::directory_iterator(dir()))
            sessions[file.path().filename().string()] = read_file(file.path());
    }
    static void TearDownTestSuite() {
        delete work;
        work = nullptr;
        sessions.clear();
    }

    // A directory with the first `n` sessions of the set.
    static fs::path first_sessions(const std::string& name, int n) {
        const fs::path few = work->path / name;
        fs::create_directories(few);
        for (auto it = sessions.begin(); n > 0 && it != sessions.end(); ++it, --n)
            std::ofstream(few / it->first, std::ios::binary) << it->second;
        return few;
    }
};

scratch_dir* sessions_tool::work = nullptr;
std::map<std::string, std::string> sessions_tool::sessions;

TEST_F(sessions_tool, writes_the_sessions_asked_for_by_name) {
    ASSERT_EQ(sessions.size(), static_cast<std::size_t>(session_count));
    EXPECT_EQ(sessions.begin()->first, "session-0001.in");
    EXPECT_EQ(sessions.rbegin()->first, "session-0030.in");
}

TEST_F(sessions_tool, the_set_holds_every_feature) {
    const char* const wanted[] = {
        "START",
        "RECSTART rectangle",
        "RECTSTART rectangle",
        "smallest board",
        "largest board",
        "game by TURN",
        "game by BOARD",
        "owner 1",
        "owner 2",
        "owner 3",
        "invalid owner",
        "refused entry",
        "BEGIN",
        "RESTART mid-game",
        "size 0",
        "size just under",
        "size just over",
        "size -3",
        "huge size",
        "TURN taken",
        "TURN off the board",
        "TURN negative",
        "junk line",
        "control or high byte",
        "unknown command",
        "lower-case command",
        "empty line",
        "line over 149",
        "line of exactly 149",
        "CR LF line ends",
        "INFO",
        "ABOUT",
        "SWAP2BOARD block",
        "ends with END",
        "no END",
        "last line without a newline",
    };
    std::set<std::string> found;
    for (const auto& [name, text] : sessions) {
        const std::set<std::string> own = features_of(text);
        found.insert(own.begin(), own.end());
    }
    for (const char* feature : wanted) EXPECT_EQ(found.count(feature), 1u) << feature;
}

TEST_F(sessions_tool, the_seed_fixes_the_sessions) {
    const fs::path again = work->path / "again";
    const fs::path other = work->path / "other";
    for (const auto& [out, seed] : {std::pair{again, "7"}, std::pair{other, "8"}}) {
        const tool_run run =
            run_tool({"generate", "--engine", NOVRA_ENGINE_PATH, "--count",
                      std::to_string(session_count), "--seed", seed, "--out", out.string()});
        ASSERT_EQ(run.status, 0) << run.out;
    }
    int same_in_other = 0;
    for (const auto& [name, text] : sessions) {
        EXPECT_EQ(read_file(again / name), text) << name;
        same_in_other += read_file(other / name) == text;
    }
    EXPECT_EQ(same_in_other, 0);
}

TEST_F(sessions_tool, will_not_write_over_sessions) {
    const tool_run run = run_tool({"generate", "--engine", NOVRA_ENGINE_PATH, "--count", "2",
                                   "--seed", "1", "--out", dir().string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("holds sessions already"), std::string::npos) << run.out;
}

// The games are the engine's own: a stone the manager sends lands on a free square but now and
// then, and every session is short.
TEST_F(sessions_tool, stones_sent_are_mostly_accepted) {
    int stones = 0, refused = 0;
    for (const auto& [name, text] : sessions) {
        const novra_test::engine_result run = novra_test::run_engine(NOVRA_ENGINE_PATH, text);
        ASSERT_EQ(run.status, 0) << name;
        for (const std::string& line : lines_of(text)) {
            int x = 0, y = 0, owner = 0;
            stones += first_word(line) == "TURN" ||
                      (std::sscanf(line.c_str(), "%d,%d,%d", &x, &y, &owner) == 3 && owner >= 1 &&
                       owner <= 3);
        }
        for (const std::string& line : lines_of(run.out))
            refused += line == "ERROR bad coordinates";
        EXPECT_LT(text.size(), 20000u) << name;
    }
    EXPECT_GT(stones, 10 * session_count);
    EXPECT_LT(refused * 10, stones);
}

TEST_F(sessions_tool, the_engine_agrees_with_itself) {
    const tool_run run = run_tool({"compare", "--engine", NOVRA_ENGINE_PATH, "--engine",
                                   NOVRA_ENGINE_PATH, "--jobs", "4", dir().string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "30 passed, 0 failed\n");
}

// One changed reply byte: exactly the sessions whose replies hold it fail, each at that byte.
TEST_F(sessions_tool, names_each_session_with_a_changed_byte) {
    const std::string altered =
        write_wrapper(work->path, "altered.sh", "ENGINE | sed 's/NOVRA/NOVRB/'");
    const tool_run run = run_tool({"compare", "--engine", NOVRA_ENGINE_PATH, "--engine", altered,
                                   "--jobs", "4", dir().string()});
    EXPECT_EQ(run.status, 1);
    std::string expected;
    int failed = 0;
    for (const auto& [name, text] : sessions) {
        const std::string out = novra_test::run_engine(NOVRA_ENGINE_PATH, text).out;
        const std::size_t at = out.find("NOVRA");
        if (at == std::string::npos) continue;
        ++failed;
        expected += name + ": stdout differs at byte " + std::to_string(at + 4) + ": ";
    }
    ASSERT_GT(failed, 0);
    ASSERT_LT(failed, session_count);
    std::string named;  // each reported line up to its excerpts
    for (const std::string& line : lines_of(run.out)) {
        const std::size_t cut = line.find(": A ");
        if (cut != std::string::npos) named += line.substr(0, cut) + ": ";
    }
    EXPECT_EQ(named, expected) << run.out;
    EXPECT_NE(run.out.find("NOVRB"), std::string::npos) << run.out;
    const std::string closing =
        std::to_string(session_count - failed) + " passed, " + std::to_string(failed) + " failed\n";
    EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), closing.size())), closing);
}

struct misbehaviour {
    const char* name;
    const char* wrapper;  // shell text, ENGINE for the real engine
    const char* timeout;
    const char* reported;
};

const misbehaviour misbehaviours[] = {
    {"writes on stderr", "echo warming up >&2\nexec ENGINE", "20",
     "B wrote on standard error \"warming up\\n\""},
    {"exits otherwise", "ENGINE\nexit 3", "20", "exit status A 0, B 3"},
    {"hangs", "exec sleep 30", "2", "B did not finish within 2 s"},
    {"is killed", "kill -KILL $$", "20", "exit status A 0, B 137"},
};

TEST_F(sessions_tool, every_misbehaviour_fails_every_session) {
    const fs::path few = first_sessions("few", 3);
    for (const misbehaviour& m : misbehaviours) {
        SCOPED_TRACE(m.name);
        const std::string engine =
            write_wrapper(work->path, std::string(m.name) + ".sh", m.wrapper);
        const tool_run run = run_tool({"compare", "--engine", NOVRA_ENGINE_PATH, "--engine", engine,
                                       "--timeout", m.timeout, "--jobs", "3", few.string()});
        EXPECT_EQ(run.status, 1) << run.out;
        const std::vector<std::string> lines = lines_of(run.out);
        ASSERT_EQ(lines.size(), 4u) << run.out;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(lines[i].rfind("session-000" + std::to_string(i + 1) + ".in: ", 0), 0u)
                << lines[i];
            EXPECT_NE(lines[i].find(m.reported), std::string::npos) << lines[i];
        }
        EXPECT_EQ(lines[3], "0 passed, 3 failed");
    }
}

TEST_F(sessions_tool, nothing_to_compare_is_an_error) {
    const fs::path empty = work->path / "empty";
    fs::create_directories(empty);
    const struct {
        std::vector<std::string> args;
        const char* reported;
    } cases[] = {
        {{"compare", "--engine", NOVRA_ENGINE_PATH, "--engine", NOVRA_ENGINE_PATH, empty.string()},
         "no sessions"},
        {{"compare", "--engine", NOVRA_ENGINE_PATH, "--engine", (work->path / "none").string(),
          dir().string()},
         "cannot run"},
        {{"compare", "--engine", NOVRA_ENGINE_PATH, dir().string()}, "usage"},
        {{"generate", "--engine", NOVRA_ENGINE_PATH, "--count", "0", "--seed", "1", "--out",
          (work->path / "zero").string()},
         "usage"},
    };
    for (const auto& c : cases) {
        const tool_run run = run_tool(c.args);
        EXPECT_EQ(run.status, 2) << c.reported;
        EXPECT_NE(run.out.find(c.reported), std::string::npos) << run.out;
    }
}

}  // namespace
