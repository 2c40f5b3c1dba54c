// The blocking hand-off to the main thread, and the message pump that serves it.
//
// A worker thread calls Call(): the call is put in the hand-off's slot, the main thread's event loop is
// woken through an eventfd it watches (so a window system's main loop and the nested loops of modal
// dialogs serve it), and the worker waits until the main thread has run it. ProcessMessages() serves
// every hand-off too, so each pumping wait of the program keeps the hand-offs running. A hand-off has
// one worker, so one slot holds its call; the worker sleeps on the slot's atomic state with a futex,
// which costs one wait and one wake a call and nothing else: no mutex to take again on waking, and no
// spinning (a spin with yields costs system calls of its own, more the busier the main thread is). No
// cross-thread call into a window system is involved, and the atomics carry the ordering, which keeps
// ThreadSanitizer's view of the synchronisation complete.
//
// Threads: construct, Serve, Cancel and destroy on the main thread; Call from the one worker only.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace quorvel {

class MainThreadHandOff {
  public:
    MainThreadHandOff();
    ~MainThreadHandOff();
    MainThreadHandOff(const MainThreadHandOff&)            = delete;
    MainThreadHandOff& operator=(const MainThreadHandOff&) = delete;

    // Worker: runs fn on the main thread and returns once it ran (true), or at once without running
    // it (false) when the hand-off is or becomes cancelled before the main thread took it.
    bool Call(const std::function<void()>& fn);

    // Main thread: runs every call queued so far.
    void Serve();

    // Releases a waiting worker without running its call, and refuses every later call; a worker can
    // then be joined without the main thread's help.
    void Cancel();

  private:
    enum State : int { kIdle, kQueued, kRunning, kDone, kCancelled };

    std::mutex lock_; // orders the slot's filling against Serve and Cancel
    const std::function<void()>* call_ = nullptr;
    std::atomic<int> state_{kIdle}; // the worker sleeps on it
    std::atomic<int> sleeping_{0};  // the worker is in (or going into) its sleep: wake it
    bool cancelled_ = false;
    int wakeFd_     = -1;
    int watch_      = 0; // the main loop's watch of wakeFd_
};

// While a hold lives the hand-offs are not served: the I/O thread stays in its call, and the exchange
// stalls, as it does while the main thread sleeps a plain pause of the link; everything else of the
// loop goes on (the window paints and takes input). The last hold to go serves what waited. Holds nest.
// Main thread only.
class HandOffHold {
  public:
    HandOffHold();
    ~HandOffHold();
    HandOffHold(const HandOffHold&)            = delete;
    HandOffHold& operator=(const HandOffHold&) = delete;
};
bool HandOffsHeld();
// Runs whenever the last hold goes (a page's timer-driven cycle catches up on what the hold kept);
// the returned id ends it with RemoveHoldListener.
int OnHandOffsReleased(std::function<void()> released);
void RemoveHoldListener(int id);

// Ends the program when called on any thread but the main one (the one that ran the program's static
// initialisation), in builds with assertions (debug and sanitizer builds); nothing otherwise. The
// pump, the pumping waits and the link's main-thread calls ask it.
void AssertMainThread();

// Serves every hand-off, then has the main event loop process what is due once. Main thread only.
void ProcessMessages();

// The waits below are the desktop's, for the I/O thread's own sleeps and a command-line tool that waits
// for the session's operations; no window handler and no page waits.

// Plain sleep of the calling thread; pumps nothing.
void SleepMs(int milliseconds);

// Sleeps on the main thread for up to the given time, but runs the hand-offs that arrive meanwhile at
// once, so the I/O thread is not held up by the sleep. The sleep ends early once done (when given)
// holds after a hand-off ran or after WakeMainThreadWaits. The loop's other events wait for the next
// ProcessMessages.
void SleepServingHandOffs(int milliseconds, const std::function<bool()>& done = {});

// Any thread: has a main thread sleeping in SleepServingHandOffs ask its condition again, for a
// condition that changes outside the hand-offs.
void WakeMainThreadWaits();

// A bounded wait of the main thread: while done() is false (asked before each round) and fewer than
// rounds have run, sleep sleepMs (serving hand-offs) and process messages. A round's sleep ends as soon
// as done() holds, so the wait ends when its event comes, yet every round keeps its length as its
// limit. Returns the rounds run; a wait that ran all its rounds timed out, even if the event came
// during the last one.
int PumpingWait(int rounds, int sleepMs, const std::function<bool()>& done);

} // namespace quorvel
