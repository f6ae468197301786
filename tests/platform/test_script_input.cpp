// The script parser of scripted runs: what each verb takes, and the line number and reason of a
// malformed line.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/win/script_input.h"

namespace {

// Both tests feed whole scripts to ScriptInput_Parse as text. This one has to be accepted and its
// parsed lines are checked field by field; the other runs a table of scripts that must each be
// refused with an exact line number and message. No window or device is opened, since only the
// parsing is tested.
TEST(ScriptParse, EveryVerbWithItsArguments) {
    // Besides the verbs, the text mixes in a CRLF ending, a comment after a command, a # inside
    // free text, and blanks around the last argument.
    const char* text =
        "# comment\n"
        "\n"
        "1 key down F12\r\n"
        "1 key up CONTROL   # trailing comment\n"
        "2 mouse move -5 700\n"
        "2 mouse down right 10 20\n"
        "3 wheel -240\n"
        "3 look 4 -3\n"
        "4 drop some dir/model #1.zqp\n"
        "4 command 40001\n"
        "5 click OPTION_DLG 1020\n"
        "5 post 133 1106\n"
        "6 text EDIT_DLG 1012   12 # 5  \n"
        "6 select BONE_LIST_DLG 1001 3\n"
        "7 answer Yes\n"
        "7 shot out.bmp\n"
        "8 end\n";
    std::vector<ScriptLine> lines;
    int errorLine = 0;
    std::string error;
    ASSERT_TRUE(ScriptInput_Parse(text, &lines, &errorLine, &error)) << errorLine << " " << error;
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0].line, 3);
    EXPECT_EQ(lines[0].verb, SCRIPT_KEY_DOWN);
    EXPECT_EQ(lines[0].a, SDL_SCANCODE_F12);
    EXPECT_EQ(lines[1].a, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(lines[2].b, -5);
    EXPECT_EQ(lines[2].c, 700);
    EXPECT_EQ(lines[3].a, 3);   // the right button
    EXPECT_EQ(lines[4].a, -240);
    EXPECT_EQ(lines[5].verb, SCRIPT_LOOK);
    EXPECT_EQ(lines[6].text, "some dir/model #1.zqp");   // to the end of the line
    EXPECT_EQ(lines[7].a, 40001);
    EXPECT_EQ(lines[8].name, "OPTION_DLG");
    EXPECT_EQ(lines[9].name, "133");
    // The first argument stays text even when it is numeric, while the second is parsed to a
    // number.
    EXPECT_EQ(lines[9].a, 1106);
    // The blanks before and after the text are dropped, but the # is kept: here it starts no
    // comment.
    EXPECT_EQ(lines[10].text, "12 # 5");
    EXPECT_EQ(lines[11].b, 3);
    EXPECT_EQ(lines[12].text, "Yes");
    EXPECT_EQ(lines[13].verb, SCRIPT_SHOT);
    EXPECT_EQ(lines[14].pass, 8);
}

TEST(ScriptParse, AMalformedLineGivesItsNumberAndReason) {
    struct Case { const char* text; int line; const char* reason; };
    const Case cases[] = {
        {"1 end\nx key down A\n", 2, "bad pass number \"x\""},
        {"0 end\n", 1, "bad pass number \"0\""},
        {"5 end\n\n3 end\n", 3, "pass 3 comes after pass 5"},
        {"1 jump 3\n", 1, "unknown command \"jump\""},
        {"1 key down PAGEUP\n", 1, "unknown key \"PAGEUP\""},
        {"1 key down F13\n", 1, "unknown key \"F13\""},
        {"1 key press A\n", 1, "key down or up, not \"press\""},
        {"1 mouse down wheel 1 2\n", 1, "unknown button \"wheel\""},
        {"1 mouse move 1\n", 1, "\"mouse\" takes 3 arguments"},
        {"1 wheel 60\n", 1, "the wheel turns by notches of 120"},
        {"1 command 12x\n", 1, "bad number \"12x\""},
        {"1 click EDIT_DLG\n", 1, "\"click\" takes 2 arguments"},
        {"1 end now\n", 1, "\"end\" takes 0 arguments"},
        {"1 answer\n", 1, "\"answer\" needs its text"},
        {"7\n", 1, "a pass number and a command are needed"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptLine> lines;
        int errorLine = 0;
        std::string error;
        // The message is compared whole, so rewording one in the parser means changing this table
        // as well.
        EXPECT_FALSE(ScriptInput_Parse(c.text, &lines, &errorLine, &error)) << c.text;
        EXPECT_EQ(errorLine, c.line) << c.text;
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

}  // namespace
