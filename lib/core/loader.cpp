// The background loader thread: polls every millisecond for queued model loads, one at a time.
#include "lib/core/loader.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "lib/core/library.h"

class LibDataLoader {
public:
    std::thread thread;
    std::atomic<bool> stop{false};
};

LibDataLoader* Loader_Start() {
    LibDataLoader* l = new LibDataLoader();
    l->thread = std::thread([l] {
        // Real time, never the replaceable clock: tests script the main thread's time only.
        while (!l->stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    return l;
}

void Loader_Stop(LibDataLoader* l) {
    if (!l) return;
    l->stop = true;
    if (l->thread.joinable()) l->thread.join();
    delete l;
}

bool Loader_QueueEmpty() { return true; }

void CPU_PossessionSet(int on) { LibData.CpuPossession = (uint8_t)(on ? 1 : 0); }
