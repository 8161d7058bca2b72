// Explanations of the engine's moves: a table of small positions, one for every stage and every
// immediate search, with the stage, the search and the list the pick chose from that the move
// choice reports for each, on both paths alike; the words and the two output forms; and
// `pbrain-novra explain` driven through pipes as a script drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tables.h"
#include "explain/explain_command.h"
#include "explain/explanation_json.h"
#include "explain/explanation_text.h"
#include "explain/explanation_words.h"
#include "tests/support/engine_pipe.h"
#include "tests/support/engine_under_test.h"
#include "tests/support/explained_session.h"
#include "tests/support/session_replies.h"

namespace novra_test {
namespace {

using namespace std::chrono_literals;
using novra::decision_stage;
using novra::engine_path;
using novra::move_explanation;

// A session that sets up the picture (y = 0 first; X, O and # stones, anything else empty) as
// a position list on a board of its size, then sends the lines that follow.
std::string position_session(const std::vector<std::string>& rows, const std::string& then = "") {
    const int width = static_cast<int>(rows[0].size());
    const int height = static_cast<int>(rows.size());
    std::string input =
        "RECTSTART " + std::to_string(width) + "," + std::to_string(height) + "\nBOARD\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const char c = rows[y][x];
            const int owner = c == 'X' ? 1 : c == 'O' ? 2 : c == '#' ? 3 : 0;
            if (owner != 0)
                input += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(owner) +
                         "\n";
        }
    return input + "DONE\n" + then;
}

// The explanation of the session's last move, checked against the reply it came with.
move_explanation last_explanation(const std::string& input, engine_path path) {
    const std::vector<explained_line> lines = explained_session(input, path);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (!line->explained) continue;
        EXPECT_TRUE(line->why.played);
        const std::string reply = novra::square_text(line->why.move) + "\n";
        EXPECT_GE(line->replies.size(), reply.size());
        EXPECT_EQ(line->replies.substr(line->replies.size() - reply.size()), reply)
            << "the explained move is the line's last reply";
        return line->why;
    }
    ADD_FAILURE() << "no move was explained";
    return {};
}

struct explained_case {
    const char* what;
    std::string input;
    decision_stage stage;
    int search;  // -1 but for the immediate stage
    std::vector<std::string> choices;
    const char* sentence;
};

std::vector<std::string> choice_texts(const move_explanation& why) {
    std::vector<std::string> texts;
    for (const novra::square s : why.choices) texts.push_back(novra::square_text(s));
    return texts;
}

// 15 x 15, the stones drawn on row 7 and, when given, a lone stone on row 11.
std::vector<std::string> on_row_7(const std::string& row, const std::string& far = "") {
    std::vector<std::string> rows(15, std::string(15, '.'));
    rows[7].replace(0, row.size(), row);
    if (!far.empty()) rows[11].replace(0, far.size(), far);
    return rows;
}

// A 5 x 5 board full of # but for the squares named empty.
std::string hash_board(const std::vector<std::string>& empty_squares, const std::string& then) {
    std::vector<std::string> rows(5, std::string(5, '#'));
    for (const std::string& s : empty_squares) rows[s[2] - '0'][s[0] - '0'] = '.';
    return position_session(rows, then);
}

const std::vector<explained_case>& explained_cases() {
    const auto imm = decision_stage::immediate;
    // clang-format off
    static const std::vector<explained_case> cases = {
        {"0: an own five", position_session(on_row_7("...XXXX")), imm, 0,
         {"2,7", "7,7"}, "NOVRA completed five in a row."},
        {"1: an own line of six", position_session(on_row_7("..XXX.XX")), imm, 1,
         {"5,7"}, "NOVRA completed a line of six."},
        {"2: an own line of seven", position_session(on_row_7("..XXX.XXX")), imm, 2,
         {"5,7"}, "NOVRA completed a line of seven."},
        {"3: an own line of eight", position_session(on_row_7("OXXXX.XXX")), imm, 3,
         {"5,7"}, "NOVRA completed a line of eight."},
        {"4: an own line of nine", position_session(on_row_7("OXXXX.XXXXO")), imm, 4,
         {"5,7"}, "NOVRA completed a line of nine."},
        {"5: the opponent's five", position_session(on_row_7("...OOOOX", "..........X")), imm, 5,
         {"2,7"}, "NOVRA stopped your five."},
        {"6: the opponent's line of six", position_session(on_row_7("..OOO.OO", "..........X")),
         imm, 6, {"5,7"}, "NOVRA stopped your line of six."},
        {"7: the opponent's line of seven",
         position_session(on_row_7("..OOO.OOO", "..........X")), imm, 7,
         {"5,7"}, "NOVRA stopped your line of seven."},
        {"8: the opponent's line of eight",
         position_session(on_row_7("XOOOO.OOO", "..........X")), imm, 8,
         {"5,7"}, "NOVRA stopped your line of eight."},
        {"9: the opponent's line of nine", position_session(on_row_7("XOOOO.OOOOX")), imm, 9,
         {"5,7"}, "NOVRA stopped your line of nine."},
        {"10: an own open four", position_session(on_row_7(".....XXX")), imm, 10,
         {"4,7", "8,7"}, "NOVRA made an open four."},
        {"12: the opponent's open four", position_session(on_row_7(".....OOO", "..........X")),
         imm, 12, {"4,7", "8,7"}, "NOVRA blocked your open four."},
        // Searches 11 and 13 ask for level 3 alone and never fire: a three between foreign
        // stones goes on to the ranking.
        {"11 never fires: an own three between the opponent's stones",
         position_session(on_row_7("####OXXX.O####", "###############")),
         decision_stage::ranked, -1, {"5,6", "6,6", "7,6", "5,8", "6,8", "7,8"},
         "No threat of yours was bigger than its closed three or two open twos."},
        {"13 never fires: the opponent's three between own stones",
         position_session(on_row_7("....XOOO.X")), decision_stage::ranked, -1,
         {"3,6", "4,6", "5,6", "8,6", "9,6", "10,6", "3,8", "4,8", "5,8", "8,8", "9,8", "10,8"},
         "No threat of yours was bigger than its split closed three or open two."},
        {"ranked: the best attack stands", position_session(on_row_7("......XX", "..........O")),
         decision_stage::ranked, -1, {"5,7", "8,7"},
         "No threat of yours was bigger than its open three."},
        {"ranked: a block code beats the best attack",
         position_session(on_row_7(".....OO", "...........X")), decision_stage::ranked, -1,
         {"4,7", "7,7"},
         "NOVRA blocked your open three, a bigger threat than its own split closed three or "
         "open two."},
        {"fallback: the last move of a position list is 0,0, its own square the one left",
         hash_board({"0,0", "2,2"}, ""), decision_stage::fallback, -1, {"0,0"},
         "NOVRA found no square worth playing and played on the square of the last move 0,0."},
        {"fallback: the one empty square next to the last move",
         hash_board({"0,0", "2,2", "3,2"}, "TURN 2,2\n"), decision_stage::fallback, -1, {"3,2"},
         "NOVRA found no square worth playing and played next to the last move 2,2."},
        {"fallback: a last move off the board takes the first empty square",
         hash_board({"0,0", "4,4"}, "TURN 7,7\n"), decision_stage::fallback, -1, {"4,4"},
         "NOVRA found no square worth playing and played on the first empty square of the "
         "board."},
        {"opening: BEGIN plays the centre", "START 15\nBEGIN\n", decision_stage::opening, -1,
         {"7,7"}, "NOVRA opened on the centre of the board."},
    };
    // clang-format on
    return cases;
}

TEST(Explanation, EachStageAndImmediateSearchSaysWhatDecided) {
    for (const explained_case& c : explained_cases()) {
        SCOPED_TRACE(c.what);
        const move_explanation why = last_explanation(c.input, engine_path::fast);
        EXPECT_EQ(novra::stage_name(why.stage), std::string(novra::stage_name(c.stage)));
        EXPECT_EQ(why.search, c.search);
        EXPECT_EQ(choice_texts(why), c.choices);
        EXPECT_EQ(novra::sentence_of(why), c.sentence);
        if (why.draw >= 0) {
            EXPECT_EQ(why.choices[why.draw % why.choices.size()], why.move);
        } else {
            EXPECT_TRUE(why.stage == decision_stage::fallback ||
                        why.stage == decision_stage::opening);
            EXPECT_EQ(why.choices, novra::square_list{why.move});
        }
        if (why.stage == decision_stage::immediate) {
            EXPECT_EQ(novra::rule_of(why), novra::immediate_search_rows[c.search].words);
        }
    }
}

TEST(Explanation, TheReferenceExplainsEveryCaseAlike) {
    for (const explained_case& c : explained_cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(novra::explanation_json(last_explanation(c.input, engine_path::reference)),
                  novra::explanation_json(last_explanation(c.input, engine_path::fast)));
    }
}

TEST(Explanation, EveryImmediateSearchThatCanFireHasACase) {
    std::vector<bool> covered(novra::immediate_spec_count, false);
    for (const explained_case& c : explained_cases())
        if (c.stage == decision_stage::immediate) covered[c.search] = true;
    for (int row = 0; row < novra::immediate_spec_count; ++row)
        EXPECT_EQ(covered[row], novra::can_fire(novra::immediate_search_rows[row].search))
            << "immediate search " << row;
}

// The selection's outcome: what the block pass decided by, and every candidate with its codes.
TEST(Explanation, TheRankingTellsItsCandidatesAndItsDecision) {
    const move_explanation why =
        last_explanation(position_session(on_row_7(".....OO", "...........X")), engine_path::fast);
    ASSERT_EQ(why.stage, decision_stage::ranked);
    const novra::selection_outcome& s = why.ranking.selection;
    EXPECT_TRUE(s.block_decided);
    EXPECT_EQ(s.best_attack, 2);
    EXPECT_EQ(s.best_block, 5);
    EXPECT_EQ(s.lowest_residual, 0);
    EXPECT_EQ(novra::block_words(s.best_block), "open three");
    // Every candidate is there, in scan order; the squares chosen from are the ones with the
    // winning block code and the lowest residual code.
    novra::square_list chosen;
    for (std::size_t i = 0; i < why.ranking.candidates.size(); ++i) {
        const novra::graded_candidate& c = why.ranking.candidates[i];
        if (i > 0) {
            const novra::square p = why.ranking.candidates[i - 1].at;
            EXPECT_TRUE(p.y < c.at.y || (p.y == c.at.y && p.x < c.at.x)) << "scan order";
        }
        EXPECT_LE(c.grades.block_code, s.best_block);
        if (c.grades.block_code == s.best_block && c.grades.residual_code == s.lowest_residual)
            chosen.push_back(c.at);
    }
    EXPECT_EQ(chosen, why.choices);
    // A candidate without any grade is there too.
    const move_explanation walled =
        last_explanation(hash_board({"0,0", "2,2", "3,2"}, "TURN 2,2\n"), engine_path::fast);
    ASSERT_EQ(walled.ranking.candidates.size(), 1u) << "3,2 is the one candidate";
    EXPECT_EQ(walled.ranking.candidates[0].grades.attack_code, -1);
    EXPECT_EQ(walled.ranking.candidates[0].grades.block_code, -1);
}

TEST(Explanation, JsonHoldsTheFieldsScriptsRead) {
    const move_explanation why =
        last_explanation(position_session(on_row_7(".....XXX")), engine_path::fast);
    EXPECT_EQ(novra::explanation_json(why),
              R"({"move":"8,7","stage":"immediate","search":10,"rule":"makes an open four",)"
              R"("sentence":"NOVRA made an open four.","choices":["4,7","8,7"],)"
              R"("draw":1804289383,"candidates":[],"selection":null,"last_move":"0,0",)"
              R"("next_to_last":false,"width":15,"height":15})");
    const std::string ranked = novra::explanation_json(
        last_explanation(position_session(on_row_7(".....OO", "...........X")), engine_path::fast));
    for (const char* field :
         {R"("stage":"ranked")", R"("search":null)", R"({"square":"4,7","attack":)",
          R"("selection":{"best_attack":2,"attack_words":"split closed three or open two",)"
          R"("block_decided":true,"best_block":5,"block_words":"open three",)"
          R"("lowest_residual":0,"residual_words":"no four and no open three"})"})
        EXPECT_NE(ranked.find(field), std::string::npos) << field << " in " << ranked;
}

TEST(Explanation, TextLinesAreMarkedAndShowTheBoardAroundTheMove) {
    const move_explanation why =
        last_explanation(position_session(on_row_7(".....XXX")), engine_path::fast);
    const std::string text = novra::explanation_text(why);
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind(novra::explanation_prefix, 0), 0u) << line;
        all.push_back(line.substr(std::string(novra::explanation_prefix).size()));
    }
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[0], "NOVRA played 8,7 by the immediate stage (search 10): makes an open four");
    EXPECT_EQ(all[1], "NOVRA made an open four.");
    // Columns 4 to 12 and rows 3 to 11 around 8,7: the move in brackets, the other choice +.
    EXPECT_EQ(all[2], "      4  5  6  7  8  9 10 11 12");
    EXPECT_EQ(all[7], "  7  +  X  X  X [X] .  .  .  . ");
    EXPECT_EQ(all.back(), "chose from 2 squares in pick order, draw 1804289383 % 2 = 1: 4,7 8,7");
}

// The command's replies are the plain engine's, byte for byte, with the explanations between.
TEST(ExplainCommand, RepliesAreThoseOfThePlainEngine) {
    const std::string input =
        "START 15\nBEGIN\nTURN 8,8\nTURN 9,9\nTURN 6,6\nABOUT\nTURN 0,99\n"
        "TURN 10,10\nBOARD\n1,1,1\n2,2,2\nDONE\nTURN 3,3\nEND\n";
    const engine_result plain = run_engine(engine_under_test(), input);
    const engine_result text = run_engine(engine_under_test(), input, 20s, {"explain"});
    const engine_result json = run_engine(engine_under_test(), input, 20s, {"explain", "--json"});
    for (const engine_result* r : {&plain, &text, &json}) {
        EXPECT_EQ(r->status, 0);
        EXPECT_EQ(r->err, "");
        EXPECT_EQ(r->failure, "");
    }
    EXPECT_EQ(plain.out, session_replies(input));
    std::istringstream text_lines(text.out);
    std::string replies;
    int explanations = 0;
    std::string previous;
    for (std::string line; std::getline(text_lines, line); previous = line) {
        const bool why = line.rfind(novra::explanation_prefix, 0) == 0;
        if (!why) replies += line + "\n";
        if (why && previous.rfind(novra::explanation_prefix, 0) != 0) ++explanations;
    }
    EXPECT_EQ(replies, plain.out);
    std::string expected_json;
    for (const explained_line& line : explained_session(input))
        if (line.explained) expected_json += novra::explanation_json(line.why) + "\n";
    EXPECT_EQ(json.out, expected_json);
    EXPECT_EQ(explanations, 8) << "BEGIN, six TURNs (one refused) and the DONE";
}

TEST(ExplainCommand, AnUnknownArgumentGetsTheUsage) {
    const engine_result r =
        run_engine(engine_under_test(), "START 15\nBEGIN\n", 20s, {"explain", "--yaml"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "usage: pbrain-novra explain [--json] [--reference]\n");
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace novra_test
