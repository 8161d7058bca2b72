// Candidate squares and their selection, for both paths: which empty squares near the stones
// are tried, the grades recorded for them in scan order, and the two passes that keep the best.
#pragma once

#include <vector>

#include "engine/pattern.h"
#include "engine/threat_grades.h"

namespace novra {

// The graded candidates in scan order.
struct candidate_grades {
    std::vector<int> attack_grades;
    square_list attack_squares;
    std::vector<int> block_grades;
    square_list block_squares;
    std::vector<int> residual_grades;

    void clear();
    // Inline: the graded path records thousands of candidates a reply on a crowded board.
    void record(square s, const threat_grades& grades) {
        if (grades.attack_code >= 0) {
            attack_grades.push_back(grades.attack_code);
            attack_squares.push_back(s);
        }
        if (grades.block_code >= 0) {
            block_grades.push_back(grades.block_code);
            block_squares.push_back(s);
            residual_grades.push_back(grades.residual_code);
        }
    }
    friend bool operator==(const candidate_grades& a, const candidate_grades& b) {
        return a.attack_grades == b.attack_grades && a.attack_squares == b.attack_squares &&
               a.block_grades == b.block_grades && a.block_squares == b.block_squares &&
               a.residual_grades == b.residual_grades;
    }
};

// The residual code the selection starts from, above every residual code a trial gives.
constexpr int no_residual_yet = 255;

// One candidate as its trial graded it, for an explanation of the choice.
struct graded_candidate {
    square at;
    threat_grades grades;
};

// What the two selection passes decided by: the best attack code A (0 when none), the highest
// block code that reached A, whether a block code beat A and so decided, and the running
// lowest residual code of the squares that block it (no_residual_yet until one does).
struct selection_outcome {
    int best_attack = 0;
    int best_block = 0;
    bool block_decided = false;
    int lowest_residual = no_residual_yet;
};

// What a ranking can tell about itself when asked: every candidate tried, in scan order, with
// its three codes (both -1 included), and what the selection decided by.
struct ranking_record {
    std::vector<graded_candidate> candidates;
    selection_outcome selection;
};

// Reads the live cell's stored runs, brought up to date first on a board that defers them: a
// stone one step away, or an empty neighbour with a short run (zero in cells never scanned)
// and a square beyond on the board.
bool is_candidate(const cell_grid& board, int x, int y);

// The two selection passes: the best attack codes, unless a block code beats them; then the
// highest block code with the lowest residual code, one running minimum over the whole pass.
// With an outcome, also says what decided.
void select_best_squares(const candidate_grades& grades, square_list& best_squares,
                         selection_outcome* outcome = nullptr);

// The same two passes, with the candidates handed over one by one in scan order, each by a
// number that grows in scan order (a point of the caller's): the first pass runs as they come,
// and the second, once they are all in, over those whose block code beat the best attack code
// so far, since a block code that does not beat the best one of the whole pass changes nothing
// the second pass keeps.
class running_selection {
public:
    void take(int point, const threat_grades& grades) {
        const int a = grades.attack_code;
        if (a > best_attack_) {
            best_points_.clear();
            best_attack_ = a;
            best_points_.push_back(point);
        } else if (a == best_attack_) {
            best_points_.push_back(point);
        }
        if (grades.block_code <= best_attack_) return;
        block_points_.push_back(point);
        block_grades_.push_back(grades.block_code);
        residual_grades_.push_back(grades.residual_code);
    }
    // The points of the best squares, in scan order.
    void finish(std::vector<int>& best_points, selection_outcome* outcome = nullptr);
    // Nothing taken yet; the storage stays for the next selection.
    void restart() {
        best_attack_ = 0;
        best_points_.clear();
        block_points_.clear();
        block_grades_.clear();
        residual_grades_.clear();
    }

private:
    int best_attack_ = 0;
    std::vector<int> best_points_;
    std::vector<int> block_points_;
    std::vector<int> block_grades_;
    std::vector<int> residual_grades_;
};

}  // namespace novra
