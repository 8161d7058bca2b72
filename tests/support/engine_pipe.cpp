#include "tests/support/engine_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace novra_test {

namespace {

using clock = std::chrono::steady_clock;

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what is there; false at the end of the stream.
bool drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

}  // namespace

engine_process::engine_process(const std::string& path, engine_input input,
                               const std::vector<std::string>& args) {
    // An engine that stops reading early must not take the test program down with it.
    signal(SIGPIPE, SIG_IGN);

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        result_.failure = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        result_.failure = std::string("pipe: ") + std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        result_.failure = std::string("pipe: ") + std::strerror(errno);
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (input.what) {
        case engine_input::nonblocking_pipe: set_nonblocking(in[0]); [[fallthrough]];
        case engine_input::pipe: posix_spawn_file_actions_adddup2(&actions, in[0], 0); break;
        case engine_input::descriptor:
            posix_spawn_file_actions_adddup2(&actions, input.fd, 0);
            break;
        case engine_input::closed: posix_spawn_file_actions_addclose(&actions, 0); break;
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The engine starts with SIGPIPE as a manager leaves it, not ignored as here.
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned =
        posix_spawn(&pid_, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    if (spawned != 0) {
        pid_ = -1;
        result_.failure = "posix_spawn " + path + ": " + std::strerror(spawned);
        close_fd(in_);
        close_fd(out_);
        close_fd(err_);
        return;
    }
    if (input.what == engine_input::descriptor || input.what == engine_input::closed) close_fd(in_);
    if (in_ >= 0) set_nonblocking(in_);
    set_nonblocking(out_);
    set_nonblocking(err_);
}

engine_process::~engine_process() {
    close_fd(in_);
    close_fd(out_);
    close_fd(err_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

bool engine_process::pump(clock::time_point deadline, const std::string* input,
                          std::size_t* written) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[3];
    int count = 0;
    auto watch = [&](int fd, short events) {
        if (fd >= 0) fds[count++] = pollfd{fd, events, 0};
    };
    watch(out_, POLLIN);
    watch(err_, POLLIN);
    if (input != nullptr) watch(in_, POLLOUT);
    if (count == 0) return true;
    if (poll(fds, static_cast<nfds_t>(count), static_cast<int>(left.count())) < 0)
        return errno == EINTR;
    for (int i = 0; i < count; ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == in_) {
            const ssize_t n = ::write(in_, input->data() + *written, input->size() - *written);
            if (n > 0) {
                *written += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                close_fd(in_);  // the engine has stopped reading
            }
        } else if (fds[i].fd == out_) {
            if (!drain(out_, result_.out)) close_fd(out_);
        } else if (fds[i].fd == err_) {
            if (!drain(err_, result_.err)) close_fd(err_);
        }
    }
    return true;
}

bool engine_process::send(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = clock::now() + timeout;
    std::size_t written = 0;
    while (written < text.size()) {
        if (in_ < 0) return false;
        if (!pump(deadline, &text, &written)) return false;
    }
    return true;
}

bool engine_process::next_line(std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = clock::now() + timeout;
    for (;;) {
        const std::size_t end = result_.out.find('\n');
        if (end != std::string::npos) {
            line = result_.out.substr(0, end);
            result_.out.erase(0, end + 1);
            return true;
        }
        if (out_ < 0) return false;
        if (!pump(deadline, nullptr, nullptr)) return false;
    }
}

void engine_process::close_input() { close_fd(in_); }

void engine_process::close_output() { close_fd(out_); }

engine_result engine_process::finish(std::chrono::milliseconds timeout) {
    const auto deadline = clock::now() + timeout;
    while (out_ >= 0 || err_ >= 0) {
        if (!pump(deadline, nullptr, nullptr)) {
            result_.timed_out = true;
            break;
        }
    }
    if (pid_ > 0) {
        if (result_.timed_out) kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (WIFEXITED(status))
            result_.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result_.status = 128 + WTERMSIG(status);
    }
    return result_;
}

engine_result run_engine(const std::string& path, const std::string& input,
                         std::chrono::milliseconds timeout, const std::vector<std::string>& args) {
    engine_process engine(path, {}, args);
    const auto deadline = clock::now() + timeout;
    // A refused write (the engine stopped reading) shows in what finish collects.
    engine.send(input, timeout);
    engine.close_input();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    return engine.finish(std::max(left, std::chrono::milliseconds(1)));
}

}  // namespace novra_test
