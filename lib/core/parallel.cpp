// Runs independent jobs on threads of their own.
#include "lib/core/parallel.h"

#include <system_error>
#include <thread>
#include <vector>

// Starts threads for jobs 1 to count - 1, runs job 0 itself, then joins; jobs must not throw,
// since an exception leaving a thread ends the program.
void Parallel_Run(const std::function<void()>* jobs, int count) {
    if (!jobs || count <= 0) return;
    std::vector<std::thread> threads;
    threads.reserve((size_t)count);
    for (int i = 1; i < count; ++i) {
        try {
            threads.emplace_back(jobs[i]);
        } catch (const std::system_error&) {
            jobs[i]();
        }
    }
    jobs[0]();
    for (std::thread& t : threads) t.join();
}
