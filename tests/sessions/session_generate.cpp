#include "tests/sessions/session_generate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "board/size_limits.h"
#include "protocol/command.h"
#include "tests/support/engine_pipe.h"
#include "tests/support/known_words.h"
#include "tests/support/manager_board.h"
#include "tests/support/split_mix.h"

namespace novra_sessions {

namespace {

namespace fs = std::filesystem;
using novra_test::engine_process;
using novra_test::manager_board;
using novra_test::parse_move;
using novra_test::split_mix;
using novra_test::square;
using Tarvane::max_board_side;
using Tarvane::min_board_side;

constexpr std::chrono::milliseconds reply_wait{10000};
// The engine reads this much of a line and drops the rest.
constexpr int longest_line = static_cast<int>(novra::max_line_length);

// What a session is built around. Session i holds feature (i - 1) mod feature_count at least
// once, besides whatever its draws add, so that a run of feature_count sessions holds them all
// whatever the engine replies.
enum class feature {
    turn_game,
    board_game,
    board_hash_owner,
    board_bad_owner,
    board_refused_entry,
    begin,
    restart_mid_game,
    refused_sizes,
    square_taken,
    square_off_board,
    square_negative,
    junk_line,
    unknown_command,
    lower_case,
    empty_line,
    long_line,
    line_of_149,
    crlf,
    info,
    about,
    smallest_side,
    largest_side,
    recstart,
    rectstart,
    end_ending,
    no_end_ending,
    swap2_block,
    none
};
constexpr int feature_count = static_cast<int>(feature::none);

// How the opponent's moves reach the engine during one game.
enum class relay { turn, board, mixed };

// Owners as a position list names them; 0 is an empty square.
constexpr int engine_stone = 1;
constexpr int opponent_stone = 2;
constexpr int blocked_square = 3;

// ---- texts --------------------------------------------------------------------------------

constexpr std::string_view unknown_commands[] = {
    "HELLO",     "TAKEBACK 3,4", "PLAY 7,7", "SWAP2BOARD,1", "SUGGEST",        "RESTART2",
    "TURNX 1,2", "STARTS 15",    "BOARDS",   "ENDX",         "DONE",           "START20",
    "7,7,1",     "3,3",          "ABOUTX",   "YXSHOWINFO",   "RECTSTART20,15",
};
constexpr std::string_view lower_case_commands[] = {
    "start 15",
    "turn 3,4",
    "about",
    "begin",
    "end",
    "restart",
    "board",
    "info timeout_turn 1000",
    "done",
    "Start 12",
    "Turn 2,2",
    "recstart 10,12",
    "rectstart 20,15",
    "eND",
    "About",
    "swap2board",
};
static_assert(novra_test::none_begins_with_a_command(unknown_commands),
              "a line meant as an unknown command begins with a command of the loop");
static_assert(novra_test::all_begin_with_a_miscased_command(lower_case_commands),
              "a line meant as a miscased command is a command, or no command in any case");
const char* const info_lines[] = {
    "INFO timeout_turn 5000",
    "INFO timeout_match 180000",
    "INFO max_memory 83886080",
    "INFO time_left 100000",
    "INFO game_type 1",
    "INFO rule 0",
    "INFO rule 1",
    "INFO evaluate 3,4",
    "INFO folder C:\\work\\novra",
    "INFO",
    "INFO 7,7",
};
const char* const blank_lines[] = {" ", "\t", "   ", " \t "};
std::string number_pair(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Refused sizes by family; a forced session writes one of each family.
constexpr int under_side = min_board_side - 1;
constexpr int over_side = max_board_side + 1;
const std::string zero_sizes[] = {"START 0", "RECSTART 0,0", "RECTSTART 0,12"};
const std::string under_sizes[] = {"START " + std::to_string(under_side),
                                   "RECSTART " + number_pair(under_side, min_board_side),
                                   "RECTSTART " + number_pair(12, under_side)};
const std::string over_sizes[] = {"START " + std::to_string(over_side),
                                  "RECSTART " + number_pair(min_board_side, over_side),
                                  "RECTSTART " + number_pair(over_side, max_board_side)};
const std::string negative_sizes[] = {"START -3", "RECSTART -3,10", "RECTSTART 10,-3"};
const std::string huge_sizes[] = {
    "START 99999999999", "START 2147483648",
    "START 4294967301",  "RECSTART 12345678901234567890,7",
    "START -2147483649", "RECTSTART 20,9999999999",
};
// Refused too, by the missing number or the blank for the comma.
const std::string odd_sizes[] = {"START", "RECSTART 20 15", "RECTSTART 7"};
// Lines the position list passes over.
const char* const list_noise[] = {"END",       "done",     "",      "ABOUT",  "TURN 2,2",
                                  "INFO list", "START 10", "BOARD", "RESTART"};
const int bad_owners[] = {0, 4, -1, 7, 12, 99};
// The lines that end a SWAP2BOARD block, and lines that look as if they might but do not.
const char* const block_ends[] = {"DONE", "DONE", "DONE", "DONE ", "DONE 7,7"};
const char* const block_noise[] = {"done",  "DONE,1",   "SWAP2BOARD", "END", "TURN 2,2",
                                   "BOARD", "START 10", "ABOUT",      ""};
// Bytes a line may carry that a text-mode reader or a careless splitter could trip over.
const char odd_bytes[] = {'\t',   '\v',   '\f',   '\x01', '\x1a', '\x7f',
                          '\x80', '\xc3', '\xa9', '\xff', '\0'};

std::string padded(std::string text, std::size_t length, char with = ' ') {
    if (text.size() < length) text.append(length - text.size(), with);
    return text;
}

std::string letters(split_mix& rng, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('A' + rng.between(0, 25));
    return text;
}

// The generator ends a game once two thirds of the board are taken: the engine's replies
// on a nearly full board say little more.
bool crowded(const manager_board& board) {
    return static_cast<int>(board.stones().size()) * 3 >= board.area() * 2;
}

// ---- one session --------------------------------------------------------------------------

// Builds one session while a live engine plays it. Every batch of lines goes to the engine
// followed by a line of its own, an unknown command the session never holds, whose reply marks
// the end of the batch's replies; it changes nothing on the board and draws nothing at random,
// so the engine that replays the file without it answers the same.
class session_builder {
public:
    session_builder(const std::string& engine, std::uint64_t seed, int index)
        : rng_{seed_for(seed, index)}, forced_(static_cast<feature>((index - 1) % feature_count)),
          engine_(engine) {}

    bool build(std::string& text, std::string& problem) {
        if (!engine_.failure().empty()) {
            problem = engine_.failure();
            return false;
        }
        crlf_ = forced_ == feature::crlf || rng_.one_in(6);
        const bool with_end = forced_ == feature::end_ending      ? true
                              : forced_ == feature::no_end_ending ? false
                                                                  : !rng_.one_in(3);
        moves_left_ = rng_.between(12, 45);
        if (rng_.one_in(3)) line("ABOUT");
        if (rng_.one_in(2)) line(rng_.pick(info_lines));
        const int games = rng_.between(1, 3);
        for (int g = 0; g < games && ok() && (g == 0 || moves_left_ > 0); ++g) play_game(g);
        if (ok()) finish(with_end);
        text = text_;
        problem = problem_;
        return ok();
    }

private:
    split_mix rng_;
    feature forced_;
    engine_process engine_;
    std::string text_;    // the session as the file holds it
    std::string unsent_;  // lines the live engine has not had yet
    manager_board board_;
    bool crlf_ = false;
    bool game_over_ = false;
    bool forced_list_done_ = false;
    int moves_left_ = 0;
    int batches_ = 0;
    std::string problem_;

    static std::uint64_t seed_for(std::uint64_t seed, int index) {
        split_mix mix{seed ^ (0xd1b54a32d192ed03ULL * static_cast<std::uint64_t>(index))};
        return mix.next();
    }

    bool ok() const { return problem_.empty(); }
    bool forced(feature f) const { return forced_ == f; }

    void line(const std::string& text) {
        const std::string whole = text + (crlf_ ? "\r\n" : "\n");
        text_ += whole;
        unsent_ += whole;
    }

    // Sends what is unsent and takes the engine's moves out of the replies.
    void flush() {
        if (!ok() || unsent_.empty()) return;
        const std::string marker = "#novra-sessions-batch-" + std::to_string(++batches_);
        if (!engine_.send(unsent_ + marker + "\n", reply_wait)) {
            problem_ = "the engine stopped reading";
            return;
        }
        unsent_.clear();
        const std::string end_of_batch = "UNKNOWN command " + marker;
        for (;;) {
            std::string reply;
            if (!engine_.next_line(reply, reply_wait)) {
                problem_ = engine_.output_closed() ? "the engine closed its output"
                                                   : "no reply within 10 s";
                if (!engine_.error_output().empty())
                    problem_ += "; stderr: " + engine_.error_output();
                return;
            }
            if (reply == end_of_batch) return;
            square s;
            if (parse_move(reply, s) && board_.place(s, engine_stone) && board_.five_through(s))
                game_over_ = true;
        }
    }

    // ---- games ----------------------------------------------------------------------------

    void play_game(int game) {
        set_up_board(game);
        if (game == 0) forced_noise();
        const relay how = game == 0 ? first_relay() : static_cast<relay>(rng_.between(0, 2));
        game_over_ = false;
        const int moves = std::min(moves_left_, move_cap());
        open_game(how, game == 0 && forced(feature::begin));
        for (int m = 0; m < moves && !game_over_ && ok(); ++m) {
            --moves_left_;
            if (game == 0 && m == 2 && forced_game_event(how)) continue;
            if (rng_.one_in(6)) noise(random_noise());
            if (rng_.one_in(40)) {
                restart(how);
            } else if (rng_.one_in(14)) {
                refused_turn(
                    static_cast<feature>(rng_.between(static_cast<int>(feature::square_taken),
                                                      static_cast<int>(feature::square_negative))));
            } else {
                opponent_move(how);
            }
            if (crowded(board_)) game_over_ = true;
        }
    }

    relay first_relay() {
        switch (forced_) {
            case feature::turn_game:
            case feature::square_taken: return relay::turn;
            case feature::board_game:
            case feature::board_hash_owner:
            case feature::board_bad_owner:
            case feature::board_refused_entry: return relay::board;
            default: return static_cast<relay>(rng_.between(0, 2));
        }
    }

    // Few moves on big boards: the engine's reply grows with the board, and a session must
    // stay short under an emulator too.
    int move_cap() const {
        const int area = board_.area();
        if (area >= 2500) return 6;
        if (area >= 900) return 10;
        return std::max(3, std::min(area / 3, 30));
    }

    int any_side() {
        const int r = rng_.between(0, 99);
        if (r < 8) return rng_.between(min_board_side, 9);
        if (r < 70) return rng_.between(10, 20);
        if (r < 92) return rng_.between(21, 40);
        return rng_.between(41, max_board_side);
    }

    square pick_size(feature f) {
        square size{};
        if (f == feature::smallest_side || f == feature::largest_side) {
            const int side = f == feature::smallest_side ? min_board_side : max_board_side;
            const int other_up_to = f == feature::smallest_side ? 12 : 40;
            size = {side, rng_.one_in(2) ? side : rng_.between(min_board_side, other_up_to)};
            if (rng_.one_in(2)) std::swap(size.x, size.y);
        } else if (f == feature::recstart || f == feature::rectstart) {
            do size = {rng_.between(min_board_side, 30), rng_.between(min_board_side, 30)};
            while (size.x == size.y);
        } else {
            size.x = any_side();
            size.y = rng_.one_in(3) ? any_side() : size.x;
        }
        return size;
    }

    void set_up_board(int game) {
        const feature f = game == 0 ? forced_ : feature::none;
        const bool size_forced = f == feature::smallest_side || f == feature::largest_side ||
                                 f == feature::recstart || f == feature::rectstart;
        if (game == 0 && !size_forced && rng_.one_in(8)) return;  // the start-up 10 x 10
        const square size = pick_size(f);
        const int w = size.x;
        const int h = size.y;
        if (game > 0 && w == board_.width() && h == board_.height() && rng_.one_in(2)) {
            line("RESTART");
        } else if (f == feature::recstart || f == feature::rectstart || w != h || rng_.one_in(2)) {
            const bool rect = f == feature::rectstart || (f != feature::recstart && rng_.one_in(2));
            line((rect ? "RECTSTART " : "RECSTART ") + number_pair(w, h));
        } else {
            line("START " + std::to_string(w));
        }
        board_.reset(w, h);
        flush();
    }

    void open_game(relay how, bool forced_begin) {
        const int r = forced_begin ? 0 : rng_.between(0, 9);
        if (r < 4) {
            line("BEGIN");
            flush();
        } else if (r == 4 && how != relay::turn && board_.area() <= 1600) {
            position_list(nullptr);  // the engine opens on an empty list
        }
    }

    bool forced_game_event(relay how) {
        switch (forced_) {
            case feature::restart_mid_game: restart(how); return true;
            case feature::square_taken: {
                // The manager sends the same move twice.
                const square s = opponent_square();
                turn(s);
                line("TURN " + number_pair(s.x, s.y));
                flush();
                return true;
            }
            case feature::square_off_board:
            case feature::square_negative: refused_turn(forced_); return true;
            default: return false;
        }
    }

    void restart(relay how) {
        line("RESTART");
        board_.reset(board_.width(), board_.height());
        flush();
        open_game(how, false);
    }

    // Mostly next to the stones already there, as players play.
    square opponent_square() {
        const int w = board_.width();
        const int h = board_.height();
        if (board_.stones().empty()) {
            const square s{w / 2 + rng_.between(-2, 2), h / 2 + rng_.between(-2, 2)};
            if (board_.is_free(s)) return s;
        }
        for (int tries = 0; tries < 40; ++tries) {
            square s{rng_.between(0, w - 1), rng_.between(0, h - 1)};
            if (!board_.stones().empty() && !rng_.one_in(6)) {
                const square near = rng_.pick(board_.stones());
                s = {near.x + rng_.between(-2, 2), near.y + rng_.between(-2, 2)};
            }
            if (board_.is_free(s)) return s;
        }
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (board_.is_free({x, y})) return {x, y};
        return {-1, -1};  // full: a refused move, and the game ends
    }

    void opponent_move(relay how) {
        const square s = opponent_square();
        if (s.x < 0) {
            game_over_ = true;
            return;
        }
        const bool as_list = how == relay::board || (how == relay::mixed && rng_.one_in(2));
        if (as_list)
            position_list(&s);
        else
            turn(s);
    }

    // The same move in the spellings a manager may use.
    std::string turn_text(square s) {
        const std::string plain = "TURN " + number_pair(s.x, s.y);
        if (!rng_.one_in(8)) return plain;
        switch (rng_.between(0, 8)) {
            case 0: return "TURN  " + number_pair(s.x, s.y);
            case 1: return "  " + plain;
            case 2: return "TURN\t" + number_pair(s.x, s.y);
            case 3: return plain + " ";
            case 4: return "TURN +" + std::to_string(s.x) + ",+" + std::to_string(s.y);
            case 5: return "TURN 00" + number_pair(s.x, s.y);
            case 6: return plain + ",7";
            case 7: return padded(plain, longest_line);
            default: return padded(plain, longest_line) + "0,0 and more past the end";
        }
    }

    void turn(square s) {
        line(turn_text(s));
        if (board_.place(s, opponent_stone) && board_.five_through(s)) game_over_ = true;
        flush();
    }

    void refused_turn(feature kind) {
        const int w = board_.width();
        const int h = board_.height();
        std::string text;
        if (kind == feature::square_taken && !board_.stones().empty()) {
            const square s = rng_.pick(board_.stones());
            text = "TURN " + number_pair(s.x, s.y);
        } else if (kind == feature::square_negative) {
            const std::string negative[] = {
                number_pair(-1, rng_.between(0, h - 1)),
                number_pair(rng_.between(0, w - 1), -1),
                number_pair(-rng_.between(2, 50), -rng_.between(1, 9)),
                "-2147483648,0",
                "-99999999999,1",
            };
            text = "TURN " + rng_.pick(negative);
        } else {
            const std::string off[] = {
                number_pair(w, rng_.between(0, h - 1)),
                number_pair(rng_.between(0, w - 1), h),
                number_pair(w + rng_.between(0, 5), h + rng_.between(0, 5)),
                number_pair(max_board_side, max_board_side),
                "1000000,3",
                "99999999999,2",
            };
            text = "TURN " + rng_.pick(off);
        }
        line(text);
        flush();
    }

    // ---- position lists -------------------------------------------------------------------

    struct entry {
        std::string text;
        square at;
        int owner;  // 0: the line places nothing
    };

    std::string entry_text(square s, int owner) {
        const std::string plain = number_pair(s.x, s.y) + "," + std::to_string(owner);
        if (!rng_.one_in(10)) return plain;
        return rng_.one_in(2) ? " " + std::to_string(s.x) + ", " + std::to_string(s.y) + ", " +
                                    std::to_string(owner)
                              : plain + " ";
    }

    void insert_anywhere(std::vector<entry>& entries, entry e) {
        const int at = rng_.between(0, static_cast<int>(entries.size()));
        entries.insert(entries.begin() + at, std::move(e));
    }

    square free_square_off(const square* taken_too) {
        for (int tries = 0; tries < 40; ++tries) {
            const square s{rng_.between(0, board_.width() - 1),
                           rng_.between(0, board_.height() - 1)};
            if (board_.is_free(s) &&
                !(taken_too != nullptr && taken_too->x == s.x && taken_too->y == s.y))
                return s;
        }
        return {-1, -1};
    }

    // The whole position, as a manager sends it, with the opponent's new move when there is
    // one, and now and then what such a list may also hold.
    void position_list(const square* new_move) {
        std::vector<entry> entries;
        for (const square& s : board_.stones()) entries.push_back({"", s, board_.owner(s)});
        for (std::size_t i = entries.size(); i > 1; --i)
            std::swap(entries[i - 1], entries[rng_.next() % i]);
        if (new_move != nullptr) entries.push_back({"", *new_move, opponent_stone});
        for (entry& e : entries) e.text = entry_text(e.at, e.owner);

        const bool first_forced = !forced_list_done_;
        forced_list_done_ = true;
        if ((first_forced && forced(feature::board_hash_owner)) || rng_.one_in(6)) {
            const square s = free_square_off(new_move);
            if (s.x >= 0)
                insert_anywhere(entries, {entry_text(s, blocked_square), s, blocked_square});
        }
        if ((first_forced && forced(feature::board_bad_owner)) || rng_.one_in(6)) {
            const square s{rng_.between(0, board_.width() - 1),
                           rng_.between(0, board_.height() - 1)};
            insert_anywhere(entries, {entry_text(s, rng_.pick(bad_owners)), s, 0});
        }
        if ((first_forced && forced(feature::board_refused_entry)) || rng_.one_in(6)) {
            const int owner = rng_.between(engine_stone, opponent_stone);
            square s{-1 - rng_.between(0, 3), rng_.between(0, board_.height() - 1)};
            if (!entries.empty() && rng_.one_in(2))
                s = entries[rng_.next() % entries.size()].at;  // a square listed already
            else if (rng_.one_in(2))
                s = {rng_.between(0, board_.width() - 1), board_.height() + rng_.between(0, 3)};
            entries.push_back({entry_text(s, owner), s, owner});  // after what it repeats
        }
        if (rng_.one_in(8)) {
            const square s{rng_.between(0, board_.width() - 1),
                           rng_.between(0, board_.height() - 1)};
            insert_anywhere(entries, {number_pair(s.x, s.y), s, 0});
        }
        if (rng_.one_in(8)) insert_anywhere(entries, {rng_.pick(list_noise), {0, 0}, 0});

        line("BOARD");
        board_.reset(board_.width(), board_.height());
        for (const entry& e : entries) {
            line(e.text);
            if (e.owner >= engine_stone && e.owner <= blocked_square) board_.place(e.at, e.owner);
        }
        const char* const done_lines[] = {"DONE", "DONE", "DONE", "DONE", "DONE ", "DONE 0,0"};
        line(rng_.pick(done_lines));
        if (new_move != nullptr && board_.owner(*new_move) == opponent_stone &&
            board_.five_through(*new_move))
            game_over_ = true;
        flush();
    }

    // ---- lines that leave the board as it is ----------------------------------------------

    feature random_noise() {
        const feature kinds[] = {
            feature::junk_line,  feature::unknown_command, feature::lower_case,
            feature::empty_line, feature::long_line,       feature::line_of_149,
            feature::info,       feature::about,           feature::refused_sizes,
            feature::begin,      feature::swap2_block,
        };
        return rng_.pick(kinds);
    }

    void forced_noise() {
        switch (forced_) {
            case feature::junk_line:
            case feature::unknown_command:
            case feature::lower_case:
            case feature::empty_line:
            case feature::long_line:
            case feature::line_of_149:
            case feature::info:
            case feature::about:
            case feature::swap2_block: noise(forced_); break;
            case feature::refused_sizes: {
                std::vector<std::string> all = {rng_.pick(zero_sizes), rng_.pick(under_sizes),
                                                rng_.pick(over_sizes), rng_.pick(negative_sizes),
                                                rng_.pick(huge_sizes)};
                for (std::size_t i = all.size(); i > 1; --i)
                    std::swap(all[i - 1], all[rng_.next() % i]);
                for (const std::string& text : all) line(text);
                flush();
                break;
            }
            default: break;
        }
    }

    std::string junk() {
        static const char lead[] = "@#$%&*~^!?<>[]{}|/;:'\"`=_.";
        std::string text(1, lead[rng_.next() % (sizeof lead - 1)]);
        const int length = rng_.between(0, 40);
        for (int i = 0; i < length; ++i) text += static_cast<char>(rng_.between(32, 126));
        if (rng_.one_in(3)) {
            const std::size_t at = 1 + rng_.next() % text.size();
            text.insert(at, 1, rng_.pick(odd_bytes));
        }
        return text;
    }

    // Longer than the engine reads; what survives the cut decides the reply.
    std::string long_line() {
        const std::size_t past = longest_line + 1 + rng_.between(0, 250);
        switch (rng_.between(0, 4)) {
            case 0: return padded("INFO ", past, 'i');
            case 1: return letters(rng_, past);
            case 2: return std::string(longest_line + rng_.between(0, 50), ' ') + "ABOUT";
            case 3: return padded("START", longest_line - 1) + "15";  // cut to START 1
            default: return padded("ABOUT", longest_line) + "X" + letters(rng_, 20);
        }
    }

    // Read whole, and not one character more would fit.
    std::string line_of_149() {
        switch (rng_.between(0, 3)) {
            case 0: return padded("INFO ", longest_line, 'i');
            case 1: return padded("ABOUT", longest_line);
            case 2: return letters(rng_, longest_line);
            default: return padded("START", longest_line - 1) + "4";
        }
    }

    // A manager's Swap2 request: a few stones, now and then a line that only looks like the
    // end or a command, then DONE. The engine answers its first line alone and plays nothing.
    void swap2_block() {
        line(rng_.one_in(4) ? "SWAP2BOARD 1" : "SWAP2BOARD");
        for (int stones = rng_.between(0, 3); stones > 0; --stones) {
            const square s{rng_.between(0, board_.width() - 1),
                           rng_.between(0, board_.height() - 1)};
            line(rng_.one_in(3) ? entry_text(s, rng_.between(engine_stone, opponent_stone))
                                : number_pair(s.x, s.y));
            if (rng_.one_in(5)) line(rng_.pick(block_noise));
        }
        line(rng_.pick(block_ends));
    }

    void noise(feature kind) {
        switch (kind) {
            case feature::junk_line: line(junk()); break;
            case feature::unknown_command: line(std::string(rng_.pick(unknown_commands))); break;
            case feature::lower_case: line(std::string(rng_.pick(lower_case_commands))); break;
            case feature::empty_line:
                line("");
                if (rng_.one_in(2)) line(rng_.pick(blank_lines));
                break;
            case feature::long_line: line(long_line()); break;
            case feature::line_of_149: line(line_of_149()); break;
            case feature::info: line(rng_.pick(info_lines)); break;
            case feature::about: line("ABOUT"); break;
            case feature::refused_sizes: {
                const std::string* families[] = {zero_sizes, under_sizes, over_sizes,
                                                 negative_sizes, odd_sizes};
                line(rng_.one_in(3) ? rng_.pick(huge_sizes)
                                    : families[rng_.between(0, 4)][rng_.between(0, 2)]);
                break;
            }
            case feature::begin: line("BEGIN"); break;  // the engine plays the centre if free
            case feature::swap2_block: swap2_block(); break;
            default: break;
        }
        flush();
    }

    // ---- the end --------------------------------------------------------------------------

    void finish(bool with_end) {
        std::string after;  // lines the engine never reads: past END, or cut by the end of input
        if (with_end) {
            line("END");
            if (rng_.one_in(6)) after = std::string("ABOUT") + (crlf_ ? "\r\n" : "\n");
        } else if (rng_.one_in(2)) {
            const square s = opponent_square();
            const std::string last[] = {
                "ABOUT", "INFO time_left 1000", "TURN " + number_pair(s.x, s.y), "HELLO",
                "SWAP2BOARD" + std::string(crlf_ ? "\r\n" : "\n") + number_pair(s.x, s.y)};
            after = rng_.pick(last);  // the input ends without a newline
        }
        if (!with_end) flush();
        if (ok() && !unsent_.empty() && !engine_.send(unsent_, reply_wait))
            problem_ = "the engine stopped reading before END";
        text_ += after;
        engine_.close_input();
        const novra_test::engine_result end = engine_.finish(reply_wait);
        if (!ok()) return;
        if (end.timed_out)
            problem_ = "the engine did not exit at the end of the session";
        else if (!end.err.empty())
            problem_ = "the engine wrote on standard error: " + end.err;
    }
};

bool holds_sessions(const fs::path& dir) {
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".in") return true;
    return false;
}

}  // namespace

std::string session_file_name(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "session-%04d.in", index);
    return name;
}

int generate_sessions(const generate_options& options) {
    const fs::path dir(options.out_dir);
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", options.out_dir.c_str(),
                     error.message().c_str());
        return 2;
    }
    if (holds_sessions(dir)) {
        std::fprintf(stderr, "%s holds sessions already: give an empty or a new directory\n",
                     options.out_dir.c_str());
        return 2;
    }
    for (int i = 1; i <= options.count; ++i) {
        std::string text;
        std::string problem;
        if (!session_builder(options.engine, options.seed, i).build(text, problem)) {
            std::fprintf(stderr, "%s: %s\n", session_file_name(i).c_str(), problem.c_str());
            return 2;
        }
        const fs::path file = dir / session_file_name(i);
        std::ofstream out(file, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 2;
        }
    }
    std::printf("%d sessions in %s\n", options.count, options.out_dir.c_str());
    return 0;
}

}  // namespace novra_sessions
