// The run's trace: saves and loads of content files give their lines with the counts, a load on the
// loader thread waits for the main thread's flush, and the last line ends the trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/core/loader.h"
#include "lib/core/trace.h"
#include "lib/model/model3.h"
#include "lib/model/zqp_file.h"
#include "tests/lib/test_app.h"
#include "tests/lib/zqp_fixture.h"

namespace {

class TraceTest : public LibTest {
protected:
    std::string dir, tracePath;
    void SetUp() override {
        LibTest::SetUp();
        char tmpl[] = "/tmp/zq_trace_XXXXXX";
        dir = mkdtemp(tmpl);
        tracePath = dir + "/trace.txt";
        setenv("ZQ_TRACE", tracePath.c_str(), 1);
        Trace_Reset();
    }
    void TearDown() override {
        Trace_Reset();
        unsetenv("ZQ_TRACE");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        LibTest::TearDown();
    }
    std::vector<std::string> Lines() {
        std::ifstream f(tracePath);
        std::vector<std::string> out;
        std::string l;
        while (std::getline(f, l)) out.push_back(l.substr(l.find(": ") + 2));   // without the pass
        return out;
    }
};

TEST_F(TraceTest, SavesAndLoadsAreTracedWithTheirCountsAndTheLoaderWaitsForTheFlush) {
    int src = zqpfix::SampleModelMake();
    Model3* m = Model3_Get(src);
    ASSERT_NE(m, nullptr);
    std::string file = dir + "/a.zqp";
    ASSERT_TRUE(ZQP_Save(m, file.c_str()));
    char counts[160];
    std::snprintf(counts, sizeof counts, "vertices %d polygons %d groups %d bones %d motions %d", m->vertexCount,
                  m->polygonCount, m->groupCount, m->boneCount, m->motionCount);
    EXPECT_FALSE(ZQP_Save(m, (dir + "/no_such_folder/b.zqp").c_str()));   // a failed save leaves no line
    ASSERT_EQ(Lines(), std::vector<std::string>{"save model \"" + file + "\" " + counts});

    int id = Model3_LoadAsync(dir.c_str(), "a.zqp");
    ASSERT_GE(id, 0);
    LibDataLoader_QueueWait();
    EXPECT_EQ(Lines().size(), 1u);   // written on the loader thread: kept until the main thread flushes
    Trace_Flush();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("load model \"" + dir, 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(std::string("a.zqp\" ") + counts), std::string::npos) << lines[1];

    Trace_Finish("state %d", 7);
    Trace_Line("after the end");
    lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "end state 7");
}

}  // namespace
