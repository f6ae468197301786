// The background model loader: one worker thread that takes load requests from a queue and loads one
// model at a time into a slot the main thread created, and on the main thread frees released models
// while nothing is queued. Beside it the eight CPU worker records and the CPU-possession switch.
// Leans on the model table (lib/model) and `LibLock` (library.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// ---- types ----
// One queued load: the slot the caller created, and the file as folder and name.
struct LOADER_REQUEST {
    int id;
    char folder[256];
    char file[256];
    char path[512];      // folder "\" file
};

enum { LOADER_NOT_STARTED = 0, LOADER_RUNNING = 1, LOADER_STOP_ASKED = 2, LOADER_STOPPED = 3 };

class LibDataLoader {
public:
    std::vector<LOADER_REQUEST> queue;     // oldest first; guarded by LibLock
    std::atomic<int> state{LOADER_NOT_STARTED};
    std::thread* thread = nullptr;         // the handle; null when there is none
    std::thread::id threadId;
    std::atomic<int> count{0};             // queue length, read without the lock
    std::atomic<int> suspended{0};         // no new request is taken while set
    std::vector<std::string> messages;     // texts shown on the main thread; guarded by LibLock
};

// One CPU-possession worker record (nothing starts them in either program).
struct CPU_WORKER {
    short flag;
    std::atomic<int> state;                // 0, 1 run, 2 stop asked, 3 stopped
    std::thread* thread;
    std::thread::id threadId;
    short index;
    std::atomic<int> spins;
    std::atomic<int> lastSpins;
    std::atomic<int> lastFrameCount;
};

// ---- the loader (the one object LibData.Loader) ----
// The loader serves the model module, which sits above it: start-up installs the model's file load (run
// on the loader thread) and its freeing of released models (run by LibDataLoader_FreeDeleted).
void LibDataLoader_ModelCallsSet(int (*fileLoad)(int id, const char* folder, const char* file),
                                 void (*freeReleased)());
void LibDataLoader_Construct();            // clears the object and starts the thread
void LibDataLoader_StartThread();
bool LibDataLoader_Push(int id, const char* folder, const char* file);
int  LibDataLoader_QueueCount();
// Main thread, once per update step: shows what loads left to say, then frees released models while
// nothing is queued.
void LibDataLoader_FreeDeleted();
void LibDataLoader_Stop();
void LibDataLoader_Destroy();              // waits for the queue, stops, frees the queue
void LibDataLoader_Clear();
void LibDataLoader_Suspend();              // the thread finishes its load and takes no new one
void LibDataLoader_Resume();
int  LibDataLoader_StateGet();
// True on the loader thread itself.
bool LibDataLoader_OnThread();
// True while `id` is queued (or being loaded).
bool LibDataLoader_Queued(int id);
// Takes `id`'s requests out of the queue; only while the thread is not running (a wait giving up).
void LibDataLoader_Withdraw(int id);
// Shows a message box: at once on the main thread; from the loader thread the text is kept and shown by
// the main thread at its next loader step or model wait.
int  LibDataLoader_MessageShow(const char* text);
void LibDataLoader_MessagesShow();

// Waits (1 ms sleeps) until no load is queued; the frees of models, 3D maps and map sets call it. When the
// thread does not run nothing would empty the queue: the requests are dropped instead. A suspended thread
// is waited for.
void LibDataLoader_QueueWait();

// ---- CPU workers (LibData.CpuWorkers) ----
void CpuWorkers_Create();
void CpuWorkers_Destroy();
int  CpuWorkers_Count();
CPU_WORKER* CpuWorkers_Get(int index);
void CpuWorkers_ResumeAll();
void CpuWorkers_SuspendAll();
void CpuWorker_Start(int index);
void CpuWorker_Stop(int index);

// ---- tests ----
// Replaces the per-request load (null restores `Model3_FileLoadFolder`).
void LibDataLoader_TestLoadSet(void (*load)(const LOADER_REQUEST* request));
// The next thread start fails as if the system refused it.
void LibDataLoader_TestStartFail();
