// The lesson tasks for the page: a task file read as the desktop and quorvel-cli read it, and the pupil's
// program judged by the one checker, on its own virtual machine in board time, whatever board the page
// is on. Every text (the errors with their lines, what a check expected and what the board did) is the
// checker's own; the page only lists them. A hand-in is written here, as the window writes it.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <vector>

#include "language/program_source.h"
#include "task/hand_in.h"
#include "task/sha256.h"
#include "task/task_reader.h"
#include "task/task_texts.h"
#include "web_task.h"

namespace quorvel::web {
namespace {

using emscripten::val;

struct TaskRun {
    StatusRecorder record;
    std::uint64_t run     = 0; // the run it holds; 0: none
    std::int64_t originMs = 0;
};

TaskRun& Run() {
    static TaskRun run;
    return run;
}

std::uint64_t NextRun() {
    static std::uint64_t last = 0;
    return ++last;
}

val Lines(const std::vector<std::string>& lines) {
    val array = val::array();
    for (const std::string& line : lines) array.call<void>("push", line);
    return array;
}

std::string CleanName(const std::string& name) {
    return CleanPupilName(name);
}

} // namespace

WebTask::WebTask(const val& data) {
    const std::vector<std::uint8_t> raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(data);
    const std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
    digest_       = Sha256Hex(bytes);
    TaskRead read = ReadTask(bytes);
    for (const TaskError& error : read.errors) errors_.push_back(TaskErrorText(error));
    if (read.Ok()) task_ = std::move(read.task);
}

val WebTask::Errors() const {
    return Lines(errors_);
}

val WebTask::Text() const {
    return Lines(task_.text);
}

// The starter program as the editor holds it (LF between lines); empty when the task gives none.
std::string WebTask::Starter() const {
    std::string text;
    for (std::size_t i = 0; i < task_.starter.size(); ++i) text += (i ? "\n" : "") + task_.starter[i];
    return text;
}

// The editor's text against the task: {program: {text, passed, line}, checks: [{number, line, passed,
// reached, message, expected, seen, atMs, atText}], passed, total, allPassed, endMs}. The verdict stays
// here for the timeline to show its run.
val WebTask::Check(const std::string& editorText) {
    verdict_             = CheckTask(task_, ProgramSource::FromEditorText(editorText));
    checkedText_         = editorText;
    run_                 = NextRun();
    const TaskVerdict& v = *verdict_;
    val program          = val::object();
    program.set("text", v.program.text);
    program.set("passed", v.program.passed);
    program.set("line", static_cast<double>(v.program.line));
    val checks = val::array();
    for (const CheckVerdict& c : v.checks) {
        val check = val::object();
        check.set("number", c.number);
        check.set("line", static_cast<double>(c.line));
        check.set("passed", c.passed);
        check.set("reached", c.reached);
        check.set("message", c.message);
        check.set("expected", c.expected);
        check.set("seen", c.seen);
        check.set("atMs", static_cast<double>(c.atMs));
        check.set("atText", TimeText(c.atMs));
        checks.call<void>("push", check);
    }
    val verdict = val::object();
    verdict.set("program", program);
    verdict.set("checks", checks);
    verdict.set("passed", static_cast<double>(v.Passed()));
    verdict.set("total", static_cast<double>(v.checks.size()));
    verdict.set("allPassed", v.AllPassed());
    verdict.set("said", VerdictSummary(v));
    verdict.set("brief", VerdictBrief(v));
    verdict.set("endMs", static_cast<double>(v.endMs));
    return verdict;
}

val WebTask::HandIn(const std::string& pupil, double unixSeconds, int utcOffsetMinutes) const {
    if (!verdict_) return val::null();
    const std::string bytes = WriteHandIn(
        {pupil, task_.title, digest_, HandInTime(static_cast<std::int64_t>(unixSeconds), utcOffsetMinutes),
         HandInResult(*verdict_), checkedText_});
    val file = val::object();
    file.set("name", HandInFileName(pupil, task_.title));
    const val view = val(
        emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
    file.set("bytes", val::global("Uint8Array").new_(view)); // a copy: the view dies with the string
    return file;
}

const StatusRecorder& TaskRunRecord() {
    return Run().record;
}

std::int64_t ReplayTaskRun(const WebTask& task, std::int64_t nowMs) {
    TaskRun& run = Run();
    if (!task.Verdict()) return run.originMs;
    if (run.run != task.Run()) {
        run.originMs = nowMs - task.Verdict()->endMs;
        ReplayRecord(*task.Verdict(), run.record, run.originMs);
        run.run = task.Run();
    }
    return run.originMs;
}

EMSCRIPTEN_BINDINGS(quorvel_task) {
    emscripten::class_<WebTask>("LessonTask")
        .constructor<const val&>()
        .function("errors", &WebTask::Errors)
        .function("title", &WebTask::Title)
        .function("text", &WebTask::Text)
        .function("starter", &WebTask::Starter)
        .function("checks", &WebTask::Checks)
        .function("check", &WebTask::Check)
        .function("handIn", &WebTask::HandIn);
    emscripten::function("cleanPupilName", &CleanName);
}

} // namespace quorvel::web
