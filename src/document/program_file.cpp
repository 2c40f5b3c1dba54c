/*
 * Turns the bytes of a program file into lines and lines back into bytes. A read by path opens the
 * file and hands the descriptor to the other overload, which gathers the bytes under the size
 * limit and passes them to FromBytes. The encoding is settled there once for the whole file; the
 * lines keep their own bytes, and Text and Source convert them by the utf8 flag. Writing goes
 * through EncodeProgramFile, which produces CP1251 whatever the file was read as.
 */
#include "document/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "language/program_lines.h"
#include "platform/cp1251.h"
#include "platform/text_encoding.h"

namespace quorvel {

ProgramFile ProgramFile::FromBytes(std::string_view bytes, FileEncoding encoding) {
    ProgramFile file;
    // Detection runs only for Detect; a stated Cp1251 is taken as it is, and a byte-order mark is
    // then left in the first line.
    file.utf8 = encoding == FileEncoding::Utf8 ||
                (encoding == FileEncoding::Detect && DetectTextEncoding(bytes) == TextEncoding::Utf8);
    file.lines = SplitProgramLines(file.utf8 ? WithoutByteOrderMark(bytes) : bytes);
    return file;
}

std::string ProgramFile::Text() const {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // LF goes between lines only, so "a" and "b" give "a\nb" with no LF at the end.
        if (i > 0) text += '\n';
        text += utf8 ? lines[i] : Cp1251ToUtf8(lines[i]);
    }
    return text;
}

ProgramSource ProgramFile::Source() const {
    ProgramSource source;
    for (const std::string& line : lines) {
        if (utf8)
            source.AppendUtf8(line);
        else
            source.AppendCp1251(line);
    }
    return source;
}

ProgramFileRead ReadProgramFile(int fd, FileEncoding encoding) {
    ProgramFileRead result;
    const auto fail = [&](int error) {
        result.status = FileReadStatus::Failed;
        result.error  = error;
        return result;
    };
    const auto tooLarge = [&] {
        result.status = FileReadStatus::TooLarge;
        return result;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > kMaxProgramFileBytes) return tooLarge();

    // Whole, since the encoding is known only once every byte is seen; the limit keeps it small. The
    // size is checked again on what was read: a file may grow while it is read, and a device has none.
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A signal may interrupt the read before any byte arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        if (n == 0) break;
        // Tested before appending, so bytes never exceeds the limit; a file of exactly that size
        // is accepted.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxProgramFileBytes) return tooLarge();
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    result.status = FileReadStatus::Read;
    result.file   = ProgramFile::FromBytes(bytes, encoding);
    return result;
}

ProgramFileRead ReadProgramFile(const std::string& path, FileEncoding encoding) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ProgramFileRead result;
        // The status is Failed by default, so only the error number is filled in.
        result.error = errno;
        return result;
    }
    ProgramFileRead result = ReadProgramFile(fd, encoding);
    ::close(fd);
    return result;
}

EncodedProgramFile EncodeProgramFile(const std::vector<std::string>& utf8Lines) {
    EncodedProgramFile file;
    for (std::size_t i = 0; i < utf8Lines.size(); ++i) {
        const Cp1251Encoding encoded = Utf8ToCp1251(utf8Lines[i]);
        // The bytes encoded so far are dropped, so a caller never gets part of a file; i counts
        // from 0, the reported line from 1.
        if (encoded.invalid) return {{}, i + 1};
        file.bytes += encoded.bytes;
        file.bytes += "\r\n";
    }
    return file;
}

} // namespace quorvel
