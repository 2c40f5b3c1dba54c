#include "program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/text_encoding.h"

namespace quorvel::tool {

std::optional<ProgramSource> ReadProgramFile(const std::string& path, FileEncoding encoding,
                                             std::string& error) {
    const bool standardInput = path == "-";
    const int fd             = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const auto fail          = [&](const std::string& why) {
        error = "cannot read " + path + ": " + why;
        if (fd >= 0 && !standardInput) ::close(fd);
        return std::nullopt;
    };
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));

    // Whole, since the encoding is known only once every byte is seen; the limit keeps it small.
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
        if (total > kMaxProgramFileBytes)
            return fail("larger than " + std::to_string(kMaxProgramFileBytes) +
                        " bytes, not a Quorvel program");
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    if (!standardInput) ::close(fd);
    const bool utf8 = encoding == FileEncoding::Utf8 ||
                      (encoding == FileEncoding::Detect && DetectTextEncoding(bytes) == TextEncoding::Utf8);
    return ProgramSource::FromFileBytes(utf8 ? WithoutByteOrderMark(bytes) : std::string_view(bytes), utf8);
}

bool PrintCheck(const ProgramSource& source) {
    auto program               = std::make_unique<CheckedProgram>();
    const CheckMessage message = CheckProgram(source.Lines(), *program);
    std::printf("%s\n", message.text.c_str());
    if (message.colour != MessageColour::clGreen) return false;
    for (std::size_t i = 0; i < program->imageWordCount; ++i)
        std::printf("%04X\n", static_cast<unsigned>(program->programImage[i]));
    return true;
}

bool OutputWritten(std::string& error) {
    // std::cout writes through stdio here (synchronised), so this one flush covers both.
    errno              = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int why      = errno != 0 ? errno : EIO;
    if (flushed && !std::ferror(stdout) && std::cout) return true;
    error = std::string("cannot write the output: ") + std::strerror(why);
    return false;
}

} // namespace quorvel::tool
