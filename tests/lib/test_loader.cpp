// The background loader: many queued loads while the main thread polls and releases (each load once, in
// push order, one at a time on the loader thread, released models freed only with an empty queue),
// refused pushes, stop with a queued request, a failed thread start and a wait that gives up, messages of
// loads shown by the main thread, and the CPU-possession switch and worker records.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "lib/core/loader.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "tests/lib/test_app.h"

namespace {

// Waits (bounded, generously) for a condition another thread makes true.
template <class F>
bool WaitFor(F done, int seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Recorder {
    std::mutex mutex;
    std::vector<int> ids;
    std::vector<int> missingRecords;   // ids whose record was gone while their load ran
    std::atomic<int> running{0}, overlap{0}, offThread{0};
};
Recorder* g_rec = nullptr;

void RecordingLoad(const LOADER_REQUEST* r) {
    if (g_rec->running.fetch_add(1) != 0) g_rec->overlap.fetch_add(1);
    if (!LibDataLoader_OnThread()) g_rec->offThread.fetch_add(1);
    bool present = Model3_Get(r->id) != nullptr;
    {
        std::lock_guard<std::mutex> lock(g_rec->mutex);
        g_rec->ids.push_back(r->id);
        if (!present) g_rec->missingRecords.push_back(r->id);
    }
    g_rec->running.fetch_sub(1);
}

std::vector<std::string> g_sink;
void Sink(const char* line) { g_sink.emplace_back(line); }

class LoaderTest : public ::testing::Test {
protected:
    std::string dir, file;
    Recorder rec;
    void SetUp() override {
        testapp::LibraryShutdown();
        ZQ.LogWin_Create();
        char tmpl[] = "/tmp/zqload_XXXXXX";
        dir = mkdtemp(tmpl);
        file = "m.zqp";
        FILE* f = std::fopen((dir + "/" + file).c_str(), "wb");
        std::fputs("ZQP", f);
        std::fclose(f);
        g_rec = &rec;
        g_sink.clear();
        Win_ReportSinkSet(Sink);
        LibDataLoader_TestLoadSet(RecordingLoad);
        ASSERT_EQ(LibDataLoader_StateGet(), LOADER_RUNNING);
    }
    void TearDown() override {
        LibDataLoader_Resume();
        if (LibDataLoader_StateGet() != LOADER_RUNNING) {
            LibDataLoader_Clear();
            LibDataLoader_StartThread();
        }
        EXPECT_TRUE(WaitFor([] { return LibDataLoader_QueueCount() == 0; }));
        LibDataLoader_TestLoadSet(nullptr);
        Win_ReportSinkSet(nullptr);
        Model3_AllRelease();
        testapp::LibraryShutdown();
        testapp::FolderRemove(dir);
    }
    bool Logged(const std::string& line) {
        for (auto& l : testapp::LogLines())
            if (l == line) return true;
        return false;
    }
};

TEST_F(LoaderTest, ManyQueuedLoadsRunOnceInPushOrderWhileTheMainThreadReleases) {
    // A model released while a load is queued stays allocated until the queue is empty.
    int early = Model3_Create();
    Model3_Release(early);
    LibDataLoader_Suspend();
    const int n = 120;
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        int id = Model3_Create();
        ASSERT_EQ(id, i + 1);
        ASSERT_TRUE(LibDataLoader_Push(id, dir.c_str(), file.c_str()));
        ids.push_back(id);
    }
    Model3_LoaderPump();
    EXPECT_NE(Model3_Get(early), nullptr);
    LibDataLoader_Resume();
    // The main thread keeps polling and releasing while the queue drains; the loads check that the record
    // of their slot is still there.
    int released = 0;
    ASSERT_TRUE(WaitFor([&] {
        if (released < n) Model3_Release(ids[(size_t)released++]);
        Model3_LoaderPump();
        return released == n && LibDataLoader_QueueCount() == 0;
    }));
    {
        std::lock_guard<std::mutex> lock(rec.mutex);
        EXPECT_EQ(rec.ids, ids);
        EXPECT_TRUE(rec.missingRecords.empty());
    }
    EXPECT_EQ(rec.overlap.load(), 0);
    EXPECT_EQ(rec.offThread.load(), 0);
    // With the queue empty the next loader step frees every released model, and the ids come back.
    Model3_LoaderPump();
    EXPECT_EQ(Model3_Get(early), nullptr);
    for (int id : ids) EXPECT_EQ(Model3_Get(id), nullptr);
    EXPECT_EQ(Model3_Create(), 0);
}

TEST_F(LoaderTest, PushRefusesMissingFilesAndEmptyNames) {
    EXPECT_FALSE(LibDataLoader_Push(0, dir.c_str(), "missing.zqp"));
    EXPECT_FALSE(LibDataLoader_Push(0, dir.c_str(), ""));
    EXPECT_FALSE(LibDataLoader_Push(0, dir.c_str(), nullptr));
    EXPECT_EQ(LibDataLoader_QueueCount(), 0);
    // Backslash paths and another letter case find the file, as content made on Windows names it.
    LibDataLoader_Suspend();
    EXPECT_TRUE(LibDataLoader_Push(0, dir.c_str(), "M.ZQP"));
    EXPECT_EQ(LibDataLoader_QueueCount(), 1);
    LibDataLoader_Resume();
}

TEST_F(LoaderTest, StopWithAQueuedRequestDoesNothingUntilTheQueueDrains) {
    int id = Model3_Create();
    LibDataLoader_Suspend();
    ASSERT_TRUE(LibDataLoader_Push(id, dir.c_str(), file.c_str()));
    LibDataLoader_Stop();
    EXPECT_EQ(LibDataLoader_StateGet(), LOADER_RUNNING);
    EXPECT_FALSE(Logged("LibDataLoader 終了待ち"));
    LibDataLoader_Resume();
    ASSERT_TRUE(WaitFor([] { return LibDataLoader_QueueCount() == 0; }));
    LibDataLoader_Stop();
    EXPECT_EQ(LibDataLoader_StateGet(), LOADER_STOPPED);
    EXPECT_TRUE(Logged("LibDataLoader 終了待ち"));
    EXPECT_TRUE(Logged("LibDataLoader 終了"));
    // Started again, it serves requests as before; a second start is refused.
    LibDataLoader_StartThread();
    EXPECT_EQ(LibDataLoader_StateGet(), LOADER_RUNNING);
    LibDataLoader_StartThread();
    EXPECT_TRUE(Logged("*** エラー *** 既にHANDLE作成済み"));
    ASSERT_TRUE(LibDataLoader_Push(id, dir.c_str(), file.c_str()));
    ASSERT_TRUE(WaitFor([] { return LibDataLoader_QueueCount() == 0; }));
    std::lock_guard<std::mutex> lock(rec.mutex);
    EXPECT_EQ(rec.ids, (std::vector<int>{id, id}));
}

TEST_F(LoaderTest, AFailedThreadStartIsLoggedAndAWaitingLoadGivesUp) {
    ASSERT_TRUE(WaitFor([] { return LibDataLoader_QueueCount() == 0; }));
    LibDataLoader_Stop();
    LibDataLoader_TestStartFail();
    LibDataLoader_StartThread();
    EXPECT_TRUE(Logged("*** エラー *** スレッド作成"));
    EXPECT_EQ(LibDataLoader_StateGet(), LOADER_NOT_STARTED);

    int id = Model3_LoadAsync(dir.c_str(), file.c_str());
    ASSERT_GE(id, 0);
    EXPECT_EQ(LibDataLoader_QueueCount(), 1);
    EXPECT_EQ(Model3_Load(dir.c_str(), file.c_str()), -1);
    EXPECT_FALSE(Model3_LoadWait(id));
    EXPECT_EQ(LibDataLoader_QueueCount(), 0);
    EXPECT_TRUE(Logged("Model3_LoadWait: the loader thread is not running; model " + std::to_string(id) +
                       " was not loaded"));
    Model3_LoaderPump();
    EXPECT_EQ(Model3_Get(id), nullptr);
    std::lock_guard<std::mutex> lock(rec.mutex);
    EXPECT_TRUE(rec.ids.empty());
}

void MessageLoad(const LOADER_REQUEST*) { LibDataLoader_MessageShow("読み込みの知らせ"); }

TEST_F(LoaderTest, MessagesOfALoadAreShownByTheMainThread) {
    LibDataLoader_TestLoadSet(MessageLoad);
    int id = Model3_Create();
    ASSERT_TRUE(LibDataLoader_Push(id, dir.c_str(), file.c_str()));
    ASSERT_TRUE(WaitFor([] { return LibDataLoader_QueueCount() == 0; }));
    EXPECT_TRUE(g_sink.empty());
    Model3_LoaderPump();
    ASSERT_EQ(g_sink.size(), 1u);
    EXPECT_EQ(g_sink[0], "MessageBox [ZQ Test 1.0] 読み込みの知らせ -> OK (default)");
    Model3_LoaderPump();
    EXPECT_EQ(g_sink.size(), 1u);
}

TEST_F(LoaderTest, CpuPossessionAndWorkerRecords) {
    ZQ.CPU_PossessionSet(true);
    EXPECT_TRUE(ZQ.CPU_PossessionGet());
    EXPECT_EQ(LibData.CpuPossession, 1);
    ZQ.CPU_PossessionSet(false);
    EXPECT_FALSE(ZQ.CPU_PossessionGet());
    auto lines = testapp::LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "CPU占有する ZQ.CPU_PossessionSet()");
    EXPECT_EQ(lines.back(), "CPU占有しない ZQ.CPU_PossessionSet()");

    ASSERT_EQ(CpuWorkers_Count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(CpuWorkers_Get(i)->flag, 1);
        EXPECT_EQ(CpuWorkers_Get(i)->state.load(), 0);
    }
    EXPECT_EQ(CpuWorkers_Get(8), nullptr);
    CpuWorker_Start(2);
    CpuWorker_Start(2);
    CpuWorker_Stop(2);
    lines = testapp::LogLines();
    std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"スレッド 2 開始", "*** ERROR *** 既にHANDLE作成済み", "スレッド 2 終了待ち",
                                              "スレッド 2 終了"}));
    EXPECT_EQ(CpuWorkers_Get(2)->state.load(), 3);
    CpuWorkers_Create();
}

}  // namespace
