// The console: standard input and output as the engine's one channel to the manager, behaving
// the same on every platform. This is the only place in the engine that knows the platform.
#pragma once

#include <streambuf>

namespace novra {

// Sets up the standard streams before anything is read or written: bytes pass unchanged in
// both directions (no CR LF for LF, no end-of-file byte 0x1A), and a reader that has gone away
// makes a write fail instead of ending the process.
void prepare_console();

// Standard input read straight from its descriptor. A read that would block or was interrupted
// waits for input and goes on; any other read error throws std::ios_base::failure, which
// read_line takes as the end of the input.
class console_input : public std::streambuf {
protected:
    int_type underflow() override;

private:
    char buffer_[4096];
};

// Standard output written straight to its descriptor when flushed. A write that would block or
// was interrupted waits and goes on; any other write error fails the stream for good.
class console_output : public std::streambuf {
public:
    console_output();
    ~console_output() override;
    console_output(const console_output&) = delete;
    console_output& operator=(const console_output&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool write_pending();

    char buffer_[4096];
    bool failed_ = false;
};

}  // namespace novra
