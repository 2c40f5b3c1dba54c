// The board session's sequences on a clock the test moves (clocked_link.h): every wait's length and
// order, asserted to the millisecond against the times the board saw each frame. The exchange cycle
// ends every 50 ms of the loop, counted from the last time it was released, so the times below are
// exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>

#include "clocked_link.h"
#include "platform/cp1251.h"

namespace quorvel::test {
namespace {

using Sent = std::vector<std::pair<std::int64_t, int>>; // (ms of the loop, request code)

// The requests the board received from `from` on, polls included, times made relative to `from`.
Sent RequestsFrom(const ClockedLink& link, std::int64_t from, bool withPolls = true) {
    Sent sent;
    for (const TraceEntry& e : link.trace.Entries()) {
        const std::int64_t at = e.ms + link.board->ClockOriginMs();
        if (e.received && at >= from && (withPolls || e.Code() != rqStatus)) sent.emplace_back(at - from, e.Code());
    }
    return sent;
}

std::string Cp1251(std::string_view utf8) {
    return Utf8ToCp1251(utf8).bytes;
}

// A new session makes its port owner (the 400 ms of its two 200 ms pauses) and opens the port: the
// exchange off (100 ms), a pause (200 ms), the port opened between two more pairs of 200 ms, the
// exchange on (100 ms). Nothing goes out meanwhile; the first poll goes as the opening ends, and one
// every 50 ms from then on. A tool without the window's pauses gives the port 50 ms to settle.
TEST(ClockedSession, TheOpeningTakesItsPausesThenOnePollEveryCycle) {
    const struct {
        bool fixedPauses;
        std::int64_t firstOpen; // from the start, the port owner made first
        std::int64_t reopen;
        std::int64_t shownOpen; // the status bar's " - ОК", from the reopening's start
    } rows[] = {
        {true, 1600, 1200, 1100},
        {false, 50, 50, 0}, // a real port's settling pause alone
    };
    for (const auto& row : rows) {
        ClockedLink link(row.fixedPauses);
        ASSERT_TRUE(link.Open());
        EXPECT_EQ(link.Now(), row.firstOpen) << row.fixedPauses;
        link.Advance(500);
        Sent polls;
        for (std::int64_t t = 0; t <= 500; t += 50) polls.emplace_back(t, rqStatus);
        EXPECT_EQ(RequestsFrom(link, row.firstOpen), polls) << row.fixedPauses;

        const std::int64_t reopened = link.Now();
        link.view.portStates.clear();
        link.view.stateTimes.clear();
        ASSERT_TRUE(link.Open());
        EXPECT_EQ(link.Now() - reopened, row.reopen) << row.fixedPauses;
        EXPECT_EQ(link.view.portStates, (std::vector<std::string>{"Порт board - открываю...", "Порт board - ОК"}));
        EXPECT_EQ(link.view.stateTimes, (std::vector<std::int64_t>{reopened, reopened + row.shownOpen}));
        link.Advance(100);
        EXPECT_EQ(RequestsFrom(link, reopened + 1), (Sent{{row.reopen - 1, rqStatus}, {row.reopen + 49, rqStatus},
                                                          {row.reopen + 99, rqStatus}}))
            << row.fixedPauses;
    }
}

// A console line's transaction ends as soon as its reply is in, not at the end of a round; a reply in
// the last round still counts as none.
TEST(ClockedSession, AConsoleLineEndsWhenItsReplyComes) {
    const struct {
        const char* what;
        BoardFaults faults;
        ConsoleResult result;
        std::int64_t endsAfterSent;
    } rows[] = {
        {"answered at once", {}, ConsoleResult::Done, 0},
        {"answered within a round", {.delayMs = 120}, ConsoleResult::Done, 120},
        {"answered in the next to last round", {.delayMs = 940}, ConsoleResult::Done, 940},
        {"answered in the last round", {.delayMs = 980}, ConsoleResult::NoAnswer, 980},
        {"not answered: 20 rounds of 50 ms", {.silent = true}, ConsoleResult::NoAnswer, 1000},
        {"refused", {.status = {{rqDirect, 0x01}}}, ConsoleResult::Refused, 0},
    };
    for (const auto& row : rows) {
        ClockedLink link;
        ASSERT_TRUE(link.Open());
        link.Advance(20); // between two cycles' ends
        link.emulator.SetFaults(row.faults);
        const std::int64_t start = link.Now();
        const ConsoleOutcome outcome = link.Console(Cp1251(">порт_1 = вкл"));
        EXPECT_EQ(outcome.result, row.result) << row.what;
        EXPECT_EQ(RequestsFrom(link, start, false), (Sent{{30, rqDirect}})) << row.what << ": at the next cycle's end";
        EXPECT_EQ(link.Now() - start - 30, row.endsAfterSent) << row.what;
        EXPECT_EQ(link.scheduler.AwaitedReplyCode(), 0) << row.what << ": the polls resume";
    }
}

// The upload: the query, 100 ms with the I/O thread held, the image, 300 ms more; with the dialog, the
// exchange begins 500 ms after it opened and a failure stays on it for its reading pause.
TEST(ClockedSession, TheUploadsStepsAndWaits) {
    const struct {
        const char* what;
        BoardFaults faults;
        bool dialog;
        UploadOutcome outcome;
        Sent sent; // from the start, polls left out
        std::int64_t ends;
    } rows[] = {
        {"loaded", {}, false, UploadOutcome::Loaded, {{40, rqLinkQuery}, {140, rqUpload}}, 440},
        {"loaded, with the dialog", {}, true, UploadOutcome::Loaded, {{540, rqLinkQuery}, {640, rqUpload}}, 940},
        // The query's reply wait: 10 rounds of 50 ms; then 20 rounds of 100 ms on the dialog.
        {"the board does not answer", {.silent = true}, false, UploadOutcome::QueryNotAnswered, {{40, rqLinkQuery}}, 540},
        {"the board does not answer, with the dialog", {.silent = true}, true, UploadOutcome::QueryNotAnswered,
         {{540, rqLinkQuery}}, 540 + 500 + 2000},
        // The image's reply wait: 100 rounds of 30 ms, the 300 ms after it, then 15 rounds of 200 ms.
        {"the image not answered", {.ignore = {rqUpload}}, true, UploadOutcome::UploadNotAnswered,
         {{540, rqLinkQuery}, {640, rqUpload}}, 640 + 3000 + 300 + 3000},
        {"the image refused: a memory failure", {.status = {{rqUpload, 0x10}}}, true, UploadOutcome::MemoryFailure,
         {{540, rqLinkQuery}, {640, rqUpload}}, 640 + 300 + 3000},
    };
    for (const auto& row : rows) {
        ClockedLink link;
        ASSERT_TRUE(link.Open());
        link.Advance(110); // the link is up once the board answered; 10 ms after a cycle's end
        link.emulator.SetFaults(row.faults);
        const std::int64_t start = link.Now();
        std::vector<std::string> memo;
        EXPECT_EQ(link.Upload(row.dialog, &memo), row.outcome) << row.what;
        EXPECT_EQ(RequestsFrom(link, start, false), row.sent) << row.what;
        EXPECT_EQ(link.Now() - start, row.ends) << row.what;
        EXPECT_EQ(memo.size(), row.outcome == UploadOutcome::QueryNotAnswered ? 3u : 6u) << row.what;
    }
}

// A running program goes back to its initial state first: Back at the next cycle, 50 ms for the board,
// then the upload as always.
TEST(ClockedSession, WhileRunningTheBoardGoesBackBeforeTheUpload) {
    ClockedLink link;
    ASSERT_TRUE(link.Open());
    link.session.RunControl(RunControlButton::Play);
    link.Advance(100);
    const std::int64_t start = link.Now();
    EXPECT_EQ(link.Upload(false), UploadOutcome::Loaded);
    EXPECT_EQ(RequestsFrom(link, start, false), (Sent{{50, rqBack}, {100, rqLinkQuery}, {200, rqUpload}}));
    EXPECT_EQ(link.Now() - start, 500);
    EXPECT_EQ(link.session.RunControlDown(), RunControlButton::Back);
}

// Run control goes out for the button asked, at the next cycle's end; asked again before it is taken,
// the last button counts, once.
TEST(ClockedSession, RunControlCarriesItsButton) {
    const struct {
        std::vector<RunControlButton> asked;
        int sent;
    } rows[] = {
        {{RunControlButton::Play}, rqStart},
        {{RunControlButton::Stop}, rqStop},
        {{RunControlButton::Play, RunControlButton::Back}, rqBack},
        {{RunControlButton::Back, RunControlButton::Stop, RunControlButton::Play}, rqStart},
    };
    ClockedLink link;
    ASSERT_TRUE(link.Open());
    for (const auto& row : rows) {
        link.Advance(10);
        const std::int64_t start = link.Now();
        for (const RunControlButton b : row.asked) link.session.RunControl(b);
        link.Advance(140);
        EXPECT_EQ(RequestsFrom(link, start), (Sent{{40, row.sent}, {90, rqStatus}, {140, rqStatus}})) << row.sent;
    }
}

// Closing ends a running operation at once, as on a time-out (its callback says so), then runs the
// closing order (once the session looks again, 50 ms on, and finds the operation gone): the window's
// three 50 ms pauses with the exchange still on, the exchange off (100 ms), three more; a tool's order
// has no pauses. Nothing reaches the line afterwards.
TEST(ClockedSession, ClosingEndsTheOperationAsATimeOutThenTheClosingOrder) {
    enum class Running { Nothing, ConsoleLine, UploadQuery, UploadDialogDelay };
    const struct {
        const char* what;
        Running running;
        bool fixedPauses;
        std::int64_t closed; // after the close was asked
        std::int64_t lastRequest;
    } rows[] = {
        {"idle", Running::Nothing, true, 400, 150},
        {"idle, a tool", Running::Nothing, false, 0, 0},
        {"a console line awaiting its reply", Running::ConsoleLine, true, 450, 200},
        {"an upload's query awaiting its reply", Running::UploadQuery, true, 450, 200},
        {"the upload dialog's start delay", Running::UploadDialogDelay, true, 450, 200},
    };
    for (const auto& row : rows) {
        ClockedLink link(row.fixedPauses);
        ASSERT_TRUE(link.Open());
        link.Advance(10);
        std::optional<std::int64_t> operationEnded;
        std::optional<ConsoleResult> console;
        std::optional<UploadOutcome> upload;
        link.emulator.SetFaults({.ignore = {rqDirect, rqLinkQuery}});
        switch (row.running) {
        case Running::Nothing:
            break;
        case Running::ConsoleLine:
            link.session.RunConsoleLine(Cp1251(">порт_1 = вкл"), false, {}, [&](const ConsoleOutcome& o) {
                console        = o.result;
                operationEnded = link.Now();
            });
            break;
        case Running::UploadQuery:
        case Running::UploadDialogDelay:
            link.session.Upload({.started      = {},
                                 .memoLine     = [](std::string_view) {},
                                 .done         = [&](UploadOutcome o) {
                                     upload         = o;
                                     operationEnded = link.Now();
                                 },
                                 .dialogPauses = row.running == Running::UploadDialogDelay});
            break;
        }
        link.Advance(200);
        const std::int64_t start = link.Now();
        bool closed              = false;
        link.session.Close([&] { closed = true; });
        ASSERT_TRUE(link.RunUntil([&] { return closed; }));
        EXPECT_EQ(link.Now() - start, row.closed) << row.what;
        EXPECT_FALSE(link.session.Started()) << row.what;
        if (row.running != Running::Nothing) {
            EXPECT_EQ(operationEnded, start) << row.what << ": ended at once";
        }
        EXPECT_EQ(console.value_or(ConsoleResult::NoAnswer), ConsoleResult::NoAnswer) << row.what;
        EXPECT_EQ(upload.value_or(UploadOutcome::QueryNotAnswered), UploadOutcome::QueryNotAnswered) << row.what;
        link.Advance(1000);
        const Sent sent = RequestsFrom(link, start);
        ASSERT_FALSE(sent.empty() && row.fixedPauses) << row.what;
        EXPECT_EQ(sent.empty() ? 0 : sent.back().first, row.lastRequest) << row.what;
    }
}

// A port whose line went away is tried again once a second, quietly; once it is back, the next try
// reopens it (the 1.2 s of an opening) and Back is the first request on the line.
TEST(ClockedSession, ALostPortIsTriedOnceASecondAndReopensQuietly) {
    ClockedLink link;
    ASSERT_TRUE(link.Open());
    link.Advance(10);
    const std::int64_t unplugged = link.Now();
    link.Unplug();
    link.Advance(40);
    EXPECT_TRUE(link.session.RetryingPort()) << "lost at the cycle's end";
    EXPECT_EQ(link.view.portStates.back(), "Порт board - ошибка");
    EXPECT_EQ(link.view.stateTimes.back() - unplugged, 40);
    EXPECT_FALSE(link.scheduler.LinkUp());
    link.Advance(2500);
    EXPECT_TRUE(link.view.retries.empty()) << "a try that finds no device starts nothing";
    link.Plug();
    const std::int64_t plugged = link.Now();
    ASSERT_TRUE(link.RunUntil([&] { return !link.view.retries.empty(); }));
    // Tries at 1, 2, 3 s after the loss; the third finds the line.
    EXPECT_EQ(link.view.retries, (std::vector<std::pair<std::int64_t, bool>>{{unplugged + 40 + 3000 + 1200, true}}));
    EXPECT_FALSE(link.session.RetryingPort());
    EXPECT_TRUE(link.view.messages.empty());
    EXPECT_EQ(link.view.beeps, 0);
    link.Advance(100);
    EXPECT_EQ(RequestsFrom(link, plugged),
              (Sent{{unplugged + 4240 - plugged, rqBack}, {unplugged + 4290 - plugged, rqStatus},
                    {unplugged + 4340 - plugged, rqStatus}}));
}

// Choosing another port ends the retries: the old line back is never opened again.
TEST(ClockedSession, ChoosingAnotherPortEndsTheRetries) {
    ClockedLink link;
    ASSERT_TRUE(link.Open());
    link.Unplug();
    link.Advance(50);
    ASSERT_TRUE(link.session.RetryingPort());
    BoardEmulator otherBoard;
    FrameTrace otherTrace;
    LineBoardServer other(otherBoard, otherTrace, "other");
    ASSERT_TRUE(link.Open("other"));
    EXPECT_FALSE(link.session.RetryingPort());
    link.Plug();
    link.Advance(3000);
    EXPECT_TRUE(Requests(link.trace).empty());
    EXPECT_TRUE(link.view.retries.empty());
    EXPECT_TRUE(link.scheduler.LinkUp());
}

// Choosing a board sends its program back first, and only it: back is raised once the new port is
// open and before the exchange resumes. Raised before the opening instead, a cycle of the old line
// that fell due before the opening began (a browser runs a late timer before a call posted after it)
// took it, and the new board's program ran on.
TEST(ClockedSession, ANewBoardGetsBackFirstAndTheOldOneNone) {
    for (int phase = 0; phase <= 50; ++phase) {
        ClockedLink link;
        ASSERT_TRUE(link.Open());
        BoardEmulator otherBoard;
        FrameTrace otherTrace;
        LineBoardServer other(otherBoard, otherTrace, "other");
        std::size_t oldSeen = 0;
        bool opened         = false;
        // From a timer, as a click or a port's grant reaches the page: due with a cycle's tick or not.
        MainEventLoop().RunAfter(phase, [&] {
            oldSeen = link.trace.Entries().size();
            link.session.OpenPort("other", [&opened](bool) { opened = true; }, BoardSession::FirstRequest::Back);
        });
        ASSERT_TRUE(link.RunUntil([&] { return opened; })) << phase;
        link.Advance(200);
        std::vector<int> oldAfter;
        for (std::size_t i = oldSeen; i < link.trace.Entries().size(); ++i)
            if (link.trace.Entries()[i].received) oldAfter.push_back(link.trace.Entries()[i].Code());
        EXPECT_TRUE(std::find(oldAfter.begin(), oldAfter.end(), rqBack) == oldAfter.end()) << phase;
        const std::vector<int> sent = Requests(otherTrace);
        ASSERT_FALSE(sent.empty()) << phase;
        EXPECT_EQ(sent.front(), rqBack) << phase;
        EXPECT_EQ(std::count(sent.begin(), sent.end(), rqBack), 1) << phase;
    }
}

// A board that falls silent is no unplugged one: the link goes down once the watchdog has counted
// 40 cycles without a reply, the port stays open, and nothing retries.
TEST(ClockedSession, ASilentBoardIsNoUnplug) {
    ClockedLink link;
    ASSERT_TRUE(link.Open());
    link.Advance(10);
    link.emulator.SetFaults({.silent = true});
    const std::int64_t start = link.Now();
    ASSERT_TRUE(link.RunUntil([&] { return !link.scheduler.LinkUp(); }));
    EXPECT_EQ(link.Now() - start, 40 + 39 * 50);
    EXPECT_TRUE(link.session.PortOpen());
    EXPECT_FALSE(link.session.RetryingPort());
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The exchange itself on the clock: polls, the order of raised requests, transactions.
class ClockedExchange : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(link.Open());
        link.Advance(110); // 10 ms after a cycle's end, the board's first answers in
    }

    ClockedLink link;
};

TEST_F(ClockedExchange, OnlyStatusPollsOnePerCycle) {
    const std::int64_t start = link.Now();
    link.Advance(500);
    Sent polls;
    for (std::int64_t t = 40; t <= 500; t += 50) polls.emplace_back(t, rqStatus);
    EXPECT_EQ(RequestsFrom(link, start), polls);
    EXPECT_EQ(link.scheduler.LinkWatchdog(), 40) << "full: every poll answered";
    EXPECT_TRUE(link.scheduler.PanelRefresh());
    EXPECT_EQ(link.scheduler.Status().bytes[BoardStatus::kRunState], BoardStatus::kAtInitialState);
}

// Raised together, the requests go one per cycle in their order (not the order raised); while a reply
// is awaited no poll goes, and the polls resume once the waiter is done.
TEST_F(ClockedExchange, PendingFlagsInOrderOnePerCycleAndNoPollsWhileAwaited) {
    ExchangeScheduler& s     = link.scheduler;
    const std::int64_t start = link.Now();
    link.session.RunControl(RunControlButton::Play);
    for (const Request r : {Request::LinkQuery, Request::EepromWrite}) s.Raise(r);
    s.Raise(Request::DirectCommand, 0x21FF);
    link.Advance(500);
    EXPECT_EQ(RequestsFrom(link, start),
              (Sent{{40, rqDirect}, {90, rqEepromWrite}, {140, rqLinkQuery}, {190, rqStart}}));
    s.ResumePolling(); // the waiter is done
    link.Advance(50);
    EXPECT_EQ(RequestsFrom(link, start + 500), (Sent{{40, rqStatus}}));
}

// The transaction's outcomes against the board, with the console's waits for a direct command: the
// rounds each wait ran say when its event came.
TEST_F(ClockedExchange, TransactionOutcomes) {
    constexpr Waits kDirect{20, 50, 0, 20, 50};
    const struct {
        const char* name;
        BoardFaults faults;
        bool taken, replied;
        int takeRounds, replyRounds;
        std::uint8_t status;
    } rows[] = {
        {"answered", {}, true, true, 1, 1, 0},
        {"answered 260 ms late", {.delayMs = 260}, true, true, 1, 6, 0},
        {"refused with status 0x10", {.status = {{rqDirect, 0x10}}}, true, true, 1, 1, 0x10},
        {"not answered", {.ignore = {rqDirect}}, true, false, 1, 20, 0},
    };
    for (const auto& row : rows) {
        link.emulator.SetFaults(row.faults);
        const Outcome outcome = link.Transact(Request::DirectCommand, kDirect, 0x21FF); // порт_1 = вкл
        EXPECT_EQ(outcome.taken, row.taken) << row.name;
        EXPECT_EQ(outcome.replied, row.replied) << row.name;
        EXPECT_EQ(outcome.takeRoundsRun, row.takeRounds) << row.name;
        EXPECT_EQ(outcome.replyRoundsRun, row.replyRounds) << row.name;
        EXPECT_EQ(outcome.status, row.status) << row.name;
        EXPECT_EQ(link.scheduler.AwaitedReplyCode(), 0) << row.name << ": polling resumes in every outcome";
        link.emulator.SetFaults({});
        link.Advance(400); // a late reply is in
    }
    EXPECT_EQ(link.emulator.State().ports[0], 0xFF);
    EXPECT_EQ(link.scheduler.Status().Port(1), 0xFF);

    // Not taken: the exchange is off, so no cycle takes the request; it stays pending.
    bool off = false;
    link.session.SetExchangeEnabled(false, [&] { off = true; });
    ASSERT_TRUE(link.RunUntil([&] { return off; }));
    const Outcome idle = link.Transact(Request::BoardReset, {10, 50, 0, 50, 10});
    EXPECT_FALSE(idle.taken);
    EXPECT_FALSE(idle.replied);
    EXPECT_EQ(idle.takeRoundsRun, 10);
    EXPECT_TRUE(link.scheduler.Pending(Request::BoardReset));
}

// While a reply is awaited nothing is written, and the watchdog still counts every cycle down.
TEST_F(ClockedExchange, NothingWrittenWhileAReplyIsAwaited) {
    link.emulator.SetFaults({.ignore = {rqDirect}});
    link.scheduler.Raise(Request::DirectCommand, 0x21FF);
    link.Advance(50);
    ASSERT_EQ(link.scheduler.AwaitedReplyCode(), rqDirect);
    const std::int64_t start   = link.Now();
    const std::int32_t counted = link.scheduler.LinkWatchdog();
    link.Advance(500);
    EXPECT_EQ(RequestsFrom(link, start + 1), Sent{});
    EXPECT_EQ(link.scheduler.LinkWatchdog(), counted - 10);
    link.scheduler.ResumePolling();
}

// A command on a port that does not open gives up before it is taken; once a working port is chosen it
// is the first request on the line, and the polls go on after it.
TEST_F(ClockedExchange, ACommandThatGaveUpStillGoesOutFirstAndThePollsGoOn) {
    EXPECT_FALSE(link.Open("/nonexistent/ttyQ"));
    EXPECT_EQ(link.scheduler.LinkWatchdog(), 0);
    const Outcome outcome = link.Transact(Request::EepromErase, {20, 50, 50, 100, 50});
    EXPECT_FALSE(outcome.taken);
    const std::int64_t start = link.Now();
    ASSERT_TRUE(link.Open());
    link.Advance(100);
    EXPECT_EQ(RequestsFrom(link, start), (Sent{{1200, rqEepromErase}, {1250, rqStatus}, {1300, rqStatus}}));
    EXPECT_EQ(link.scheduler.AwaitedReplyCode(), 0);
    EXPECT_TRUE(link.scheduler.LinkUp());
}

} // namespace
} // namespace quorvel::test
