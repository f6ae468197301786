// The movie editor driven as its menu, buttons and key window drive it: a new movie, key creation and its
// refusals, the clipboard, the timeline's clicks and drags, the frame count's bounds, the 2D model slots
// of the tracks, the AVI render's refusals and its finish when the mode is left, and the ZQV round trip.
#include <filesystem>
#include <string>

#include "lib/core/capture.h"
#include "lib/scene/model2.h"
#include "platform/win/dialog.h"
#include "platform/win/gui.h"
#include "platform/win/menu.h"
#include "studio/scene_edit/edit_movie.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/views.h"
#include "tests/programs/program_run.h"
#include "tests/studio/studio_fixture.h"

namespace {

WinHandle KeyWindow() { return MovieWindows[MOVIE_W_KEY].window; }
void Pump() {
    WinMsg m;
    while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
}
void KeyButton(int id) {
    ASSERT_TRUE(Dlg_ItemClick(KeyWindow(), id));
    Pump();
}
MOVIE_TRACK* Track(int i) { return Movie_TrackGet(&MovieData, i); }

class MovieEditorTest : public StudioLibTest {
protected:
    void SetUp() override {
        StudioLibTest::SetUp();
        Mode_HooksReset();
        EditMovie_TestReset();
        Mode_Switch(25);
        ASSERT_TRUE(Win_WindowExists(KeyWindow()));
    }
    void TearDown() override {
        if (ZQ.EditMode == 25) Mode_Switch(0);
        EditMovie_TestReset();
        StudioLibTest::TearDown();
    }
    // Selects object `row` at `frame` as a click in the key window's timeline does (zoom 8, no scroll).
    void Pick(int row, int frame) {
        int x = 230 + frame * 10 / EditMovie.zoom + (frame * 10 % EditMovie.zoom ? 1 : 0);
        EditMovie_TimelineClick(x, 89 + 25 * row + 10);
        ASSERT_EQ(CurrentModelSlot, row);
        ASSERT_EQ(MovieData.frame, frame);
    }
};

TEST_F(MovieEditorTest, ANewMovieHoldsTheSceneThenTheCamera) {
    ASSERT_EQ(Movie_TrackCount(&MovieData), 2);
    EXPECT_EQ(Track(0)->type, MOVIE_TRACK_SCENE);
    EXPECT_EQ(Track(1)->type, MOVIE_TRACK_CAMERA);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Track(i)->keyCount, 1);
        EXPECT_EQ(Track(i)->keys[0].frame, 0);
        EXPECT_EQ(Track(i)->moveCurve, 1);
    }
    const MOVIE_KEY& cam = Track(1)->keys[0];
    EXPECT_FLOAT_EQ(cam.position[1], 15);
    EXPECT_FLOAT_EQ(cam.position[2], -50);
    EXPECT_FLOAT_EQ(cam.target[1], 10);
    EXPECT_FLOAT_EQ(cam.target[2], -5);
    EXPECT_EQ(EditMovie.zoom, 8);
    EXPECT_EQ(ZQ.RenderKind, 8);
    // Neither the scene nor the camera is copied or deleted.
    for (int command : {68, 69}) {
        EditMovie_Command(command);
        EXPECT_EQ(Movie_TrackCount(&MovieData), 2) << command;
    }
}

// The movie's 2D canvas is 1280 x 720 (a 2D effect's key is placed on it), and the menu's two effect
// items are inactive: picking them does nothing, and their commands add no object.
TEST_F(MovieEditorTest, TheCanvasIs1280By720AndTheEffectItemsAreInactive) {
    Mode_Switch(0);
    ModeScreenSettings[25] = MODE_SCREEN{};
    Mode_Switch(25);
    EXPECT_EQ(ModeScreenSettings[25].gameWidth, 1280);
    EXPECT_EQ(ModeScreenSettings[25].gameHeight, 720);
    WinMenu menu = Menu_WindowGet(Win_MainWindow());
    ASSERT_TRUE(menu);
    for (int id : {61, 62}) {
        int state = Menu_ItemStateGet(menu, id);
        EXPECT_TRUE(state >= 0 && (state & MF_GRAYED)) << id;
        EXPECT_FALSE(Menu_Pick(menu, Win_MainWindow(), id)) << id;
        EditMovie_Command(id);
        EXPECT_EQ(Movie_TrackCount(&MovieData), 2) << id;
    }
}

// A left press in the key window sets the frame from x wherever it lands, the header's free space too;
// a press on one of the header's controls is the control's alone.
TEST_F(MovieEditorTest, AKeyWindowPressSetsTheFrameAnywhereButOnItsControls) {
    Gui_TestFrames(2);
    Pump();
    int ox = 0, oy = 0;
    ASSERT_TRUE(Gui_ClientOrigin(KeyWindow(), &ox, &oy));
    auto click = [&](int x, int y) {
        Gui_TestClick(ox + x, oy + y);
        Pump();
        Gui_TestFrames(1);
        Pump();
    };
    ASSERT_EQ(MovieData.frame, 0);
    click(330, 60);   // above the rows, right of the origin, on no control: frame 80, the selection kept
    EXPECT_EQ(MovieData.frame, 80);
    EXPECT_EQ(CurrentModelSlot, 0);
    click(340, 38);   // the ">" button: one frame on, not the frame under the press
    EXPECT_EQ(MovieData.frame, 81);
    click(330, 89 + 25 + 10);   // a row: frame and object
    EXPECT_EQ(MovieData.frame, 80);
    EXPECT_EQ(CurrentModelSlot, 1);
}

TEST_F(MovieEditorTest, KeysAreMadeInOrderAndRefusedWhereTheTableSaysNo) {
    EditMovie_Command(40098);   // a 3D model object, selected
    ASSERT_EQ(CurrentModelSlot, 2);
    MOVIE_TRACK* t = Track(2);
    EXPECT_FALSE(EditMovie_KeyCreate());   // frame 0 has key 0
    for (int f : {60, 20, 40}) {
        EditMovie_FrameSet(f);
        KeyButton(1060);
    }
    ASSERT_EQ(t->keyCount, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t->keys[k].frame, k * 20) << k;
    // Deleting at frame 0 never takes key 0; a frame without a key deletes nothing.
    EditMovie_FrameSet(0);
    KeyButton(1211);
    EditMovie_FrameSet(30);
    KeyButton(1211);
    EXPECT_EQ(t->keyCount, 4);
    // Sixteen keys fill the track: the seventeenth is refused, the table stays sorted.
    for (int f = 61; t->keyCount < kMovieKeys; ++f) {
        EditMovie_FrameSet(f);
        ASSERT_TRUE(EditMovie_KeyCreate());
    }
    EditMovie_FrameSet(150);
    EXPECT_FALSE(EditMovie_KeyCreate());
    EXPECT_EQ(t->keyCount, kMovieKeys);
    EXPECT_EQ(t->keys[kMovieKeys - 1].frame, 72);
    // Nor is a key made while the movie plays.
    EditMovie_FrameSet(100);
    MovieData.playState = 1;
    KeyButton(1211);
    EXPECT_FALSE(EditMovie_KeyCreate());
    MovieData.playState = 0;
}

TEST_F(MovieEditorTest, PasteNeedsACopyAndAStoppedMovie) {
    EditMovie_Command(40105);   // an image object at (640, 360)
    MOVIE_TRACK* t = Track(2);
    EditMovie_FrameSet(30);
    KeyButton(1226);            // nothing copied yet
    EXPECT_EQ(t->keyCount, 1);
    t->keys[0].position[0] = 100;
    KeyButton(1224);            // copies the key in force (key 0)
    MovieData.playState = 1;
    KeyButton(1226);
    EXPECT_EQ(t->keyCount, 1);
    MovieData.playState = 0;
    KeyButton(1226);
    ASSERT_EQ(t->keyCount, 2);
    EXPECT_EQ(t->keys[1].frame, 30);
    EXPECT_FLOAT_EQ(t->keys[1].position[0], 100);
    // A full track takes no paste: the key in force lies at another frame and must keep it.
    for (int f = 31; t->keyCount < kMovieKeys; ++f) {
        EditMovie_FrameSet(f);
        ASSERT_TRUE(EditMovie_KeyCreate());
    }
    EditMovie_FrameSet(100);
    EXPECT_FALSE(EditMovie_KeyPaste());
    EXPECT_EQ(t->keys[kMovieKeys - 1].frame, 44);
}

TEST_F(MovieEditorTest, TheTimelinePicksFramesAndRowsAndDragsKeys) {
    struct { int x, y, frame, row; } cases[] = {
        {330, 100, 80, 0}, {230, 125, 0, 1}, {100, 100, 0, 0}, {5000, 100, 180, 0}, {330, 89 + 49, 80, 1},
    };
    for (auto& c : cases) {
        EditMovie_TimelineClick(c.x, c.y);
        EXPECT_EQ(MovieData.frame, c.frame) << c.x;
        EXPECT_EQ(CurrentModelSlot, c.row) << c.y;
    }
    // Right-dragging never scrolls above 0.
    EditMovie_TimelineScroll(30, 40);
    EXPECT_EQ(EditMovie.scrollX, 0);
    EXPECT_EQ(EditMovie.scrollY, 0);

    // Middle drag: key 0 stays where it is; a key moves to a free frame, never onto another key.
    Pick(1, 0);
    EditMovie_KeyDrag(30);
    EXPECT_EQ(Track(1)->keyCount, 1);
    EXPECT_EQ(Track(1)->keys[0].frame, 0);
    for (int f : {20, 40}) {
        EditMovie_FrameSet(f);
        ASSERT_TRUE(EditMovie_KeyCreate());
    }
    EditMovie_FrameSet(20);
    EditMovie_KeyDrag(12);   // 8 x 12 / 12 = 8 frames on
    EXPECT_EQ(MovieData.frame, 28);
    EXPECT_EQ(Track(1)->keys[1].frame, 28);
    EditMovie_KeyDrag(18);   // onto 40: refused
    EXPECT_EQ(Track(1)->keys[1].frame, 28);
    EXPECT_EQ(Track(1)->keyCount, 3);
    EXPECT_FALSE(EditMovie.clipboardFull);   // a drag leaves the clipboard alone
    // The wheel steps to the next and the previous key of the selected object.
    EditMovie_FrameSet(0);
    View_WheelBack();
    EXPECT_EQ(MovieData.frame, 28);
    View_WheelBack();
    EXPECT_EQ(MovieData.frame, 40);
    View_WheelBack();
    EXPECT_EQ(MovieData.frame, 40);
    View_WheelForward();
    EXPECT_EQ(MovieData.frame, 28);
}

TEST_F(MovieEditorTest, TheFrameCountStaysWithinTheTables) {
    struct { const char* text; int count; } cases[] = {{"0", 1}, {"20000", kMovieFrames}, {"-5", 1}, {"90", 90}};
    for (auto& c : cases) {
        ASSERT_TRUE(Dlg_ItemTextSet(KeyWindow(), 1260, c.text));
        KeyButton(1207);
        EXPECT_EQ(MovieData.frameCount, c.count) << c.text;
        EXPECT_LE(MovieData.endFrame, kMovieFrames);
    }
    // Lowering the count below the start frame moves the start to count - 1; ">" stops at the count.
    MovieData.loopStart = 80;
    ASSERT_TRUE(Dlg_ItemTextSet(KeyWindow(), 1260, "50"));
    KeyButton(1207);
    EXPECT_EQ(MovieData.loopStart, 49);
    EditMovie_FrameSet(50);
    KeyButton(1216);
    EXPECT_EQ(MovieData.frame, 50);
}

TEST_F(MovieEditorTest, TwoDModelTracksKeepToTheirSlots) {
    EditMovie_Command(40096);   // ZQB at 2
    EditMovie_Command(40105);   // image at 3
    EditMovie_Command(40096);   // ZQB at 4
    ASSERT_NE(Model2Slots[2], nullptr);
    ASSERT_NE(Model2Slots[4], nullptr);
    // Deleting the image moves the second ZQB track to index 3: its slot follows and slot 4 is freed.
    CurrentModelSlot = 3;
    EditMovie_Command(69);
    EXPECT_EQ(Track(3)->type, MOVIE_TRACK_MODEL2);
    EXPECT_NE(Model2Slots[3], nullptr);
    EXPECT_EQ(Model2Slots[4], nullptr);
    // Past the 32 slots a ZQB track has no slot to drive: it is not made.
    while (Movie_TrackCount(&MovieData) < kModel2Slots) EditMovie_Command(40105);
    EditMovie_Command(40096);
    EXPECT_EQ(Movie_TrackCount(&MovieData), kModel2Slots);
    EditMovie_Render();   // draws nothing past the slots either
    // Deleting the last object selects the one before it.
    CurrentModelSlot = kModel2Slots - 1;
    EditMovie_Command(69);
    EXPECT_EQ(CurrentModelSlot, kModel2Slots - 2);
}

// Every refused AVI start leaves no file behind and no capture open.
TEST_F(MovieEditorTest, RefusedAviRendersMakeNoFile) {
    std::string avi = std::string(ZQ.ProgramFolder) + "/refused.avi";
    struct { int interval; const char* start; } cases[] = {{0, "0"}, {-2, "0"}, {61, "0"}, {2, "abc"}, {2, ""}};
    for (auto& c : cases) {
        ASSERT_TRUE(Dlg_ItemTextSet(KeyWindow(), 1261, c.start));
        EXPECT_FALSE(EditMovie_RenderAvi("refused", c.interval)) << c.interval << c.start;
        EXPECT_FALSE(AVI_CaptureOpen());
        EXPECT_EQ(ZQ.RenderKind, 8);
        EXPECT_EQ(MovieData.playState, 0);
        EXPECT_FALSE(std::filesystem::exists(avi));
    }
    // A name too long for the capture's file is refused the same way.
    ASSERT_TRUE(Dlg_ItemTextSet(KeyWindow(), 1261, "0"));
    EXPECT_FALSE(EditMovie_RenderAvi(std::string(300, 'a').c_str(), 2));
    EXPECT_FALSE(AVI_CaptureOpen());
    // Play itself does nothing with a start that is no number.
    ASSERT_TRUE(Dlg_ItemTextSet(KeyWindow(), 1261, "abc"));
    EXPECT_FALSE(EditMovie_Play());
    EXPECT_EQ(MovieData.playState, 0);
}

TEST_F(MovieEditorTest, LeavingTheModeFinishesAnAviRender) {
    EditMovie_FrameSet(25);
    ASSERT_TRUE(EditMovie_RenderAvi("left", 2));
    EXPECT_TRUE(AVI_CaptureOpen());
    EXPECT_EQ(ZQ.RenderKind, 11);
    EXPECT_EQ(MovieData.playState, 1);
    for (int i = 0; i < 3; ++i) {
        Movie_FrameProcess();
        AVI_FrameCapture();
    }
    EXPECT_EQ(MovieData.frame, 6);   // two frames a step
    Mode_Switch(0);
    EXPECT_FALSE(AVI_CaptureOpen());
    EXPECT_EQ(AVI_WriterGet(), nullptr);
    std::string avi = std::string(ZQ.ProgramFolder) + "/left.avi";
    ASSERT_TRUE(std::filesystem::exists(avi));
    std::string out = progrun::TempPath("probe.txt");
    std::string cmd = "ffprobe -v error -count_frames -show_entries stream=nb_read_frames,width,height -of csv=p=0 '" +
                      avi + "' > '" + out + "' 2>&1";
    if (std::system(cmd.c_str()) == 0) {
        EXPECT_EQ(progrun::FileRead(out), "1280,720,3\n");
    }
    std::remove(out.c_str());
}

TEST_F(MovieEditorTest, AZqvSavedAndLoadedSavesTheSameBytes) {
    EditMovie_Command(40105);
    Track(2)->keys[0].position[0] = 123;
    std::snprintf(Track(2)->name, sizeof Track(2)->name, "%s", "照準");
    EditMovie_Command(40073);
    MovieData.messageCount = 2;
    std::snprintf(MovieData.messages[1], 256, "%s", "こんにちは");
    Track(3)->keys[0].number = 1;
    Pick(1, 60);
    ASSERT_TRUE(EditMovie_KeyCreate());
    Track(1)->keys[1].position[0] = 20;
    std::string first = folder + "/a.ZQV", second = folder + "/b.ZQV";
    ASSERT_TRUE(Movie_Save(&MovieData, first.c_str()));
    EditMovie_Command(40043);
    ASSERT_EQ(Movie_TrackCount(&MovieData), 2);
    FileMenu_LoadZQVName(first.c_str());
    EXPECT_EQ(CurrentModelSlot, 0);
    EXPECT_EQ(MovieData.frame, 0);
    ASSERT_EQ(Movie_TrackCount(&MovieData), 4);
    ASSERT_TRUE(Movie_Save(&MovieData, second.c_str()));
    EXPECT_EQ(progrun::FileRead(first), progrun::FileRead(second));

    // A damaged file is refused and the movie being edited stays.
    std::string bad = folder + "/bad.ZQV";
    progrun::FileWrite(bad, progrun::FileRead(first).substr(0, 40));
    FileMenu_LoadZQVName(bad.c_str());
    EXPECT_EQ(Movie_TrackCount(&MovieData), 4);
    EXPECT_FLOAT_EQ(Track(2)->keys[0].position[0], 123);
}

TEST_F(MovieEditorTest, DialogsStoreWhatTheirFieldsHold) {
    // The image dialog: the colour changes only when all four fields hold numbers, each kept to 0..255.
    EditMovie_Command(40105);
    WinHandle img = MovieWindows[MOVIE_W_IMG].window;
    ASSERT_TRUE(Win_WindowExists(img));
    struct { const char* r; const char* a; float red, alpha; } colours[] = {{"300", "", 255, 255}, {"300", "-4", 255, 0},
                                                                          {"12", "40", 12, 40}};
    for (auto& c : colours) {
        Dlg_ItemTextSet(img, 1251, c.r);
        Dlg_ItemTextSet(img, 1252, "1");
        Dlg_ItemTextSet(img, 1253, "2");
        Dlg_ItemTextSet(img, 1254, c.a);
        Dlg_ItemTextSet(img, 1353, "100.5");
        ASSERT_TRUE(Dlg_ItemClick(img, 1357));
        Pump();
        EXPECT_FLOAT_EQ(Track(2)->keys[0].colour[0], c.red) << c.r << "," << c.a;
        EXPECT_FLOAT_EQ(Track(2)->keys[0].colour[3], c.alpha) << c.r << "," << c.a;
        EXPECT_FLOAT_EQ(Track(2)->keys[0].position[0], 100.5f);
    }
    // Message 0 can be a key's message, but its text is not edited; message 3 grows the table.
    EditMovie_Command(40073);
    WinHandle mes = MovieWindows[MOVIE_W_MES].window;
    for (int n : {0, 3}) {
        ASSERT_TRUE(Dlg_ItemSelect(mes, kMovieKeyListId, n));
        Pump();
        Dlg_ItemTextSet(mes, 1204, "台詞");
        ASSERT_TRUE(Dlg_ItemClick(mes, 1205));
        Pump();
        EXPECT_EQ(Track(3)->keys[0].number, n);
    }
    EXPECT_STREQ(MovieData.messages[0], "");
    EXPECT_STREQ(MovieData.messages[3], "台詞");
    EXPECT_EQ(MovieData.messageCount, 4);
    char text[128] = {};
    Dlg_ItemSend(mes, kMovieKeyListId, LB_GETTEXT, 0, (WinLong)(intptr_t)text);
    EXPECT_STREQ(text, "000 : 空メッセージ用( 編集できません )");
    // The curve switches of the selected object.
    int curve = Track(3)->moveCurve;
    ASSERT_TRUE(Dlg_ItemClick(MovieWindows[MOVIE_W_MAIN].window, 1198));
    Pump();
    EXPECT_EQ(Track(3)->moveCurve, curve == 1 ? 0 : 1);
}

TEST_F(MovieEditorTest, DragsInTheViewsMoveTheKeyAtTheFrame) {
    EditMovie_Command(40098);
    int sub = ZQ.EditSubMode;
    struct { int view, tool; float dx, dy; int axis; float change; } cases[] = {
        {1, MOVIE_TOOL_MOVE, 20, 0, 0, 1.0f},   // Front: x += dx x 0.05
        {2, MOVIE_TOOL_MOVE, 0, 20, 2, -1.0f},  // Top: z -= dy x 0.05
        {3, MOVIE_TOOL_MOVE, 0, 40, 1, -2.0f},  // Side: y -= dy x 0.05
    };
    for (auto& c : cases) {
        ZQ.EditViews[sub][c.view].viewType = c.view;
        CurrentView = &ZQ.EditViews[sub][c.view];
        EditMovie.tool = c.tool;
        float before = Track(2)->keys[0].position[c.axis];
        EditMouseX = EditMouseY = 0;
        ZQ.MouseLeft = 1;
        EditMovie_LButtonDown(0);
        EditMouseX = (int)c.dx;
        EditMouseY = (int)c.dy;
        EditMovie_MouseMove(0);
        ZQ.MouseLeft = 0;
        EXPECT_FLOAT_EQ(Track(2)->keys[0].position[c.axis] - before, c.change) << c.view;
    }
    // Without a key at the frame nothing moves (a press makes one first).
    EditMovie_FrameSet(30);
    float x = Track(2)->keys[0].position[0];
    ZQ.MouseLeft = 1;
    EditMouseX = 50;
    EditMovie_MouseMove(0);
    ZQ.MouseLeft = 0;
    EXPECT_FLOAT_EQ(Track(2)->keys[0].position[0], x);
    EXPECT_EQ(Track(2)->keyCount, 1);
    // Playing with an end of 0 plays to frame 1.
    Dlg_ItemTextSet(KeyWindow(), 1262, "0");
    int start = -1, end = -1;
    ASSERT_TRUE(EditMovie_PlayFieldsRead(&start, &end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1);
}

}  // namespace
