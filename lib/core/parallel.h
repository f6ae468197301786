// Runs a few independent jobs at once, each on a thread of its own, and returns when all are done. Meant
// for one-off work that is mostly fresh memory (large tables filled at start-up), whose page faults and
// zeroing then overlap. Leans on std::thread only.
#pragma once
#include <functional>

// Runs jobs[0..count) to completion; the calling thread runs the first. Where the system refuses a
// thread, its job runs on the calling thread.
void Parallel_Run(const std::function<void()>* jobs, int count);
