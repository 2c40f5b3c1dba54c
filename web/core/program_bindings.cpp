// What the page asks of the language and the program files. Texts cross as JavaScript strings (UTF-8
// here); a file's bytes as a Uint8Array. Nothing is decided here that the desktop decides elsewhere:
// every answer comes from the same functions the window calls.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <string_view>
#include <vector>

#include "document/program_file.h"
#include "editor_lines.h"
#include "language/compiled_command.h"
#include "language/line_advice.h"
#include "language/program_lines.h"
#include "language/program_source.h"
#include "web_program.h"

namespace quorvel::web {
namespace {

using emscripten::val;

val Object() {
    return val::object();
}

val Bytes(const std::string& bytes) {
    const val view = val(
        emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
    return val::global("Uint8Array").new_(view); // a copy: the view dies with the string
}

// The coloured words of one editor line: [{from, length, wordClass}], positions in UTF-16 units,
// classes as WordClass numbers (keyword, value, label, comment).
val ClassifyLine(const std::string& line) {
    val spans = val::array();
    for (const WordSpan& span : ClassifyProgramLine(EditorLineBytes(line).bytes)) {
        val s = Object();
        s.set("from", static_cast<double>(span.from));
        s.set("length", static_cast<double>(span.length));
        s.set("wordClass", static_cast<int>(span.wordClass));
        spans.call<void>("push", s);
    }
    return spans;
}

// The advice about one editor line: {kind: "none" | "error" | "ignored", from, text, hint}. An error
// runs from `from` to the line's end; so does text the board never sees. text is the language's own
// for an error, empty for ignored text; hint is what the learner most likely meant, or what ignored
// text means (empty when there is nothing to add).
val AdviseLine(const std::string& line) {
    const EditorLine editorLine = EditorLineBytes(line);
    const LineAdvice advice     = AdviseProgramLine(editorLine.bytes);
    val a                       = Object();
    a.set("kind", std::string("none"));
    a.set("from", 0);
    a.set("text", std::string());
    a.set("hint", editorLine.invalid ? std::string() : advice.hint);
    if (editorLine.invalid) {
        a.set("kind", std::string("error"));
        a.set("text", std::string(kInvalidCharacterText));
    } else if (advice.error != ceNone) {
        a.set("kind", std::string("error"));
        a.set("from", static_cast<double>(advice.errorFrom));
        a.set("text", std::string(ProgramErrorText(advice.error)));
    } else if (advice.ignoredFrom != kNoPosition) {
        a.set("kind", std::string("ignored"));
        a.set("from", static_cast<double>(advice.ignoredFrom));
    }
    return a;
}

// What a line's advice says when asked for by its number (F3), as the window says it.
std::string SayLineAdviceOf(int lineNumber, const std::string& line) {
    const EditorLine editorLine = EditorLineBytes(line);
    return SayLineAdvice(lineNumber, editorLine.bytes, editorLine.invalid);
}

std::string SaidWithHintOf(const std::string& outcome, const std::string& hint) {
    return SaidWithHint(outcome, hint);
}

// A program file's bytes as the window reads them, with the editor's line ends: {status: "read" |
// "tooLarge", text, utf8}.
val ReadFileBytes(const val& data) {
    const std::vector<std::uint8_t> raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(data);
    val result                          = Object();
    if (raw.size() > kMaxProgramFileBytes) {
        result.set("status", std::string("tooLarge"));
        result.set("limit", static_cast<double>(kMaxProgramFileBytes));
        return result;
    }
    const ProgramFile file = ProgramFile::FromBytes(
        EditorLineEnds(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size())),
        FileEncoding::Detect);
    result.set("status", std::string("read"));
    result.set("text", file.Text());
    result.set("utf8", file.utf8);
    return result;
}

// A text put into the editor (kept work) with the editor's line ends.
std::string EditorText(const std::string& text) {
    return EditorLineEnds(text);
}

// Whether the editor's text would make a program file the program files' reader takes: a text beyond
// it is refused before it reaches the editor, as a file beyond it is refused by Open.
bool FitsProgramFile(const std::string& text) {
    return EditorFileBytes(text) <= kMaxProgramFileBytes;
}

// The editor's text as the bytes the window saves (CP1251, CR LF after every line): {bytes} or, when
// a line holds a character CP1251 cannot represent, {invalidLine} (1-based) and no bytes.
val EncodeFile(const std::string& text) {
    const EncodedProgramFile encoded = EncodeProgramFile(SplitEditorLines(text));
    val result                       = Object();
    result.set("invalidLine", static_cast<double>(encoded.invalidLine));
    if (encoded.invalidLine == 0) result.set("bytes", Bytes(encoded.bytes));
    return result;
}

// --- The program document, method by method as the window calls it.

val Check(WebProgram& p, const std::string& text) {
    const CheckMessage message = p.Document().Check(text);
    val m                      = Object();
    m.set("text", message.text);
    m.set("passed", message.passed);
    m.set("line", static_cast<double>(message.line));
    return m;
}

// "ready" or "notChecked": the page asks about the link itself.
std::string CheckUpload(WebProgram& p, const std::string& text) {
    return p.Document().CheckUpload(text) == UploadCheck::Ready ? "ready" : "notChecked";
}

void Start(WebProgram& p, const std::string& text) {
    p.Document().Start(text);
}
void MadeNew(WebProgram& p, const std::string& text) {
    p.Document().MadeNew(text);
}
void OpenChosen(WebProgram& p, const std::string& name) {
    p.Document().OpenChosen(name);
}
void Opened(WebProgram& p, const std::string& text, bool notInFileForm) {
    p.Document().Opened(text, notInFileForm);
}
void SaveChosen(WebProgram& p, const std::string& name) {
    p.Document().SaveChosen(name);
}
void Saved(WebProgram& p, const std::string& text) {
    p.Document().Saved(text);
}
bool TextChanged(WebProgram& p, const std::string& text) {
    return p.Document().TextChanged(text);
}
// Whether replacing or leaving the text loses anything: not an example as it was opened.
bool HasWorkToLose(const WebProgram& p, const std::string& text) {
    return p.Document().HasWorkToLose(text);
}

bool Unsaved(const WebProgram& p, const std::string& text) {
    return p.Document().Unsaved(text);
}
bool HasImageOf(const WebProgram& p, const std::string& text) {
    return p.Document().HasImageOf(text);
}
std::string Name(const WebProgram& p) {
    return p.Document().Name();
}
std::string File(const WebProgram& p) {
    return p.Document().File();
}
// An example put in as new work, known by its title until it is saved.
void OpenedExample(WebProgram& p, const std::string& text, const std::string& title) {
    p.Document().OpenedExample(text, title);
}
// The file last opened or saved, which the printout's header names.
std::string PrintName(const WebProgram& p) {
    return p.Document().PrintName();
}
// The work kept in the browser's storage was given back: unsaved work on its file, not checked.
void Recovered(WebProgram& p, const std::string& text, const std::string& file) {
    p.Document().Recovered({text, file});
}
int ImageWordCount(WebProgram& p) {
    return p.Program().imageWordCount;
}

// The source line of every word of the checked image (Uint16Array), so a step of the board names a
// line. The words themselves stay in the core, where the board's session sends them from.
val ImageLines(WebProgram& p) {
    const CheckedProgram& program = p.Program();
    return val::global("Uint16Array")
        .new_(val(emscripten::typed_memory_view(program.imageWordCount, program.wordLine.data())));
}

bool IsUploaded(const WebProgram& p) {
    return p.Document().IsUploaded();
}

void UploadEnded(WebProgram& p, bool loaded, const std::string& text) {
    p.Document().UploadEnded(loaded, text);
}

void BoardChanged(WebProgram& p) {
    p.Document().BoardChanged();
}

} // namespace

EMSCRIPTEN_BINDINGS(quorvel_program) {
    emscripten::function("classifyLine", &ClassifyLine);
    emscripten::function("adviseLine", &AdviseLine);
    emscripten::function("sayLineAdvice", &SayLineAdviceOf);
    emscripten::function("saidWithHint", &SaidWithHintOf);
    emscripten::function("readFileBytes", &ReadFileBytes);
    emscripten::function("encodeFile", &EncodeFile);
    emscripten::function("editorText", &EditorText);
    emscripten::function("fitsProgramFile", &FitsProgramFile);
    emscripten::constant("maxProgramFileBytes", static_cast<double>(kMaxProgramFileBytes));
    emscripten::constant("checkStartedText", std::string(kCheckStartedText));
    emscripten::constant("defaultProgramName", std::string(kDefaultProgramName));

    emscripten::class_<WebProgram>("Program")
        .constructor<>()
        .function("start", &Start)
        .function("madeNew", &MadeNew)
        .function("openChosen", &OpenChosen)
        .function("opened", &Opened)
        .function("saveChosen", &SaveChosen)
        .function("saved", &Saved)
        .function("check", &Check)
        .function("checkUpload", &CheckUpload)
        .function("textChanged", &TextChanged)
        .function("unsaved", &Unsaved)
        .function("hasWorkToLose", &HasWorkToLose)
        .function("hasImageOf", &HasImageOf)
        .function("name", &Name)
        .function("file", &File)
        .function("printName", &PrintName)
        .function("openedExample", &OpenedExample)
        .function("recovered", &Recovered)
        .function("imageWordCount", &ImageWordCount)
        .function("imageLines", &ImageLines)
        .function("uploadEnded", &UploadEnded)
        .function("isUploaded", &IsUploaded)
        .function("boardChanged", &BoardChanged);
}

} // namespace quorvel::web
