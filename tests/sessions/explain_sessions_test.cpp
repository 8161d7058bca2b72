// Explanations over whole sessions: the generated ones (every board size, position lists,
// refused TURNs, fallbacks, junk) and lines shaped for every immediate search laid on every
// axis. Each explained move is the reply its line got and the entry the pick's draw names in
// the list the explanation gives; explaining changes no reply; the fast path and the reference
// explain alike.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tables.h"
#include "explain/explain_command.h"
#include "explain/explanation_json.h"
#include "explain/explanation_text.h"
#include "explain/explanation_words.h"
#include "tests/sessions/session_generate.h"
#include "tests/support/explained_session.h"
#include "tests/support/session_replies.h"
#include "tests/support/split_mix.h"

namespace {

namespace fs = std::filesystem;
using novra::decision_stage;
using novra::engine_path;
using novra_test::explained_line;

constexpr int sessions_per_seed = 250;
constexpr std::uint64_t seeds[] = {21, 22, 23, 24};
// The reference grades every candidate over whole boards: it explains the sessions whose
// boards stay this small.
constexpr int reference_most_squares = 16 * 16;

struct scratch_dir {
    fs::path path;
    scratch_dir() {
        std::string pattern = (fs::temp_directory_path() / "novra-explain-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~scratch_dir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> generated_sessions() {
    std::vector<std::string> inputs;
    for (const std::uint64_t seed : seeds) {
        scratch_dir dir;
        novra_sessions::generate_options options;
        options.engine = NOVRA_ENGINE_PATH;
        options.count = sessions_per_seed;
        options.seed = seed;
        options.out_dir = (dir.path / "sessions").string();
        EXPECT_EQ(novra_sessions::generate_sessions(options), 0);
        for (int i = 1; i <= sessions_per_seed; ++i)
            inputs.push_back(
                read_file(fs::path(options.out_dir) / novra_sessions::session_file_name(i)));
    }
    return inputs;
}

// A line for each immediate search that can fire, drawn along its axis: X the engine's
// stones, O the opponent's, . an empty square.
constexpr const char* immediate_shapes[] = {
    "XXXX",   "XXX.XX",  "XXX.XXX",   "OXXXX.XXX",   "OXXXX.XXXXO", "OOOO",
    "OOO.OO", "OOO.OOO", "XOOOO.OOO", "XOOOO.OOOOX", "XXX",         "OOO",
};

// Each shape on a board of a drawn size, at a drawn place along each of the four axes, as a
// position list with a stray stone or two, and a few TURNs after it (some on stones, refused).
std::vector<std::string> shaped_sessions() {
    novra_test::split_mix draw{17};
    const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    std::vector<std::string> inputs;
    for (const char* shape : immediate_shapes) {
        const int length = static_cast<int>(std::string(shape).size());
        for (const auto& step : steps) {
            const int side = draw.between(length + 1, 18);
            const int x0 = draw.between(0, side - 1 - (step[0] != 0 ? length - 1 : 0));
            const int y_low = step[1] < 0 ? length - 1 : 0;
            const int y_high = step[1] > 0 ? side - length : side - 1;
            const int y0 = draw.between(y_low, y_high);
            std::string input = "START " + std::to_string(side) + "\nBOARD\n";
            for (int i = 0; i < length; ++i) {
                const char c = shape[i];
                if (c == '.') continue;
                input += std::to_string(x0 + i * step[0]) + "," + std::to_string(y0 + i * step[1]) +
                         "," + (c == 'X' ? "1" : "2") + "\n";
            }
            input += "DONE\n";
            for (int t = 0; t < 3; ++t)
                input += "TURN " + std::to_string(draw.between(0, side - 1)) + "," +
                         std::to_string(draw.between(0, side - 1)) + "\n";
            inputs.push_back(input + "END\n");
        }
    }
    // A 5 x 5 board walled with # around two empty squares: the TURN on one leaves a candidate
    // without any grade, and the fallback plays the other, next to it.
    for (int x = 1; x <= 3; ++x) {
        std::string input = "START 5\nBOARD\n";
        for (int y = 0; y < 5; ++y)
            for (int col = 0; col < 5; ++col)
                if (!(y == 2 && (col == x || col == x + 1)))
                    input += std::to_string(col) + "," + std::to_string(y) + ",3\n";
        inputs.push_back(input + "DONE\nTURN " + std::to_string(x) + ",2\nEND\n");
    }
    return inputs;
}

std::string without_explanations(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(novra::explanation_prefix, 0) != 0) kept += line + "\n";
    return kept;
}

std::string explained_output(const std::string& input, novra::explanation_format format,
                             engine_path path) {
    std::istringstream in(input);
    std::ostringstream out;
    novra::run_explain(in, out, format, path);
    return out.str();
}

// What the sessions went through, so that the test knows they hold every case.
struct coverage {
    std::map<std::string, int> stages;
    std::map<int, int> searches;
    int block_decided = 0;
    int fallback_after_candidates = 0;
    int refused_turns_explained = 0;
    int reference_sessions = 0;
    int moves = 0;
};

void check_session(const std::string& input, coverage& seen) {
    const std::string plain = novra_test::session_replies(input);
    const std::vector<explained_line> lines = novra_test::explained_session(input);
    std::string replies;
    int most_squares = 10 * 10;
    std::string expected_json;
    for (const explained_line& line : lines) {
        replies += line.replies;
        if (!line.explained) continue;
        const novra::move_explanation& why = line.why;
        ++seen.moves;
        ++seen.stages[novra::stage_name(why.stage)];
        most_squares = std::max(most_squares, why.width * why.height);
        expected_json += novra::explanation_json(why) + "\n";
        const std::string reply = novra::square_text(why.move) + "\n";
        ASSERT_GE(line.replies.size(), reply.size());
        EXPECT_EQ(line.replies.substr(line.replies.size() - reply.size()), reply);
        if (line.replies.rfind("ERROR bad coordinates\n", 0) == 0) ++seen.refused_turns_explained;
        ASSERT_FALSE(why.choices.empty());
        EXPECT_NE(std::find(why.choices.begin(), why.choices.end(), why.move), why.choices.end());
        switch (why.stage) {
            case decision_stage::immediate:
                ASSERT_GE(why.search, 0);
                ASSERT_LT(why.search, novra::immediate_spec_count);
                ++seen.searches[why.search];
                [[fallthrough]];
            case decision_stage::ranked:
                ASSERT_GE(why.draw, 0);
                EXPECT_EQ(why.choices[why.draw % why.choices.size()], why.move);
                break;
            case decision_stage::fallback:
                if (!why.ranking.candidates.empty()) ++seen.fallback_after_candidates;
                [[fallthrough]];
            case decision_stage::opening:
                EXPECT_EQ(why.draw, -1);
                EXPECT_EQ(why.choices, novra::square_list{why.move});
                break;
            case decision_stage::none: ADD_FAILURE() << "a move explained without a stage";
        }
        EXPECT_EQ(why.ranked,
                  why.stage == decision_stage::ranked || why.stage == decision_stage::fallback);
        if (why.stage == decision_stage::ranked && why.ranking.selection.block_decided)
            ++seen.block_decided;
    }
    EXPECT_EQ(replies, plain) << "explaining changed a reply";
    EXPECT_EQ(without_explanations(
                  explained_output(input, novra::explanation_format::text, engine_path::fast)),
              plain);
    EXPECT_EQ(explained_output(input, novra::explanation_format::json, engine_path::fast),
              expected_json);
    if (most_squares <= reference_most_squares) {
        ++seen.reference_sessions;
        EXPECT_EQ(explained_output(input, novra::explanation_format::json, engine_path::reference),
                  expected_json)
            << "the reference explains differently";
    }
}

TEST(ExplainedSessions, EveryMoveIsTheDrawnEntryOfItsChoicesAndNoReplyChanges) {
    std::vector<std::string> inputs = generated_sessions();
    const std::vector<std::string> shaped = shaped_sessions();
    inputs.insert(inputs.end(), shaped.begin(), shaped.end());
    coverage seen;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "session " << i << ":\n" << inputs[i].substr(0, 400));
        check_session(inputs[i], seen);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    for (const char* stage : {"immediate", "ranked", "fallback", "opening"})
        EXPECT_GT(seen.stages[stage], 0) << stage;
    for (int row = 0; row < novra::immediate_spec_count; ++row)
        if (novra::can_fire(novra::immediate_search_rows[row].search)) {
            EXPECT_GT(seen.searches[row], 0) << "immediate search " << row;
        }
    EXPECT_GT(seen.block_decided, 0);
    EXPECT_GT(seen.fallback_after_candidates, 0);
    EXPECT_GT(seen.refused_turns_explained, 0);
    EXPECT_GT(seen.reference_sessions, static_cast<int>(inputs.size()) / 4);
    std::cout << seen.moves << " moves explained in " << inputs.size() << " sessions, "
              << seen.reference_sessions << " of them also by the reference\n";
}

}  // namespace
