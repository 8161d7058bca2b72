// A stream buffer that hands its text over a few characters at a time, as a pipe may, so
// that lines end, begin or lie whole in a read wherever the reads cut them: the line readers'
// tests and the session's run every input through it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <streambuf>
#include <string>
#include <utility>

namespace novra_test {

// `chunk` characters a read; with no chunk size, a buffer without a get area that gives one
// character a call.
class chunked_input : public std::streambuf {
public:
    chunked_input(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (at_ == text_.size()) return traits_type::eof();
        if (chunk_ == 0) return traits_type::to_int_type(text_[at_]);
        const std::size_t n = std::min(chunk_, text_.size() - at_);
        setg(&text_[at_], &text_[at_], &text_[at_] + n);
        at_ += n;
        return traits_type::to_int_type(*gptr());
    }
    int_type uflow() override {
        if (chunk_ != 0) return std::streambuf::uflow();
        if (at_ == text_.size()) return traits_type::eof();
        return traits_type::to_int_type(text_[at_++]);
    }

private:
    std::string text_;
    std::size_t chunk_;
    std::size_t at_ = 0;
};

}  // namespace novra_test
