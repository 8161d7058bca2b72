// Runs the engine binary as a tournament manager does: commands through a pipe on its standard
// input, everything it writes on standard output and standard error collected.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace novra_test {

struct engine_result {
    std::string out;
    std::string err;
    // The exit status when the engine exited, 128 + the signal when a signal ended it.
    int status = -1;
    // The engine was still running at the deadline and was killed.
    bool timed_out = false;
    // Why the engine could not be started or watched, empty when all went well.
    std::string failure;
};

// Where the engine's standard input comes from.
struct engine_input {
    enum kind {
        pipe,              // the pipe that send() writes
        nonblocking_pipe,  // the same, its reading end set O_NONBLOCK
        descriptor,        // `fd`, which the caller keeps and closes
        closed,            // no standard input at all
    } what = pipe;
    int fd = -1;
};

// One running engine. Every wait has a deadline, so that a hang fails a test instead of
// blocking it; a process still running when the object goes is killed. The engine runs in a
// process group of its own, so that an interrupt from the terminal reaches the driver alone.
class engine_process {
public:
    // `args` follow the program's name on its command line.
    explicit engine_process(const std::string& path, engine_input input = {},
                            const std::vector<std::string>& args = {});
    ~engine_process();
    engine_process(const engine_process&) = delete;
    engine_process& operator=(const engine_process&) = delete;

    // Writes all of the text, collecting output meanwhile. False if the engine stopped
    // reading or the deadline passed.
    bool send(const std::string& text, std::chrono::milliseconds timeout);
    // The next complete line of standard output, without its newline. False if none arrived
    // before the deadline or the output ended.
    bool next_line(std::string& line, std::chrono::milliseconds timeout);
    // Ends the engine's input.
    void close_input();
    // Stops reading the engine's output, as a manager that has gone away: the engine's next
    // write meets a pipe without a reader.
    void close_output();
    // Why the engine could not be started or watched, empty while all goes well.
    const std::string& failure() const { return result_.failure; }
    // Output read but not yet taken by next_line, and standard error so far.
    const std::string& unread_output() const { return result_.out; }
    const std::string& error_output() const { return result_.err; }
    // The engine has closed its standard output (it ended, or will write no more).
    bool output_closed() const { return out_ < 0; }
    // Waits for the engine to end and returns what it wrote that no next_line took.
    engine_result finish(std::chrono::milliseconds timeout);

private:
    // Waits once for any pipe to be ready and moves what is ready. False at the deadline.
    bool pump(std::chrono::steady_clock::time_point deadline, const std::string* input,
              std::size_t* written);

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    engine_result result_;
};

// The whole input at once, the input closed, the engine waited for.
engine_result run_engine(const std::string& path, const std::string& input,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20),
                         const std::vector<std::string>& args = {});

}  // namespace novra_test
