// The background model loader thread, its queue and deferred frees, the messages loads leave for the
// main thread, the CPU worker records and the CPU-possession switch. The queue is guarded by LibLock;
// the load itself runs outside it. The thread keeps real time (the replaceable clock is the main
// thread's), polling every millisecond at a lowered priority.
#include "lib/core/loader.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "platform/gfx/gfx.h"
#include "platform/text/text.h"

// ---- state ----
namespace {
// Each thread has its own copy, and only the loader's entry function sets it, so the CPU workers
// and the main thread read false without any lock.
thread_local bool t_onLoaderThread = false;
// When set, this takes precedence over the model file load; with neither installed a request is
// simply taken off the queue.
void (*g_testLoad)(const LOADER_REQUEST*) = nullptr;
int (*g_modelFileLoad)(int, const char*, const char*) = nullptr;
void (*g_modelFreeReleased)() = nullptr;
bool g_testStartFail = false;

// ---- internal helpers ----
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Lowers the calling thread below the others, as a below-normal priority does.
void PriorityLower() {
    pid_t tid = (pid_t)syscall(SYS_gettid);
    // A nice value of -1 is a valid result of getpriority, so errno is cleared first and alone
    // tells a failure from a value.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, (id_t)tid);
    // A higher nice value means a lower priority: a thread at 0 goes to 2. If the value could not
    // be read, the priority stays as it was.
    if (errno == 0) setpriority(PRIO_PROCESS, (id_t)tid, nice + 2);
}

void TextCopy(char* field, size_t size, const char* text) { Text_CopyUtf8(field, (int)size, text ? text : ""); }

void LibDataLoader_Run(LibDataLoader* l) {
    while (l->state.load() == LOADER_RUNNING) {
        // The lock is not touched while the queue is empty: an idle thread only reads the count.
        if (l->count.load() > 0) {
            LOADER_REQUEST request;
            bool have = false;
            {
                // The request is copied out under the lock because a push may reallocate the
                // vector while the load is using it.
                std::lock_guard<std::recursive_mutex> lock(LibLock);
                if (!l->suspended.load() && !l->queue.empty()) {
                    request = l->queue.front();
                    have = true;
                }
            }
            if (have) {
                // The request stays at the front of the queue during its load, so the count,
                // LibDataLoader_Queued and LibDataLoader_QueueWait still cover it until the load
                // has returned.
                if (g_testLoad) g_testLoad(&request);
                else if (g_modelFileLoad) g_modelFileLoad(request.id, request.folder, request.file);
                std::lock_guard<std::recursive_mutex> lock(LibLock);
                // LibDataLoader_Clear may have emptied the queue while the load ran outside the
                // lock, and erasing from an empty vector is undefined.
                if (!l->queue.empty()) {
                    l->queue.erase(l->queue.begin());
                    l->count.store((int)l->queue.size());
                }
            }
        }
        SleepMs(1);
    }
}

// The thread is handed its object: the global record's fields are the main thread's to write.
void LibDataLoader_ThreadMain(LibDataLoader* l) {
    t_onLoaderThread = true;
    PriorityLower();
    LibDataLoader_Run(l);
}

void CpuWorker_ThreadMain(CPU_WORKER* w) {
    PriorityLower();
    // Counts the passes made between two presented frames. If 499 passes see the same frame count
    // and the 500th sees a new one, lastSpins becomes 500 and spins starts again from 0.
    while (w->state.load() == 1) {
        w->spins.fetch_add(1);
        int frame = Gfx_PresentCount();
        if (frame != w->lastFrameCount.load()) {
            w->lastFrameCount.store(frame);
            w->lastSpins.store(w->spins.exchange(0));
        }
        std::this_thread::yield();
    }
}
}  // namespace

// ---- the loader ----
void LibDataLoader_ModelCallsSet(int (*fileLoad)(int, const char*, const char*), void (*freeReleased)()) {
    g_modelFileLoad = fileLoad;
    g_modelFreeReleased = freeReleased;
}

void LibDataLoader_Construct() {
    if (!LibData.Loader) LibData.Loader = new LibDataLoader();
    LibDataLoader* l = LibData.Loader;
    l->queue.clear();
    l->count.store(0);
    l->suspended.store(0);
    l->messages.clear();
    l->state.store(LOADER_NOT_STARTED);
    // The handle has to be null before the start below, which refuses to make a second thread.
    l->thread = nullptr;
    LibDataLoader_StartThread();
}

void LibDataLoader_StartThread() {
    LibDataLoader* l = LibData.Loader;
    if (!l) return;
    // LibDataLoader_Stop clears the handle after the join, so a stopped loader can be started
    // again.
    if (l->thread) {
        ZQ.LogPrint("*** エラー *** 既にHANDLE作成済み");
        return;
    }
    // Running before the new thread first looks at the state.
    l->state.store(LOADER_RUNNING);
    // std::thread reports a refused start by throwing. The state then goes back to not started,
    // which makes LibDataLoader_QueueWait drop requests instead of waiting for a thread that does
    // not exist.
    try {
        if (g_testStartFail) {
            // Cleared before the throw, so just one start fails.
            g_testStartFail = false;
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        l->thread = new std::thread(LibDataLoader_ThreadMain, l);
        l->threadId = l->thread->get_id();
    } catch (const std::system_error&) {
        ZQ.LogPrint("*** エラー *** スレッド作成");
        l->thread = nullptr;
        l->state.store(LOADER_NOT_STARTED);
    }
}

bool LibDataLoader_Push(int id, const char* folder, const char* file) {
    LibDataLoader* l = LibData.Loader;
    if (!l || !file || !file[0]) return false;
    LOADER_REQUEST request;
    request.id = id;
    TextCopy(request.folder, sizeof request.folder, folder);
    TextCopy(request.file, sizeof request.file, file);
    // Two names of up to 255 bytes, the separator and the terminator make 512, exactly the size of
    // path. Folder "a" and file "b.x" give "a\b.x".
    std::snprintf(request.path, sizeof request.path, "%s\\%s", request.folder, request.file);
    // The file is looked for on the calling thread, so a missing one is reported at once and never
    // queued.
    if (!FileExists(request.path)) return false;
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    l->queue.push_back(request);
    l->count.store((int)l->queue.size());
    return true;
}

int LibDataLoader_QueueCount() { return LibData.Loader ? LibData.Loader->count.load() : 0; }

int LibDataLoader_StateGet() { return LibData.Loader ? LibData.Loader->state.load() : LOADER_NOT_STARTED; }

bool LibDataLoader_OnThread() { return t_onLoaderThread; }

bool LibDataLoader_Queued(int id) {
    LibDataLoader* l = LibData.Loader;
    if (!l || l->count.load() == 0) return false;
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    for (const LOADER_REQUEST& r : l->queue)
        if (r.id == id) return true;
    return false;
}

void LibDataLoader_Withdraw(int id) {
    LibDataLoader* l = LibData.Loader;
    // Refused while the thread runs, since the front request may be in the middle of its load and
    // the loop will erase the front afterwards.
    if (!l || l->state.load() == LOADER_RUNNING) return;
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    // The index moves on only when nothing was erased. Withdrawing 5 from 5, 5, 7 erases at
    // position 0 twice, then steps past 7.
    for (size_t i = 0; i < l->queue.size();) {
        if (l->queue[i].id == id) l->queue.erase(l->queue.begin() + (long)i);
        else ++i;
    }
    l->count.store((int)l->queue.size());
}

void LibDataLoader_FreeDeleted() {
    LibDataLoader_MessagesShow();
    LibDataLoader* l = LibData.Loader;
    // Held through the free as well, so no request can be pushed between the check for an empty
    // queue and the release of the models.
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    if (l && !l->queue.empty()) return;
    if (g_modelFreeReleased) g_modelFreeReleased();
}

void LibDataLoader_Stop() {
    LibDataLoader* l = LibData.Loader;
    if (!l) return;
    // Does nothing while requests are queued, so a caller that must stop the thread drains or
    // clears the queue first.
    if (l->state.load() == LOADER_STOPPED || l->count.load() > 0) return;
    ZQ.LogPrint("LibDataLoader 終了待ち");
    // Must come before the join: the loop ends only when it sees a state other than running.
    l->state.store(LOADER_STOP_ASKED);
    if (l->thread) {
        if (l->thread->joinable()) l->thread->join();
        delete l->thread;
        l->thread = nullptr;
    }
    ZQ.LogPrint("LibDataLoader 終了");
    l->state.store(LOADER_STOPPED);
}

void LibDataLoader_QueueWait() {
    LibDataLoader* l = LibData.Loader;
    // On the loader thread the wait would never end, because the request being loaded is removed
    // only after its load returns.
    if (!l || LibDataLoader_OnThread()) return;
    while (l->count.load() > 0) {
        if (l->state.load() != LOADER_RUNNING) {
            // Nothing serves the queue: its requests are dropped, so none can outlive the slot it names.
            LibDataLoader_Clear();
            return;
        }
        SleepMs(1);
    }
}

void LibDataLoader_Destroy() {
    LibDataLoader* l = LibData.Loader;
    if (!l) return;
    // Whatever is still queued is loaded first, so the thread never outlives a request it holds.
    l->suspended.store(0);
    LibDataLoader_QueueWait();
    LibDataLoader_Stop();
    LibDataLoader_Clear();
    // If the stop declined because something was queued, the thread still uses this object, and it
    // is kept.
    if (l->state.load() == LOADER_STOPPED || !l->thread) {
        delete l;
        LibData.Loader = nullptr;
    }
}

void LibDataLoader_Clear() {
    LibDataLoader* l = LibData.Loader;
    if (!l) return;
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    // Swapping with an empty vector also gives back the storage, which clear() would keep.
    std::vector<LOADER_REQUEST>().swap(l->queue);
    l->count.store(0);
}

void LibDataLoader_Suspend() {
    LibDataLoader* l = LibData.Loader;
    if (!l) return;
    // The loader tests the flag under the same lock, so once this returns no further request is
    // taken; one already copied out is still loaded.
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    l->suspended.store(1);
}

void LibDataLoader_Resume() {
    LibDataLoader* l = LibData.Loader;
    if (!l) return;
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    l->suspended.store(0);
}

int LibDataLoader_MessageShow(const char* text) {
    if (!LibDataLoader_OnThread()) return ZQ.MessageShow(text);
    LibDataLoader* l = LibData.Loader;
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    // The text is copied, so the caller's buffer may go. IDOK is returned at once, before the user
    // has seen anything.
    l->messages.emplace_back(text ? text : "");
    return IDOK;
}

void LibDataLoader_MessagesShow() {
    LibDataLoader* l = LibData.Loader;
    if (!l || LibDataLoader_OnThread()) return;
    std::vector<std::string> texts;
    {
        std::lock_guard<std::recursive_mutex> lock(LibLock);
        // The swap leaves the shared list empty, so each text is shown once, in the order it was
        // left.
        texts.swap(l->messages);
    }
    // Shown outside the lock: a message box waits for the user while the loader goes on.
    for (const std::string& t : texts) ZQ.MessageShow(t.c_str());
}

void LibDataLoader_TestLoadSet(void (*load)(const LOADER_REQUEST*)) { g_testLoad = load; }
void LibDataLoader_TestStartFail() { g_testStartFail = true; }

// ---- CPU possession ----
void Library::CPU_PossessionSet(bool on) {
    LibData.CpuPossession = on ? 1 : 0;
    LogPrint(on ? "CPU占有する ZQ.CPU_PossessionSet()" : "CPU占有しない ZQ.CPU_PossessionSet()");
}

bool Library::CPU_PossessionGet() { return LibData.CpuPossession != 0; }

// ---- CPU workers ----
void CpuWorkers_Create() {
    delete LibData.CpuWorkers;
    // The records hold atomics and cannot be moved, so the vector is built at full size and never
    // grows. Pointers to its elements, which the worker threads keep, hold until the vector is
    // deleted.
    LibData.CpuWorkers = new std::vector<CPU_WORKER>(8);
    for (CPU_WORKER& w : *LibData.CpuWorkers) {
        w.flag = 1;
        w.state.store(0);
        w.thread = nullptr;
        w.index = 0;
        w.spins.store(0);
        w.lastSpins.store(0);
        w.lastFrameCount.store(0);
    }
}

int CpuWorkers_Count() { return LibData.CpuWorkers ? (int)LibData.CpuWorkers->size() : 0; }

CPU_WORKER* CpuWorkers_Get(int index) {
    // The count is 0 while there are no records, so this check also covers a missing vector.
    if (index < 0 || index >= CpuWorkers_Count()) return nullptr;
    return &(*LibData.CpuWorkers)[(size_t)index];
}

void CpuWorker_Start(int index) {
    CPU_WORKER* w = CpuWorkers_Get(index);
    if (!w) return;
    w->index = (short)index;
    if (w->thread) {
        ZQ.LogPrint("*** ERROR *** 既にHANDLE作成済み");
        return;
    }
    ZQ.LogPrint("スレッド %d 開始", index);
    // Set before the thread exists; a worker that first saw another state would leave its loop at
    // once.
    w->state.store(1);
    try {
        w->thread = new std::thread(CpuWorker_ThreadMain, w);
        w->threadId = w->thread->get_id();
    } catch (const std::system_error&) {
        ZQ.LogPrint("*** ERROR *** スレッド作成");
        w->thread = nullptr;
        w->state.store(0);
    }
}

void CpuWorker_Stop(int index) {
    CPU_WORKER* w = CpuWorkers_Get(index);
    if (!w || w->state.load() == 3) return;
    ZQ.LogPrint("スレッド %d 終了待ち", index);
    // A worker that was never started has nothing to join and goes straight on to 3.
    w->state.store(2);
    if (w->thread) {
        if (w->thread->joinable()) w->thread->join();
        delete w->thread;
        w->thread = nullptr;
    }
    ZQ.LogPrint("スレッド %d 終了", index);
    w->state.store(3);
}

void CpuWorkers_ResumeAll() {}
void CpuWorkers_SuspendAll() {}

void CpuWorkers_Destroy() {
    // Every worker is joined before the vector goes, because its thread works on a record inside
    // it.
    for (int i = 0; i < CpuWorkers_Count(); ++i) CpuWorker_Stop(i);
    delete LibData.CpuWorkers;
    LibData.CpuWorkers = nullptr;
}
