// The run key's sequence on a clock the test moves: the check, the upload and Старт, each only once the
// one before it went well, and the first failure told as its own key tells it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clocked_link.h"
#include "link/program_run.h"

namespace quorvel::test {
namespace {

constexpr const char* kBlink = "метка_1:\nпорт_1 = вкл\nпауза+\nпорт_1 = выкл\nпауза+\nпереход метка_1\n";

// What the run showed, in order, as the front ends are told it.
struct RunRecord {
    std::vector<std::string> shown;
    std::optional<RunOutcome> outcome;
    std::optional<CheckMessage> check;
    std::optional<UploadOutcome> upload;
    std::int64_t checkedAt = -1;
};

struct RunFixture {
    ClockedLink link;
    ProgramDocument document{link.program};
    ProgramRun run{link.session};
    std::string text;
    RunRecord record;

    void Start() {
        run.Start(document,
                  {.checkStarted = [this] { record.shown.emplace_back("check started"); },
                   .text         = [this] { return text; },
                   .checked =
                       [this](const CheckMessage& message, const std::string&) {
                           record.check     = message;
                           record.checkedAt = link.Now();
                           record.shown.emplace_back("checked");
                       },
                   .notChecked = [this] { record.shown.emplace_back("not checked"); },
                   .upload     = {.started  = [this] { record.shown.emplace_back("upload started"); },
                                  .memoLine = [](std::string_view) {},
                                  .done =
                                      [this](UploadOutcome outcome) {
                                      record.upload = outcome;
                                      record.shown.emplace_back("uploaded");
                                  }},
                   .starting   = [this] { record.shown.emplace_back("starting"); },
                   .done       = [this](RunOutcome outcome) { record.outcome = outcome; }});
    }
    bool RunToEnd() {
        return link.RunUntil([this] { return record.outcome.has_value(); });
    }
};

// Each row: what the board or the program does wrong, and where the run stops with what it sent.
TEST(ProgramRun, StopsAtTheFirstStepThatFails) {
    const struct {
        const char* what;
        const char* program;
        BoardFaults faults;      // from the start of the run
        BoardFaults afterUpload; // once the upload has ended
        RunOutcome outcome;
        std::vector<int> sent; // requests other than the polls, from the start of the run
        std::vector<std::string> shown;
    } rows[] = {
        {"a good program", kBlink, {}, {}, RunOutcome::Started, {rqLinkQuery, rqUpload, rqStart},
         {"check started", "checked", "upload started", "uploaded", "starting"}},
        {"an error in line 2", "порт_1 = вкл\nпорт_9 = вкл\n", {}, {}, RunOutcome::CheckFailed, {},
         {"check started", "checked"}},
        {"comments alone", "// ничего\n", {}, {}, RunOutcome::NotChecked, {},
         {"check started", "checked", "not checked"}},
        {"the image not answered", kBlink, {.ignore = {rqUpload}}, {}, RunOutcome::UploadFailed,
         {rqLinkQuery, rqUpload}, {"check started", "checked", "upload started", "uploaded"}},
        {"the image refused", kBlink, {.status = {{rqUpload, 0x10}}}, {}, RunOutcome::UploadFailed,
         {rqLinkQuery, rqUpload}, {"check started", "checked", "upload started", "uploaded"}},
        {"the board falls silent after the upload", kBlink, {}, {.silent = true}, RunOutcome::StartFailed,
         {rqLinkQuery, rqUpload, rqStart}, {"check started", "checked", "upload started", "uploaded", "starting"}},
    };
    for (const auto& row : rows) {
        RunFixture f;
        ASSERT_TRUE(f.link.Open());
        f.link.Advance(110); // the link is up
        f.link.emulator.SetFaults(row.faults);
        f.text = row.program;
        const std::size_t traceFrom = f.link.trace.Entries().size();
        const std::int64_t start    = f.link.Now();
        f.Start();
        ASSERT_TRUE(f.link.RunUntil([&] {
            if (f.record.upload && !f.record.outcome) f.link.emulator.SetFaults(row.afterUpload);
            return f.record.outcome.has_value();
        })) << row.what;
        EXPECT_EQ(f.record.outcome, row.outcome) << row.what;
        EXPECT_EQ(f.record.shown, row.shown) << row.what;
        EXPECT_EQ(f.record.checkedAt - start, kCheckPauseMs) << row.what << ": the check's second";
        std::vector<int> sent;
        const auto& entries = f.link.trace.Entries();
        for (std::size_t i = traceFrom; i < entries.size(); ++i)
            if (entries[i].received && entries[i].Code() != rqStatus) sent.push_back(entries[i].Code());
        EXPECT_EQ(sent, row.sent) << row.what;
        EXPECT_FALSE(f.run.Active()) << row.what;
        const bool running = f.link.emulator.State().runState & BoardStatus::kRunning;
        const bool startSent = !row.sent.empty() && row.sent.back() == rqStart;
        EXPECT_EQ(running, row.outcome == RunOutcome::Started) << row.what; // a silent board carries out nothing
        EXPECT_EQ(f.link.session.RunControlDown() == RunControlButton::Play, startSent)
            << row.what << ": Старт shown down once it was sent";
    }
}

// The check is the one F5 runs: its message names the failing line, and the image is void.
TEST(ProgramRun, AFailedCheckSaysWhyAndLeavesNoImage) {
    RunFixture f;
    ASSERT_TRUE(f.link.Open());
    f.link.Advance(110);
    f.text = "порт_1 = вкл\nпорт_9 = вкл\n";
    f.Start();
    ASSERT_TRUE(f.RunToEnd());
    ASSERT_TRUE(f.record.check.has_value());
    EXPECT_FALSE(f.record.check->passed);
    EXPECT_EQ(f.record.check->line, 2u);
    EXPECT_FALSE(f.document.HasImageOf(f.text));
    EXPECT_FALSE(f.document.IsUploaded());
}

// During the check's second the exchange stalls, as during F5's: no frame goes out in it.
TEST(ProgramRun, TheChecksSecondStallsTheExchange) {
    RunFixture f;
    ASSERT_TRUE(f.link.Open());
    f.link.Advance(110);
    f.text = kBlink;
    const std::int64_t start = f.link.Now();
    f.Start();
    ASSERT_TRUE(f.RunToEnd());
    EXPECT_EQ(f.record.outcome, RunOutcome::Started);
    for (const TraceEntry& e : f.link.trace.Entries()) {
        const std::int64_t at = e.ms + f.link.board->ClockOriginMs();
        EXPECT_FALSE(e.received && at > start && at < start + kCheckPauseMs) << "a frame at " << at - start << " ms";
    }
    EXPECT_TRUE(f.document.IsUploaded());
}

// Without a board the upload refuses as F8 does, and nothing goes to the line; a second run asked while
// one runs is dropped.
TEST(ProgramRun, WithoutALinkTheUploadRefusesAndASecondRunIsDropped) {
    RunFixture f;
    ASSERT_TRUE(f.link.Open());
    f.link.emulator.SetFaults({.silent = true});
    f.link.Advance(3000); // the watchdog runs out
    ASSERT_FALSE(f.link.scheduler.LinkUp());
    f.text = kBlink;
    f.Start();
    RunRecord first = f.record;
    f.Start(); // dropped: the first goes on
    ASSERT_TRUE(f.RunToEnd());
    EXPECT_EQ(f.record.outcome, RunOutcome::NoLink);
    EXPECT_EQ(f.record.upload, UploadOutcome::NoLink);
    EXPECT_EQ(first.shown, (std::vector<std::string>{"check started"}));
    EXPECT_EQ(f.record.shown, (std::vector<std::string>{"check started", "checked", "uploaded"}));
    EXPECT_TRUE(CommandsSent(f.link.trace).empty());
}

// The window closing cuts a run in its check: done(Cut) at once, and nothing more happens.
TEST(ProgramRun, ACutRunEndsAtOnceAndGoesNoFurther) {
    RunFixture f;
    ASSERT_TRUE(f.link.Open());
    f.link.Advance(110);
    f.text = kBlink;
    f.Start();
    f.link.Advance(300);
    f.run.Cut();
    EXPECT_EQ(f.record.outcome, RunOutcome::Cut);
    f.link.Advance(3000);
    EXPECT_EQ(f.record.shown, (std::vector<std::string>{"check started"}));
    EXPECT_TRUE(CommandsSent(f.link.trace).empty());
}

} // namespace
} // namespace quorvel::test
