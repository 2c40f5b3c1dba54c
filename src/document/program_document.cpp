#include "document/program_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "language/program_source.h"
#include "platform/durable_file.h"

namespace quorvel {
namespace {

// A whole file; nothing when it cannot be opened or is a directory.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        result.append(text.substr(start, at - start));
        result.append(to);
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

} // namespace

ProgramDocument::ProgramDocument(CheckedProgram& program, std::string programsFolder,
                                 std::optional<std::string> recoveryFolder)
    : program_(program), programsFolder_(std::move(programsFolder)),
      recoveryFolder_(std::move(recoveryFolder)) {
    openFileName_ = saveFileName_ = printName_ = DefaultPath();
}

void ProgramDocument::Start(std::string_view text) {
    knownText_ = savedText_ = checkedText_ = std::string(text);
    Invalidate();
}

// After New, Open and Save: the text on the screen is the one in the file (or the new one), seen as is.
void ProgramDocument::AcceptAsSaved(std::string_view text, std::string file) {
    savedText_ = knownText_ = std::string(text);
    file_                   = std::move(file);
    fileNotInFileForm_      = false;
    example_.clear();
    RemoveRecovery();
}

void ProgramDocument::MadeNew(std::string_view text) {
    AcceptAsSaved(text, {});
    Invalidate();
}

void ProgramDocument::Opened(std::string_view text, bool notInFileForm) {
    printName_ = openFileName_;
    AcceptAsSaved(text, openFileName_);
    fileNotInFileForm_ = notInFileForm;
    Invalidate();
}

void ProgramDocument::OpenedExample(std::string_view text, std::string title) {
    AcceptAsSaved(text, {});
    example_ = std::move(title);
    Invalidate();
}

// Saving does not void the image: the text has not changed.
void ProgramDocument::Saved(std::string_view text) {
    printName_ = saveFileName_;
    AcceptAsSaved(text, saveFileName_);
}

// The text just read is the one the image stands for: the change test compares against it too, so
// typing that came before the check does not void the image a moment later.
CheckMessage ProgramDocument::Check(std::string_view text) {
    const ProgramSource source = ProgramSource::FromEditorText(text);
    CheckMessage message       = CheckProgram(source.Lines(), program_);
    checkedText_ = knownText_ = std::string(text);
    return message;
}

// By content: a character replaced by another of the same length is a change too.
bool ProgramDocument::TextChanged(std::string_view text) {
    if (text == knownText_) return false;
    knownText_ = std::string(text);
    Invalidate(); // the program must be checked again before an upload
    return true;
}

// The image stands for the text that was checked; an edit since, even one the change test has not
// seen yet, means it is not the program on the screen.
UploadCheck ProgramDocument::CheckUpload(std::string_view text, const std::function<bool()>& linkUp) {
    if (text != checkedText_) Invalidate();
    if (program_.imageWordCount == 0) return UploadCheck::NotChecked;
    if (linkUp && !linkUp()) return UploadCheck::NoLink;
    return UploadCheck::Ready;
}

std::string ProgramDocument::Name() const {
    if (!example_.empty()) return kExampleNamePrefix + example_;
    const std::string path  = SaveProposal();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------------------------------------------
// The recovery file.
//
// The file the work belongs to is kept in a second, small file beside the text: the text file stays
// exactly as it always was (an older copy of the program still reads it), and a header line could be
// taken for a line of the program, which may be anything, a comment included.

std::string ProgramDocument::RecoveryPath() const {
    return recoveryFolder_ ? *recoveryFolder_ + kRecoveryFileName : std::string();
}

std::string ProgramDocument::RecoveryNamePath() const {
    return recoveryFolder_ ? *recoveryFolder_ + kRecoveryNameFileName : std::string();
}

// UTF-8, so that no character is lost whatever CP1251 can hold; CR LF as the program's files have.
// Written whole to a temporary file and renamed over the old one. The name of the text's file (its
// path's bytes, as the system has them) goes beside it; a text without a file has none.
std::string ProgramDocument::KeepRecovery(std::string_view text) const {
    if (!recoveryFolder_ || !HasWorkToLose(text)) return {};
    if (!WriteFileDurably(RecoveryPath(), ReplaceAll(text, "\n", "\r\n") + "\r\n", ".new")) return {};
    // Without its name the text is still offered, as new work: better than not at all.
    if (file_.empty() || !WriteFileDurably(RecoveryNamePath(), file_, ".new"))
        ::unlink(RecoveryNamePath().c_str());
    return RecoveryPath();
}

void ProgramDocument::RemoveRecovery() const {
    if (!recoveryFolder_) return;
    ::unlink(RecoveryPath().c_str());
    ::unlink(RecoveryNamePath().c_str());
}

std::optional<RecoveredWork> ProgramDocument::ReadRecovery() const {
    if (!recoveryFolder_) return std::nullopt;
    const std::optional<std::string> bytes = ReadWholeFile(RecoveryPath());
    if (!bytes) return std::nullopt;
    RecoveredWork work;
    work.text = ReplaceAll(*bytes, "\r\n", "\n");
    if (work.text.ends_with('\n')) work.text.pop_back();
    work.file = ReadWholeFile(RecoveryNamePath()).value_or(std::string());
    return work;
}

void ProgramDocument::Recovered(const RecoveredWork& work) {
    file_ = work.file;
    if (!work.file.empty()) openFileName_ = printName_ = work.file;
    Invalidate();
}

} // namespace quorvel
