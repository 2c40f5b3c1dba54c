// quorvel-board as a child process for the tool tests: started with its arguments, the device line it
// prints read, its standard input at hand for the buttons, stopped by a signal. Needs QUORVEL_BOARD_PATH.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace quorvel::test {

class BoardProcess {
  public:
    BoardProcess() = default;
    BoardProcess(const BoardProcess&)            = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;
    ~BoardProcess() { Stop(SIGKILL); }

    // Starts quorvel-board with these arguments (after its name) and returns the device line it prints
    // first, without its LF; empty when none came within 5 s.
    std::string Start(const std::vector<std::string>& arguments) {
        Stop(SIGTERM);
        int in[2], out[2];
        if (::pipe(in) != 0) return {};
        if (::pipe(out) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return {};
        }
        std::vector<std::string> args{"quorvel-board"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(QUORVEL_BOARD_PATH, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        in_  = in[1];
        out_ = out[0];
        return ReadLine();
    }

    // The next line it prints (a new device after "plug"), without its LF; empty when none came
    // within 5 s.
    std::string ReadLine() {
        for (;;) {
            if (const std::size_t lf = buffered_.find('\n'); lf != std::string::npos) {
                std::string line = buffered_.substr(0, lf);
                buffered_.erase(0, lf + 1);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return {};
            char buffer[256];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return {};
            buffered_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Writes to its standard input; false when not all of it went.
    bool Say(const std::string& lines) {
        return ::write(in_, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    }
    // The end of its standard input.
    void CloseInput() { Close(in_); }

    pid_t Pid() const { return pid_; }
    // The test waited for its end itself.
    void Reaped() { pid_ = -1; }

    // Sends the signal if it still runs and waits for its end; closes its pipes.
    void Stop(int signal) {
        if (pid_ > 0) {
            ::kill(pid_, signal);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        Close(in_);
        Close(out_);
        buffered_.clear();
    }

  private:
    static void Close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffered_; // what it printed after the last line read
};

} // namespace quorvel::test
