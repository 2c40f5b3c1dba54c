/*
 * Reads and changes the nice value of the calling thread, and names it.
 */
#include "platform/priority.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quorvel {
namespace {

constexpr int kProcessBoost   = 5;
constexpr int kThreadBoost    = 5;
constexpr int kMostFavourable = -20;

void SetOwnNice(int nice) {
    // On Linux PRIO_PROCESS with a thread id addresses that one thread.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::max(nice, kMostFavourable));
}

} // namespace

int CurrentThreadNice() {
    // A nice value of -1 is valid, so only errno, cleared beforehand, can tell it from a failure.
    errno          = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    return errno == 0 ? nice : 0;
}

void RaiseProcessPriority() {
    SetOwnNice(CurrentThreadNice() - kProcessBoost);
}

void SetThreadPriority(ThreadPriority priority, int baseNice) {
    // Counting from baseNice keeps repeated calls from adding up. With baseNice -18, Raised asks
    // for -23 and SetOwnNice limits it to -20.
    SetOwnNice(priority == ThreadPriority::Raised ? baseNice - kThreadBoost : baseNice);
}

void NameCurrentThread(const char* name) {
    ::pthread_setname_np(::pthread_self(), name);
}

} // namespace quorvel
