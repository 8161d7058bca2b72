#include "explain/explanation_text.h"

#include <algorithm>
#include <cstdio>

#include "explain/explanation_words.h"

namespace novra {

namespace {

constexpr int picture_reach = 4;     // squares shown on each side of the move
constexpr int candidates_shown = 5;  // the best few, as the selection ranks them

void add_line(std::string& out, const std::string& line) {
    out += explanation_prefix;
    out += line;
    out += '\n';
}

std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

bool is_choice(const move_explanation& why, int x, int y) {
    return std::find(why.choices.begin(), why.choices.end(), square{x, y}) != why.choices.end();
}

// The board around the move: the move in brackets, the other squares chosen from as +.
void add_picture(std::string& out, const move_explanation& why) {
    const int x0 = std::max(0, why.move.x - picture_reach);
    const int x1 = std::min(why.width - 1, why.move.x + picture_reach);
    const int y0 = std::max(0, why.move.y - picture_reach);
    const int y1 = std::min(why.height - 1, why.move.y + picture_reach);
    std::string header = "    ";
    for (int x = x0; x <= x1; ++x) header += padded(std::to_string(x), 3);
    add_line(out, header);
    for (int y = y0; y <= y1; ++y) {
        std::string row = padded(std::to_string(y), 3) + " ";
        for (int x = x0; x <= x1; ++x) {
            const char symbol = why.position[static_cast<std::size_t>(y) * why.width + x];
            if (square{x, y} == why.move)
                row += "[X]";
            else if (symbol == ' ')
                row += is_choice(why, x, y) ? " + " : " . ";
            else
                row += std::string(" ") + symbol + " ";
        }
        add_line(out, row);
    }
}

void add_choices(std::string& out, const move_explanation& why) {
    std::string line;
    if (why.draw >= 0) {
        const std::size_t n = why.choices.size();
        line = "chose from " + std::to_string(n) + (n == 1 ? " square" : " squares") +
               " in pick order, draw " + std::to_string(why.draw) + " % " + std::to_string(n) +
               " = " + std::to_string(why.draw % static_cast<int>(n)) + ":";
    } else {
        line = "no draw, one square:";
    }
    for (const square s : why.choices) line += " " + square_text(s);
    add_line(out, line);
}

// The candidates in the order the selection prefers them, scan order among equals.
std::vector<graded_candidate> best_first(const move_explanation& why) {
    std::vector<graded_candidate> order = why.ranking.candidates;
    const bool by_block = why.ranking.selection.block_decided;
    std::stable_sort(order.begin(), order.end(),
                     [by_block](const graded_candidate& a, const graded_candidate& b) {
                         if (!by_block) return a.grades.attack_code > b.grades.attack_code;
                         if (a.grades.block_code != b.grades.block_code)
                             return a.grades.block_code > b.grades.block_code;
                         return a.grades.residual_code < b.grades.residual_code;
                     });
    return order;
}

std::string code_text(const char* name, int code, const std::string& words) {
    return std::string(name) + " " + std::to_string(code) + (code >= 0 ? " (" + words + ")" : "");
}

void add_candidates(std::string& out, const move_explanation& why) {
    if (!why.ranked) return;
    const std::size_t n = why.ranking.candidates.size();
    add_line(out, std::to_string(n) + (n == 1 ? " candidate" : " candidates") +
                      (n > 0 ? ", the best first:" : ""));
    const std::vector<graded_candidate> order = best_first(why);
    for (std::size_t i = 0; i < order.size() && i < candidates_shown; ++i) {
        const threat_grades& g = order[i].grades;
        add_line(out, "  " + padded(square_text(order[i].at), 7) + "  " +
                          code_text("attack", g.attack_code, attack_words(g.attack_code)) + ", " +
                          code_text("block", g.block_code, block_words(g.block_code)) + ", " +
                          code_text("residual", g.residual_code, residual_words(g.residual_code)));
    }
}

std::string stage_line(const move_explanation& why) {
    std::string line =
        "NOVRA played " + square_text(why.move) + " by the " + stage_name(why.stage) + " stage";
    if (why.stage == decision_stage::immediate)
        line += " (search " + std::to_string(why.search) + ")";
    return line + ": " + rule_of(why);
}

}  // namespace

std::string explanation_text(const move_explanation& why) {
    std::string out;
    add_line(out, stage_line(why));
    add_line(out, sentence_of(why));
    add_picture(out, why);
    add_choices(out, why);
    add_candidates(out, why);
    return out;
}

}  // namespace novra
