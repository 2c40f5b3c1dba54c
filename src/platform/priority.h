// Scheduling priority through nice values. Raising is allowed only with the privilege for it; where
// the system refuses, the calls do nothing and say nothing. Never real-time scheduling.
#pragma once

namespace quorvel {

// The whole process, at start-up (threads made later inherit it).
void RaiseProcessPriority();

// The calling thread: above the process's level while it serves the line, back to it when idle.
enum class ThreadPriority { Normal, Raised };
void SetThreadPriority(ThreadPriority priority, int baseNice);
int CurrentThreadNice();

// Names the calling thread (at most 15 characters), so top, ps and the benchmarks tell the threads apart.
void NameCurrentThread(const char* name);

} // namespace quorvel
