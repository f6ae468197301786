// The program mode's compiler, "Program.ZQS" bytes and the script run-time: a table of source snippets and
// the commands they compile to, the whole file of a small program laid out byte by byte, runs and their
// variable values, slices, and the faults a script must not turn into a crash.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "platform/text/text.h"
#include "platform/win/win.h"
#include "studio/scene_edit/edit_program.h"
#include "studio/scene_edit/script_compiler.h"
#include "studio/scene_edit/script_runtime.h"

namespace {

// Each test gets its own script program from Script_Create. TearDown releases the script's models
// before it frees the program, and clears the key table, which is global and would otherwise carry
// a pressed key into the next test.
class ScriptTest : public ::testing::Test {
protected:
    // Holds the compiler's message, which names the faulty line counted from 1. The run-time's
    // faults go to ScriptProgram->error instead.
    char error[256] = {};
    void SetUp() override { Script_Create(); }
    void TearDown() override {
        Script_ModelsRelease();
        Script_Free();
        memset(ZQ.Key, 0, sizeof ZQ.Key);
    }
    // Compiles into the shared ScriptProgram, so a second call in the same test replaces the
    // commands of the first. The size is passed along with the bytes.
    bool Compile(const std::string& source) {
        return Program_CompileSource(ScriptProgram, source.data(), source.size(), error, sizeof error);
    }
    // A source line, blank or not, gives one command, so n is the line's index counted from 0 as
    // long as no line is longer than 255 bytes. There is no range check: compile a source with
    // more than n lines first.
    const SCRIPT_COMMAND& Cmd(int n) { return ScriptProgram->functions[0]->commands[n]; }
    int Count() { return ScriptProgram->functions[0]->commandCount; }
    // Readies the compiled program without executing anything. The test calls Script_Run itself,
    // one call per slice, so it can look at the variables in between.
    void Start() {
        Script_VarClear();
        ScriptProgram->running = 1;
    }
    // Variables are numbered in the order of their first "Var" line, from 0: after "Var i" and
    // "Var s", Var(1) is s.
    float Var(int v) { return ScriptProgram->varValues[v]; }
};

// One source snippet and what a single line of it must compile to. The line is counted from 0,
// unlike the line numbers in the error messages.
struct CompileCase {
    const char* source;
    int line;          // the line whose command is checked
    int opcode;
    float op[5];
    int ix[5];
    const char* text;
};

TEST_F(ScriptTest, SnippetsCompileToTheirCommands) {
    const CompileCase cases[] = {
        {"Var a\na = 5\n", 1, SOP_SET, {0, 0, 5, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"Var a\nVar b\na = b\n", 2, SOP_SET, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"Var a\na + 5\n", 1, SOP_SET, {0, 0, 5, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"Var a\nVar b\na = b + 1\n", 2, SOP_CALC, {0, 0, 0, 1, 1}, {0, -1, 1, -1, -1}, ""},
        {"Var a\nVar b\nb = a % 7\n", 2, SOP_CALC, {0, 0, 0, 5, 7}, {1, -1, 0, -1, -1}, ""},
        {"Var a\na = -1 + 2\n", 1, SOP_NONE, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"a = 5\nVar a\n", 0, SOP_NONE, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, ""},   // used before declared
        {"Var a\nIf a > 3\nFont 1 2 x\nEnd\n", 1, SOP_IF, {0, 0, 1, 3, 3}, {-1, 0, -1, -1, -1}, ""},
        {"If 1 < 2\nFont 1 2 x\nFont 1 2 y\n", 0, SOP_IF, {0, 1, 2, 2, 2}, {-1, -1, -1, -1, -1}, ""},
        {"Font 10,20,Hello\n", 0, SOP_FONT, {10, 20, 0, 0, 0}, {-1, -1, -1, -1, -1}, "Hello"},
        {"ImgLoad 3 a.png\n", 0, SOP_IMG_LOAD, {3, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, "a.png"},
        {"Var x\nImgDraw 3 x 40\n", 1, SOP_IMG_DRAW, {0, 3, 0, 40, 0}, {-1, -1, 0, -1, -1}, ""},
        {"PolyPos 2 1.5 -2 3e1\n", 0, SOP_POLY_POS, {0, 2, 1.5f, -2, 30}, {-1, -1, -1, -1, -1}, ""},
        {"PolyMotion 1 2\n", 0, SOP_POLY_MOTION, {0, 1, 2, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"CameraS 0 5 -50\n", 0, SOP_CAMERA_S, {0, 0, 5, -50, 0}, {-1, -1, -1, -1, -1}, ""},
        {"Key Space\nEnd\n", 0, SOP_KEY, {0, 32, 1, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"Key space\n", 0, SOP_KEY, {0, 0, 2, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"Key F12\n", 0, SOP_KEY, {0, 123, 2, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"Key Num7\n", 0, SOP_KEY, {0, 103, 2, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"Folder ../data\n", 0, SOP_FOLDER, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, "../data"},
        {"Go *L\nFont 0 0 x\n*L\n", 0, SOP_GO, {0, 2, 0, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"*L\nGo *L\n", 1, SOP_GO, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"*L\nGo L\n", 1, SOP_NONE, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"*L\n*L\n", 1, SOP_LABEL, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"ScreenDraw\n", 0, SOP_SCREEN_DRAW, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, ""},
        {"Var a\r\na = 4\r\n", 1, SOP_SET, {0, 0, 4, 0, 0}, {-1, -1, -1, -1, -1}, ""},     // CR LF line ends
        {"Var a\na = 4 \t\n", 1, SOP_SET, {0, 0, 4, 0, 0}, {-1, -1, -1, -1, -1}, ""},     // blanks at the end
        {"Var a\na = 0x10\n", 1, SOP_SET, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, ""},      // decimal only
        {"Var a\na = 12abc\n", 1, SOP_SET, {0, 0, 12, 0, 0}, {-1, -1, -1, -1, -1}, ""},    // leading number
        {"End\n", 0, SOP_NONE, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, ""},
    };
    for (const CompileCase& c : cases) {
        // Adds the snippet to any failure message of this round, since all rows share the same
        // checks.
        SCOPED_TRACE(c.source);
        ASSERT_TRUE(Compile(c.source)) << error;
        const SCRIPT_COMMAND& cmd = Cmd(c.line);
        EXPECT_EQ(cmd.opcode, c.opcode);
        for (int k = 0; k < 5; k++) {
            EXPECT_FLOAT_EQ(cmd.op[k], c.op[k]) << "op" << k;
            EXPECT_EQ(cmd.ix[k], c.ix[k]) << "ix" << k;
            EXPECT_EQ(cmd.reserved[k], 0);
        }
        EXPECT_STREQ(cmd.text, c.text);
    }
}

TEST_F(ScriptTest, LinesLabelsAndVariablesAreCountedAndCapped) {
    // An empty source is valid and gives a program without commands, not an error.
    ASSERT_TRUE(Compile(""));
    EXPECT_EQ(Count(), 0);
    ASSERT_TRUE(Compile("Var a\nVar a\n\n"));            // one variable; an empty line is a command too
    EXPECT_EQ(ScriptProgram->varCount, 1);
    EXPECT_EQ(Count(), 3);
    ASSERT_TRUE(Compile(std::string(300, 'x') + "\n"));   // 255 + 45 bytes: two lines
    EXPECT_EQ(Count(), 2);

    std::string lines;
    for (int i = 0; i < 1000; i++) lines += "ScreenDraw\n";
    EXPECT_TRUE(Compile(lines));
    EXPECT_FALSE(Compile(lines + "ScreenDraw\n"));
    EXPECT_STREQ(error, "1001 行目: 行が多すぎます。1000 行までです。");
    EXPECT_EQ(Count(), 0);

    std::string labels, vars;
    // The names differ, *L0 to *L100, so the 101st line is the first over the limit. With
    // variables this matters: a repeated "Var" does not count twice, as the two "Var a" lines
    // above show.
    for (int i = 0; i < 101; i++) labels += "*L" + std::to_string(i) + "\n";
    for (int i = 0; i < 101; i++) vars += "Var v" + std::to_string(i) + "\n";
    EXPECT_FALSE(Compile(labels));
    EXPECT_STREQ(error, "101 行目: ラベルが多すぎます。100 個までです。");
    EXPECT_FALSE(Compile(vars));
    EXPECT_STREQ(error, "101 行目: 変数が多すぎます。100 個までです。");
    EXPECT_EQ(ScriptProgram->varCount, 0);
}

// Builds the expected file by hand from small writers and compares it whole, so a change in field
// order, width or byte order fails here.
TEST_F(ScriptTest, ZqsFileIsLaidOutByteForByte) {
    // "表" in CP932 is 0x95 0x5C: the text is stored as the source's own bytes.
    const std::string source = "Var n\nn = 2\n*L\nFont 5 6 \x95\x5C\n";
    ASSERT_TRUE(Compile(source));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(Program_ZQSBytes(ScriptProgram, &bytes));

    std::vector<unsigned char> expect = {'Z', 'Q', 'S', ' '};
    // Writes four bytes, lowest first. The shift is done on the unsigned value, so -1 gives four
    // 0xFF bytes.
    auto i32 = [&](int32_t v) { for (int k = 0; k < 4; k++) expect.push_back((uint8_t)((uint32_t)v >> (8 * k))); };
    // Copies the float's bits instead of converting its value: 2.0f is 0x40000000 and is written
    // as 00 00 00 40.
    auto f32 = [&](float f) { uint32_t u; memcpy(&u, &f, 4); i32((int32_t)u); };
    // A text is its byte length and then its bytes, with no terminator: "n" becomes 01 00 00 00
    // 6E.
    auto raw = [&](const std::string& s) { i32((int)s.size()); expect.insert(expect.end(), s.begin(), s.end()); };
    // A command takes 68 bytes plus its text: 4 for the opcode, 20 for five floats, 4 for the text
    // length and 40 for the ten integers at the end. The last five are fixed at -1 here, which
    // fits because no command of this source reads a variable.
    auto command = [&](int opcode, std::vector<float> op, const std::string& text) {
        i32(opcode);
        for (float f : op) f32(f);
        raw(text);
        for (int k = 0; k < 5; k++) i32(0);
        for (int k = 0; k < 5; k++) i32(-1);
    };
    i32(2003050);
    i32(1);
    raw("n");
    i32(0);
    f32(0.0f);
    i32(1);       // functions
    raw("");
    i32(4);       // commands
    // The opcodes are plain numbers, not SOP_ names, so renumbering the constants fails this test
    // instead of silently changing the file format. The four commands are the Var line, the
    // assignment, the label and the Font line.
    command(0, {0, 0, 0, 0, 0}, "");
    command(3, {0, 0, 2, 0, 0}, "");
    command(1, {0, 0, 0, 0, 0}, "");
    command(6, {5, 6, 0, 0, 0}, "\x95\x5C");
    EXPECT_EQ(bytes, expect);
}

TEST_F(ScriptTest, RunsComputeJumpAndCall) {
    // The loop adds i to s before raising i, so s collects 0 to 4. When i reaches 5 the If jumps
    // to End, past the Go, and the last line divides 10 by 0.
    ASSERT_TRUE(Compile("Var i\nVar s\n*Loop\ns = s + i\ni = i + 1\nIf i < 5\nGo *Loop\nEnd\nVar q\n"
                        "q = s / 0\n"));
    Start();
    Script_Run();
    EXPECT_EQ(ScriptProgram->running, 0);             // ran off the end of function 0
    EXPECT_FLOAT_EQ(Var(0), 5.0f);
    EXPECT_FLOAT_EQ(Var(1), 10.0f);                    // 0+1+2+3+4
    EXPECT_TRUE(std::isinf(Var(2)));                   // a float division by 0 goes on
    EXPECT_STREQ(ScriptProgram->error, "");
}

TEST_F(ScriptTest, SlicesStopAtScreenDrawAndAfterAThousandCommands) {
    ASSERT_TRUE(Compile("Var n\n*L\nn = n + 1\nGo *L\n"));
    Start();
    Script_Run();
    EXPECT_EQ(ScriptProgram->running, 1);
    // 1000 commands: the "Var" no-op, then the label, the add and the jump in turn.
    EXPECT_FLOAT_EQ(Var(0), 333.0f);
    // The second slice goes on where the first stopped, with the variables kept. Its 1000 commands
    // are 333 full rounds and the label of the next one, so n grows by 333 again.
    Script_Run();
    EXPECT_FLOAT_EQ(Var(0), 666.0f);

    // ScreenDraw ends the slice early but leaves the program running, even as the last line. It
    // takes one more Script_Run to find the end and clear the running flag.
    ASSERT_TRUE(Compile("Var n\nn = n + 1\nScreenDraw\n"));
    Start();
    Script_Run();
    EXPECT_EQ(ScriptProgram->running, 1);
    EXPECT_FLOAT_EQ(Var(0), 1.0f);
    Script_Run();                                      // the next line is past the end: the program ends
    EXPECT_EQ(ScriptProgram->running, 0);
}

TEST_F(ScriptTest, ComparisonsTruncateAndKeysJumpToTheBlockEnd) {
    struct Case { const char* source; float expect; };
    // Both sides of a comparison lose their fraction toward zero: 2.9 becomes 2 and -0.5 becomes
    // 0, so both tests of equality hold. The result is read from r, variable 0, which stays 0 when
    // the block is skipped.
    const Case cases[] = {
        {"Var r\nIf 2.9 = 2\nr = 1\nEnd\n", 1},
        {"Var r\nIf -0.5 = 0\nr = 1\nEnd\n", 1},
        {"Var r\nIf 3 > 4\nr = 1\nEnd\n", 0},
        {"Var r\nIf 3 > 4\nr = 1\nr = 2\n", 2},         // no "End": only the next line is skipped
        {"Var r\nKey A\nr = 1\nEnd\n", 0},
        {"Var r\nKey Z\nr = 1\nEnd\n", 1},
    };
    // Z stays down for all cases while A is up, so "Key A" skips its block and "Key Z" enters it.
    // TearDown clears the table again.
    ZQ.Key['Z'] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_TRUE(Compile(c.source));
        Start();
        Script_Run();
        EXPECT_FLOAT_EQ(Var(0), c.expect);
    }
}

TEST_F(ScriptTest, FaultsStopTheProgramWithTheLine) {
    struct Case { const char* source; const char* error; };
    const Case cases[] = {
        {"Var a\nVar b\nb = a % 0\n", "3 行目: 0 で割った余りは求められません。"},
        {"ImgLoad 1024 a.png\n", "1 行目: 画像番号が 0 ～ 1023 の外です。"},
        {"ImgLoad -1 a.png\n", "1 行目: 画像番号が 0 ～ 1023 の外です。"},
        {"PolyLoad 5000 a.zqp\n", "1 行目: モデル番号が 0 ～ 1023 の外です。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_TRUE(Compile(c.source));
        Start();
        Script_Run();
        EXPECT_EQ(ScriptProgram->running, 0);
        EXPECT_STREQ(ScriptProgram->error, c.error);
    }
    // Values far outside the int range and not-a-number compare without overflow.
    ASSERT_TRUE(Compile("Var a\nVar r\na = 1e30\nIf a > 5\nr = 1\nEnd\nVar q\nq = a % 7\n"));
    Start();
    Script_Run();
    EXPECT_FLOAT_EQ(Var(1), 1.0f);
    // Converting a NaN or an out-of-range float to int is undefined in C++, so Script_Truncate has
    // to settle these values itself: NaN gives 0 and a value far below the range gives INT_MIN.
    EXPECT_EQ(Script_Truncate(NAN), 0);
    EXPECT_EQ(Script_Truncate(-1e30f), INT_MIN);
}

// A model slot taken outside the script belongs to the studio. PolyLoad into it must fail with a
// message about the slot being in use, and Script_ModelsRelease must leave it alone.
TEST_F(ScriptTest, ModelsTheStudioHoldsAreNeitherReplacedNorReleased) {
    int studioModel = Model3_Create();
    ASSERT_GE(studioModel, 0);
    std::string source = "PolyLoad " + std::to_string(studioModel) + " missing.zqp\n";
    ASSERT_TRUE(Compile(source));
    Start();
    Script_Run();
    EXPECT_NE(std::string(ScriptProgram->error).find("スタジオが使っています"), std::string::npos);
    Script_ModelsRelease();
    EXPECT_NE(Model3_Get(studioModel), nullptr);
    // The script's clean-up does not touch this model, so the test has to release it itself.
    Model3_Release(studioModel);
}

}  // namespace

// Program mode's Run: the chosen source file (CP932, CR LF) compiled and written as "Program.ZQS" beside it.
namespace {

// Adds a temporary source folder to the script fixture and points the program mode's global folder
// and file name at it. The source file does not exist until a test calls Write.
class ProgramModeTest : public ScriptTest {
protected:
    std::string dir;
    void SetUp() override {
        ScriptTest::SetUp();
        // mkdtemp replaces the X's in place, so the template must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/program_mode_XXXXXX";
        dir = mkdtemp(tmpl);
        Text_CopyUtf8(ProgramSourceFolder, sizeof ProgramSourceFolder, dir.c_str());
        Text_CopyUtf8(ProgramSourceFile, sizeof ProgramSourceFile, "main.txt");
        // Drops scripted dialog answers an earlier test may have left queued.
        Win_ScriptAnswersClear();
    }
    void TearDown() override {
        // The names are global, so they are emptied before the folder they point to is removed.
        ProgramSourceFile[0] = ProgramSourceFolder[0] = 0;
        std::filesystem::remove_all(dir);
        ScriptTest::TearDown();
    }
    void Write(const std::string& bytes) {
        // Binary mode keeps the CR LF line ends and the CP932 bytes exactly as given.
        FILE* f = fopen((dir + "/main.txt").c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
};

TEST_F(ProgramModeTest, RunWritesTheCompiledFileAndStopsAtTheEnd) {
    Write("Var n\r\nn = 3\r\nFont 5 6 \x95\x5C\r\n");
    // Run compiles, writes the file and sets the program running, but executes no command yet; the
    // Script_Run below does that.
    EditProgram_Run();
    ASSERT_EQ(ScriptProgram->running, 1);
    std::vector<uint8_t> zqs;
    ASSERT_TRUE(Bin_FileRead((dir + "/Program.ZQS").c_str(), &zqs));
    std::vector<unsigned char> expect;
    ASSERT_TRUE(Program_ZQSBytes(ScriptProgram, &expect));
    EXPECT_EQ(std::vector<unsigned char>(zqs.begin(), zqs.end()), expect);
    // Adds up to 243 bytes: 12 for the head, 13 for the variable n, 12 up to the first command,
    // three commands of 68 bytes and the two text bytes of the Font line.
    EXPECT_EQ(zqs.size(), 4u + 4 + 4 + (4 + 1 + 4 + 4) + 4 + 4 + 4 + 3 * (4 + 20 + 4 + 40) + 2);
    Script_Run();
    EXPECT_EQ(ScriptProgram->running, 0);
    EXPECT_FLOAT_EQ(ScriptProgram->varValues[0], 3.0f);
}

// Covers an empty file name and then a name with no file behind it. Neither may start the program
// or leave a Program.ZQS in the folder.
TEST_F(ProgramModeTest, NoSourceOrAnUnreadableOneRunsNothing) {
    ProgramSourceFile[0] = 0;
    EditProgram_Run();
    EXPECT_EQ(ScriptProgram->running, 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/Program.ZQS"));
    Text_CopyUtf8(ProgramSourceFile, sizeof ProgramSourceFile, "missing.txt");
    EditProgram_Run();
    EXPECT_EQ(ScriptProgram->running, 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/Program.ZQS"));
}

}  // namespace
