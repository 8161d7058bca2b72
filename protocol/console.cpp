#include "protocol/console.h"

#include <cerrno>
#include <cstddef>
#include <ios>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace novra {

namespace {

constexpr int input_fd = 0;
constexpr int output_fd = 1;

#ifdef _WIN32

// The C runtime's descriptors start in text mode, which would turn every LF written into
// CR LF and end the input at a 0x1A byte.
void set_up_descriptors() {
    _setmode(input_fd, _O_BINARY);
    _setmode(output_fd, _O_BINARY);
}

long read_some(char* into, std::size_t size) {
    return _read(input_fd, into, static_cast<unsigned>(size));
}

long write_some(const char* from, std::size_t size) {
    return _write(output_fd, from, static_cast<unsigned>(size));
}

// Anonymous pipes and consoles block; a descriptor that still reports a busy wait gets a pause.
void wait_until_ready(int) { Sleep(1); }

#else

void set_up_descriptors() {
    // A manager that has closed our output gets no reply; the write fails and the conversation
    // ends as at the end of the input, instead of SIGPIPE ending the process.
    signal(SIGPIPE, SIG_IGN);
}

long read_some(char* into, std::size_t size) { return ::read(input_fd, into, size); }

long write_some(const char* from, std::size_t size) { return ::write(output_fd, from, size); }

void wait_until_ready(int fd) {
    pollfd ready{fd, static_cast<short>(fd == input_fd ? POLLIN : POLLOUT), 0};
    ::poll(&ready, 1, -1);  // an interrupted wait just tries the descriptor again
}

#endif

// A descriptor with nothing to give or take right now: wait for it, no error.
bool worth_waiting(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

void prepare_console() { set_up_descriptors(); }

console_input::int_type console_input::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
        const long n = read_some(buffer_, sizeof buffer_);
        if (n > 0) {
            setg(buffer_, buffer_, buffer_ + n);
            return traits_type::to_int_type(*gptr());
        }
        if (n == 0) return traits_type::eof();
        const int error = errno;
        if (!worth_waiting(error))
            throw std::ios_base::failure("standard input",
                                         std::error_code(error, std::generic_category()));
        if (error != EINTR) wait_until_ready(input_fd);
    }
}

console_output::console_output() { setp(buffer_, buffer_ + sizeof buffer_); }

console_output::~console_output() { sync(); }

console_output::int_type console_output::overflow(int_type c) {
    if (!write_pending()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int console_output::sync() { return write_pending() ? 0 : -1; }

bool console_output::write_pending() {
    if (failed_) return false;
    const char* from = pbase();
    while (from < pptr()) {
        const long n = write_some(from, static_cast<std::size_t>(pptr() - from));
        if (n > 0) {
            from += n;
            continue;
        }
        const int error = errno;
        if (n < 0 && worth_waiting(error)) {
            if (error != EINTR) wait_until_ready(output_fd);
            continue;
        }
        failed_ = true;
        return false;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return true;
}

}  // namespace novra
