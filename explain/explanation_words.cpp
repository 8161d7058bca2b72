#include "explain/explanation_words.h"

#include "engine/tables.h"

namespace novra {

namespace {

template <std::size_t N>
std::string words_on(const code_words (&table)[N], int code) {
    if (code < 0) return "no grade";
    const char* words = words_of(table, code);
    return words != nullptr ? words : "code " + std::to_string(code);
}

std::string code_and_words(int code, const std::string& words) {
    return words + " (" + std::to_string(code) + ")";
}

// The ninth square the fallback tries is the last move's own, empty after a refused TURN or
// at the DONE of a position list, whose last move is 0,0.
std::string fallback_place(const move_explanation& why) {
    if (!why.next_to_last) return "on the first empty square of the board";
    if (why.move == why.last_move) return "on the square of the last move " + square_text(why.move);
    return "next to the last move " + square_text(why.last_move);
}

std::string ranked_rule(const move_explanation& why) {
    const selection_outcome& s = why.ranking.selection;
    if (s.block_decided)
        return "blocks the opponent's " + code_and_words(s.best_block, block_words(s.best_block)) +
               ", which beats the best attack " +
               code_and_words(s.best_attack, attack_words(s.best_attack)) +
               ", with the least left to the opponent: " +
               code_and_words(s.lowest_residual, residual_words(s.lowest_residual));
    return "makes the best attack " + code_and_words(s.best_attack, attack_words(s.best_attack)) +
           "; no block code is above it";
}

}  // namespace

const char* stage_name(decision_stage stage) {
    switch (stage) {
        case decision_stage::immediate: return "immediate";
        case decision_stage::ranked: return "ranked";
        case decision_stage::fallback: return "fallback";
        case decision_stage::opening: return "opening";
        case decision_stage::none: break;
    }
    return "none";
}

std::string attack_words(int code) { return words_on(attack_code_words, code); }
std::string block_words(int code) { return words_on(block_code_words, code); }
std::string residual_words(int code) { return words_on(residual_code_words, code); }

std::string square_text(square s) { return std::to_string(s.x) + "," + std::to_string(s.y); }

std::string rule_of(const move_explanation& why) {
    switch (why.stage) {
        case decision_stage::immediate: return immediate_search_rows[why.search].words;
        case decision_stage::ranked: return ranked_rule(why);
        case decision_stage::fallback:
            return (why.ranking.candidates.empty() ? "no candidate square near the stones"
                                                   : "no candidate left after the selection") +
                   std::string("; plays ") + fallback_place(why);
        case decision_stage::opening: return "opens on the centre of the board";
        case decision_stage::none: break;
    }
    return "no square to play";
}

std::string sentence_of(const move_explanation& why) {
    const selection_outcome& s = why.ranking.selection;
    switch (why.stage) {
        case decision_stage::immediate:
            return immediate_search_rows[why.search].told + std::string(".");
        case decision_stage::ranked:
            if (s.block_decided)
                return "NOVRA blocked your " + block_words(s.best_block) +
                       (s.best_attack > 0
                            ? ", a bigger threat than its own " + attack_words(s.best_attack)
                            : std::string()) +
                       ".";
            if (s.best_attack > 0)
                return "No threat of yours was bigger than its " + attack_words(s.best_attack) +
                       ".";
            return "Nothing on the board was a threat yet: NOVRA played near the stones.";
        case decision_stage::fallback:
            return "NOVRA found no square worth playing and played " + fallback_place(why) + ".";
        case decision_stage::opening: return "NOVRA opened on the centre of the board.";
        case decision_stage::none: break;
    }
    return "NOVRA had no square to play.";
}

}  // namespace novra
