// What the page asks of links that carry a program: the fragment's framing and limits, and what is said
// about them. The page compresses and inflates with the browser's own zlib (CompressionStream), the
// framing is the one the window and quorvel-cli use (document/share_link.h).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "document/program_file.h"
#include "document/share_link.h"
#include "editor_lines.h"
#include "view/share_texts.h"

namespace quorvel::web {
namespace {

using emscripten::val;

std::string BytesOf(const val& data) {
    const std::vector<std::uint8_t> raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(data);
    return std::string(raw.begin(), raw.end());
}

val Bytes(const std::string& bytes) {
    const val view = val(
        emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
    return val::global("Uint8Array").new_(view); // a copy: the view dies with the string
}

// The fragment for these compressed parts; task null for none.
std::string ShareFragmentOf(const val& program, const val& task) {
    SharedParts parts{BytesOf(program), std::nullopt};
    if (!task.isNull() && !task.isUndefined()) parts.task = BytesOf(task);
    return ShareFragment(parts);
}

// {program, task} (compressed; task null when none), or null when the fragment is not one of ours.
val ReadShareFragmentOf(const std::string& fragment) {
    const std::optional<SharedParts> parts = ReadShareFragment(fragment);
    if (!parts) return val::null();
    val read = val::object();
    read.set("program", Bytes(parts->program));
    read.set("task", parts->task ? Bytes(*parts->task) : val::null());
    return read;
}

// A shared program's bytes, CP1251 whatever they look like, with the editor's line ends: {text}, or
// null when the text would not fit a program file once Save wrote it.
val ReadSharedProgram(const val& data) {
    const ProgramFile file = ProgramFile::FromBytes(EditorLineEnds(BytesOf(data)), FileEncoding::Cp1251);
    const std::string text = file.Text();
    if (EditorFileBytes(text) > kMaxProgramFileBytes) return val::null();
    val read = val::object();
    read.set("text", text);
    return read;
}

val ShareTexts() {
    val texts = val::object();
    texts.set("caption", std::string(kShareCaption));
    texts.set("hint", std::string(kShareHint));
    texts.set("copied", std::string(kShareCopied));
    texts.set("copiedWithTask", std::string(kShareCopiedWithTask));
    texts.set("notCopied", std::string(kShareNotCopied));
    texts.set("tooLarge", std::string(kShareTooLarge));
    texts.set("broken", std::string(kShareLinkBroken));
    return texts;
}

} // namespace

EMSCRIPTEN_BINDINGS(quorvel_share) {
    emscripten::function("shareFragment", &ShareFragmentOf);
    emscripten::function("readShareFragment", &ReadShareFragmentOf);
    emscripten::function("readSharedProgram", &ReadSharedProgram);
    emscripten::function("shareTexts", &ShareTexts);
    emscripten::constant("maxSharedBytes", static_cast<double>(kMaxSharedBytes));
    emscripten::constant("maxSharedCompressedBytes", static_cast<double>(kMaxSharedCompressedBytes));
}

} // namespace quorvel::web
