#include "explain/explanation_json.h"

#include "explain/explanation_words.h"

namespace novra {

namespace {

// The words come from the engine's own tables and hold no character JSON escapes, but a
// string is escaped all the same so that the output stays JSON whatever the words become.
void add_string(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

void add_field(std::string& out, const char* name) {
    if (out.back() != '{') out += ',';
    out += '"';
    out += name;
    out += "\":";
}

void add_int_or_null(std::string& out, bool present, int value) {
    out += present ? std::to_string(value) : "null";
}

void add_string_or_null(std::string& out, bool present, const std::string& text) {
    if (present)
        add_string(out, text);
    else
        out += "null";
}

void add_choices(std::string& out, const square_list& choices) {
    out += '[';
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) out += ',';
        add_string(out, square_text(choices[i]));
    }
    out += ']';
}

void add_candidates(std::string& out, const std::vector<graded_candidate>& candidates) {
    out += '[';
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const graded_candidate& c = candidates[i];
        if (i > 0) out += ',';
        out += "{\"square\":";
        add_string(out, square_text(c.at));
        out += ",\"attack\":" + std::to_string(c.grades.attack_code);
        out += ",\"block\":" + std::to_string(c.grades.block_code);
        out += ",\"residual\":" + std::to_string(c.grades.residual_code) + "}";
    }
    out += ']';
}

void add_selection(std::string& out, const move_explanation& why) {
    if (!why.ranked) {
        out += "null";
        return;
    }
    const selection_outcome& s = why.ranking.selection;
    out += "{\"best_attack\":" + std::to_string(s.best_attack);
    out += ",\"attack_words\":";
    add_string(out, attack_words(s.best_attack));
    out += ",\"block_decided\":";
    out += s.block_decided ? "true" : "false";
    out += ",\"best_block\":";
    add_int_or_null(out, s.block_decided, s.best_block);
    out += ",\"block_words\":";
    add_string_or_null(out, s.block_decided, block_words(s.best_block));
    out += ",\"lowest_residual\":";
    add_int_or_null(out, s.block_decided, s.lowest_residual);
    out += ",\"residual_words\":";
    add_string_or_null(out, s.block_decided, residual_words(s.lowest_residual));
    out += '}';
}

}  // namespace

std::string explanation_json(const move_explanation& why) {
    std::string out = "{";
    add_field(out, "move");
    add_string(out, square_text(why.move));
    add_field(out, "stage");
    add_string(out, stage_name(why.stage));
    add_field(out, "search");
    add_int_or_null(out, why.stage == decision_stage::immediate, why.search);
    add_field(out, "rule");
    add_string(out, rule_of(why));
    add_field(out, "sentence");
    add_string(out, sentence_of(why));
    add_field(out, "choices");
    add_choices(out, why.choices);
    add_field(out, "draw");
    add_int_or_null(out, why.draw >= 0, why.draw);
    add_field(out, "candidates");
    add_candidates(out, why.ranking.candidates);
    add_field(out, "selection");
    add_selection(out, why);
    add_field(out, "last_move");
    if (why.stage == decision_stage::opening)
        out += "null";
    else
        add_string(out, square_text(why.last_move));
    add_field(out, "next_to_last");
    out += why.next_to_last ? "true" : "false";
    add_field(out, "width");
    out += std::to_string(why.width);
    add_field(out, "height");
    out += std::to_string(why.height);
    out += '}';
    return out;
}

}  // namespace novra
