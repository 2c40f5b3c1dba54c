// A peer that polls a board as fast as it can: a status poll, its reply, the next poll at once.
//   bench_flood DEVICE SECONDS
// Prints the polls answered and their rate.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_flood DEVICE SECONDS\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    const std::uint8_t request[]      = {0x77, 0x70, 0x61, 0x10, 0, 0, 0, 0x0A};
    constexpr std::size_t kReplyBytes = 8 + 24 + 2; // header, status block, checksum
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    long answered  = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::write(fd, request, sizeof request) != sizeof request) break;
        std::size_t got = 0;
        std::uint8_t buffer[256];
        while (got < kReplyBytes) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) break;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got >= kReplyBytes) ++answered;
    }
    std::printf("%ld polls answered, %.0f a second\n", answered,
                static_cast<double>(answered) / std::atof(argv[2]));
    ::close(fd);
    return 0;
}
