// quorvel-board: the board emulator served on a pseudo-terminal.
// The first line of standard output is the device path to use as the port name; after an "unplug" and
// a "plug" on standard input, the new device's path follows as another line.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "board/emulator.h"
#include "board/server.h"
#include "board/trace.h"
#include "platform/version.h"

namespace {

// Runs one emulated board behind a pseudo-terminal until SIGINT or SIGTERM arrives. The arguments
// become fault settings and file paths; then the trace, the board and the Socket are built in that
// order, because the later ones refer to the earlier. After the first plug a detached thread obeys
// standard input while the main thread waits for the signal, and both reach the device through the
// same locked Socket. The emulator outlives each pseudo-terminal, so unplugging and plugging again
// serves the same board object on a new device.
void PrintUsage(std::ostream& out) {
    out << "usage: quorvel-board [--link PATH] [--trace FILE] [--eeprom FILE] [--silent] [--ignore CODE]...\n"
           "                     [--status CODE=VALUE]... [--delay MS] [--split] [--noise]\n"
           "                     [--truncate CODE]... [--oversize CODE]...   (numbers decimal or 0x-hex)\n"
           "       quorvel-board --help | --version\n"
           "standard input: press N, release N (buttons 1-4), unplug, plug; one a line\n";
}

int Usage() {
    PrintUsage(std::cerr);
    return 2;
}

// Base 0 lets strtol take decimal and 0x-hex: "0x1F" gives 31. The whole text must be a number, so
// "12x" fails because end stops at the x, and a value too large for long comes back as LONG_MAX
// and fails the range test against the maxima used here.
bool ParseNumber(const std::string& text, long max, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value     = std::strtol(text.c_str(), &end, 0);
    return end && *end == '\0' && value >= 0 && value <= max;
}

// The bound of 255 makes the narrowing cast lossless; code keeps its old value when the text is
// refused.
bool ParseCode(const std::string& text, std::uint8_t& code) {
    long v = 0;
    if (!ParseNumber(text, 255, v)) return false;
    code = static_cast<std::uint8_t>(v);
    return true;
}

// The board on its pseudo-terminal, which "unplug" takes away (the device vanishes, the peer's port
// hangs up, --link goes) and "plug" brings back on a new pseudo-terminal (--link points to it again).
class Socket {
  public:
    Socket(quorvel::BoardEmulator& board, quorvel::FrameTrace& trace, std::string link)
        : board_(board), trace_(trace), link_(std::move(link)) {}

    // Prints the new device's path as a line of its own.
    bool Plug() {
        // The command thread and the main thread both plug and unplug, so the lock covers the
        // whole change of server_ and link.
        std::lock_guard guard(lock_);
        // A second "plug" while the device is there succeeds without printing a path or changing
        // the device.
        if (server_) return true;
        server_ = quorvel::BoardServer::Start(board_, trace_);
        if (!server_) {
            std::cerr << "quorvel-board: no pseudo-terminal\n";
            return false;
        }
        // symlink refuses a name that exists, so whatever an earlier run left at the link path is
        // removed first.
        if (!link_.empty()) {
            ::unlink(link_.c_str());
            if (::symlink(server_->DevicePath().c_str(), link_.c_str()) != 0) {
                std::cerr << "quorvel-board: cannot link " << link_ << "\n";
                return false;
            }
        }
        std::printf("%s\n", server_->DevicePath().c_str());
        // Standard output into a pipe is block-buffered; without the flush a script waiting for
        // the path would not get it.
        std::fflush(stdout);
        return true;
    }

    void Unplug() {
        std::lock_guard guard(lock_);
        // The link goes before the device, so it does not point to a path that has already
        // vanished.
        if (!link_.empty()) ::unlink(link_.c_str());
        server_.reset();
    }

  private:
    // Held by reference: the board and the trace must outlive the Socket.
    quorvel::BoardEmulator& board_;
    quorvel::FrameTrace& trace_;
    const std::string link_;
    std::mutex lock_;
    std::unique_ptr<quorvel::BoardServer> server_;
};

// press N / release N / unplug / plug, one per line; anything else is ignored. The end of input changes
// nothing.
void ReadCommands(quorvel::BoardEmulator& board, Socket& socket) {
    std::string pending;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) return;
        // One read may bring part of a line or several lines. Whatever follows the last line feed
        // stays in pending for the next read, and a last line with no line feed is not carried
        // out.
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t lf;
        while ((lf = pending.find('\n')) != std::string::npos) {
            std::istringstream line(pending.substr(0, lf));
            pending.erase(0, lf + 1);
            // These two words must be the entire line. They then fall through to the button
            // parsing, which skips them because no number follows.
            if (line.str() == "unplug") socket.Unplug();
            if (line.str() == "plug") socket.Plug();
            std::string verb, extra;
            int number = 0;
            // A button line is a verb, a number and nothing more: "press 2" passes, while "press
            // 5", "press" and "press 2 x" are skipped.
            if (!(line >> verb >> number) || (line >> extra) || number < 1 || number > 4) continue;
            if (verb == "press")
                board.SetButton(number, true);
            else if (verb == "release")
                board.SetButton(number, false);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    quorvel::BoardFaults faults;
    std::string linkPath, tracePath, eepromPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the option's value and moves i past it. With no argument left it returns false, so
        // the chain below runs on to its final else and prints the usage.
        auto next             = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string value;
        std::uint8_t code = 0;
        long number       = 0;
        if (arg == "--help" || arg == "--version") {
            if (arg == "--help")
                PrintUsage(std::cout);
            else
                std::cout << "quorvel-board " << quorvel::kVersion << "\n";
            return std::cout.flush() ? 0 : 1;
        }
        if (arg == "--silent")
            faults.silent = true;
        else if (arg == "--split")
            faults.split = true;
        else if (arg == "--noise")
            faults.noise = true;
        else if (arg == "--link" && next(linkPath))
            continue;
        else if (arg == "--trace" && next(tracePath))
            continue;
        else if (arg == "--eeprom" && next(eepromPath))
            continue;
        else if (arg == "--ignore" && next(value) && ParseCode(value, code))
            faults.ignore.insert(code);
        else if (arg == "--truncate" && next(value) && ParseCode(value, code))
            faults.truncate.insert(code);
        else if (arg == "--oversize" && next(value) && ParseCode(value, code))
            faults.oversize.insert(code);
        else if (arg == "--delay" && next(value) && ParseNumber(value, 60000, number))
            faults.delayMs = static_cast<int>(number);
        else if (arg == "--status" && next(value)) {
            // Split at the first '=': "0x10=3" makes the board's status for code 16 equal to 3.
            // Both halves must fit a byte.
            const auto eq       = value.find('=');
            std::uint8_t status = 0;
            if (eq == std::string::npos || !ParseCode(value.substr(0, eq), code) ||
                !ParseCode(value.substr(eq + 1), status))
                return Usage();
            faults.status[code] = status;
        } else {
            return Usage();
        }
    }

    // SIGINT and SIGTERM are taken by sigwait below, in order, after everything is up.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the command thread starts, because new threads inherit the mask. A thread
    // with the signal unblocked could take it with the default action and end the process before
    // the link is removed.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    quorvel::FrameTrace trace;
    if (!tracePath.empty() && !trace.AppendToFile(tracePath)) {
        std::cerr << "quorvel-board: cannot open " << tracePath << "\n";
        return 2;
    }
    quorvel::BoardEmulator board(eepromPath);
    // The faults are in place before a peer can open the device.
    board.SetFaults(faults);
    Socket socket(board, trace, linkPath);
    if (!socket.Plug()) return 1;

    std::thread(ReadCommands, std::ref(board), std::ref(socket)).detach();
    int signal = 0;
    sigwait(&stopSignals, &signal);
    socket.Unplug();
    return 0;
}
