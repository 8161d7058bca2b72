// Fast path: a set of points of a symbol board, one bit each, so that a square joins or
// leaves it in one step however many it holds, and it is read in the order of the points,
// which is the scan order of the board.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace novra {

class square_set {
public:
    // Empty, for points 0 .. points - 1.
    void reset(std::size_t points) { words_.assign((points + word_bits - 1) / word_bits, 0); }
    void clear() { std::fill(words_.begin(), words_.end(), 0); }
    void insert(int at) { words_[word_of(at)] |= bit_of(at); }
    void erase(int at) { words_[word_of(at)] &= ~bit_of(at); }
    bool contains(int at) const { return (words_[word_of(at)] & bit_of(at)) != 0; }
    // Every point of `other` from `from` up to `to` (not included) joins, and perhaps a few
    // more of it next to them; `other` is a set for as many points.
    void unite_between(const square_set& other, int from, int to) {
        if (from >= to) return;
        for (int w = word_of(from); w <= word_of(to - 1); ++w) words_[w] |= other.words_[w];
    }
    // Every point from `from` up to `to` (not included) leaves, and perhaps a few more next
    // to them.
    void clear_between(int from, int to) {
        if (from >= to) return;
        std::fill(words_.begin() + word_of(from), words_.begin() + word_of(to - 1) + 1, 0);
    }

    // Each point of the set from `from` up to `to` (not included), in order.
    template <typename Visit>
    void for_each_between(int from, int to, Visit&& visit) const {
        if (from >= to) return;
        const int last = word_of(to - 1);
        for (int w = word_of(from); w <= last; ++w) {
            std::uint64_t bits = words_[w];
            if (w == word_of(from)) bits &= ~(bit_of(from) - 1);
            if (w == last && bit_of(to - 1) != top_bit) bits &= (bit_of(to - 1) << 1) - 1;
            for (; bits != 0; bits &= bits - 1) visit(w * word_bits + __builtin_ctzll(bits));
        }
    }

    // The points of the set in order.
    class iterator {
    public:
        iterator(const square_set& set, std::size_t word) : set_(&set), word_(word) { settle(); }
        int operator*() const {
            return static_cast<int>(word_) * word_bits + __builtin_ctzll(bits_);
        }
        iterator& operator++() {
            bits_ &= bits_ - 1;
            if (bits_ == 0) {
                ++word_;
                settle();
            }
            return *this;
        }
        bool operator!=(const iterator& other) const {
            return word_ != other.word_ || bits_ != other.bits_;
        }

    private:
        void settle() {
            for (bits_ = 0; word_ < set_->words_.size(); ++word_)
                if ((bits_ = set_->words_[word_]) != 0) return;
        }
        const square_set* set_;
        std::size_t word_;
        std::uint64_t bits_ = 0;
    };
    iterator begin() const { return iterator(*this, 0); }
    iterator end() const { return iterator(*this, words_.size()); }

    friend bool operator==(const square_set& a, const square_set& b) {
        return a.words_ == b.words_;
    }
    friend bool operator!=(const square_set& a, const square_set& b) { return !(a == b); }

private:
    static constexpr int word_bits = 64;
    static constexpr std::uint64_t top_bit = std::uint64_t{1} << (word_bits - 1);
    // Points are never negative: unsigned, the division and the remainder are a shift and a mask.
    static int word_of(int at) { return static_cast<int>(static_cast<unsigned>(at) / word_bits); }
    static std::uint64_t bit_of(int at) {
        return std::uint64_t{1} << (static_cast<unsigned>(at) % word_bits);
    }

    std::vector<std::uint64_t> words_;
};

}  // namespace novra
