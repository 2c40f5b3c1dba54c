// A lesson task opened in the page, with the verdict of its last check: the task panel lists that
// verdict, and the timeline shows its run. The run's record lives in the core, in one recorder the
// timeline can show in place of the session's.
#pragma once

#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/status_recorder.h"
#include "task/task.h"
#include "task/task_checker.h"

namespace quorvel::web {

// A task file's bytes read as the desktop and quorvel-cli read them; while Errors() lists anything,
// the task holds nothing.
class WebTask {
  public:
    explicit WebTask(const emscripten::val& bytes);

    emscripten::val Errors() const;
    std::string Title() const { return task_.title; }
    emscripten::val Text() const;
    std::string Starter() const;
    double Checks() const { return static_cast<double>(task_.checks.size()); }
    emscripten::val Check(const std::string& editorText);
    // The hand-in of the last check's text and verdict (Check first): {name, bytes}; the moment in
    // seconds since 1970 and the page's offset from UTC in minutes, as the browser's clock has them.
    emscripten::val HandIn(const std::string& pupil, double unixSeconds, int utcOffsetMinutes) const;

    const Task& Lesson() const { return task_; }
    const std::optional<TaskVerdict>& Verdict() const { return verdict_; }
    std::uint64_t Run() const { return run_; }

  private:
    Task task_;
    std::string digest_;      // of the task file's bytes
    std::string checkedText_; // the editor's text the last verdict is of
    std::vector<std::string> errors_;
    std::optional<TaskVerdict> verdict_;
    std::uint64_t run_ = 0; // tells this verdict's run from every other one the page checked
};

// The task run's record. ReplayTaskRun puts the run of the task's last verdict in it, its start where
// a run that ended at nowMs started (on the record's clock), and gives that start; only when it holds
// another run, so that every check of one verdict is marked on the same record.
const StatusRecorder& TaskRunRecord();
std::int64_t ReplayTaskRun(const WebTask& task, std::int64_t nowMs);

} // namespace quorvel::web
