// An explanation of a move in words: the stage's name, the rule that decided, one sentence
// for a player, and the words of a code, all taken from the rule tables' own words.
#pragma once

#include <string>

#include "engine/explanation.h"

namespace novra {

// "immediate", "ranked", "fallback", "opening" or "none".
const char* stage_name(decision_stage stage);

// The words of a code on its list, or "no grade" for -1.
std::string attack_words(int code);
std::string block_words(int code);
std::string residual_words(int code);

// The rule that decided, for a person reading a trace: "completes five", "blocks the
// opponent's open three (block 5 beats the best attack 3)", ...
std::string rule_of(const move_explanation& why);

// One sentence for the player NOVRA plays against: "NOVRA blocked your open four."
std::string sentence_of(const move_explanation& why);

// "x,y".
std::string square_text(square s);

}  // namespace novra
