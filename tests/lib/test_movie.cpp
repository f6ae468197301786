// Movies: the ZQV file written and read back (and its older layouts), versions out of reach and damaged
// files refused with their messages while the current movie stays, the key search, and playback: the
// camera track moving the camera, an image track drawn into the frame, a sound key starting its sound,
// and what happens at the end frame (stop, clear in the game, loop, chain).
#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "lib/core/camera.h"
#include "lib/model/model3.h"
#include "lib/model/motion.h"
#include "lib/scene/chara.h"
#include "lib/scene/movie.h"
#include "platform/audio/audio.h"
#include "platform/gfxx/image_file.h"
#include "platform/win/win.h"
#include "tests/lib/render2d_fixture.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Every test works on the one global MovieData. It builds tracks in memory or bytes by hand, goes
// through Movie_Save or a raw write into the fixture's folder, loads with MovieLoad, then steps
// Movie_KeyUpdate or Movie_FrameProcess and checks the fields. Messages the library reports land
// in Reports through a sink, so refusals are checked by their text. ZQ.StudioFlag picks the
// behaviour and is set before the load: with 0 a loaded movie plays at once, with 1 the tests
// start playback themselves. State outlives a test unless the fixture or the test puts it back.
std::vector<std::string> Reports;
void ReportSink(const char* line) { Reports.emplace_back(line); }
// Substring match over all lines gathered since the last clear, so a caller that wants one load's
// messages has to clear Reports first.
bool Reported(const std::string& text) {
    for (const std::string& l : Reports)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// A little-endian byte builder for hand-made files.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& raw(const char* s) { b.insert(b.end(), s, s + std::strlen(s)); return *this; }
    // The value goes through uint32_t so that negative numbers shift in a defined way. 300 (0x12C)
    // becomes 2C 01 00 00.
    Bytes& i32(int32_t v) { for (int i = 0; i < 4; ++i) b.push_back((uint8_t)((uint32_t)v >> (8 * i))); return *this; }
    Bytes& u8(uint8_t v) { b.push_back(v); return *this; }
    // Copies the bit pattern instead of converting the value: 1.0f goes out as 0x3F800000, not as
    // the integer 1.
    Bytes& f32(float f) { uint32_t u; std::memcpy(&u, &f, 4); return i32((int32_t)u); }
    // A length prefix and then the characters, without a terminator. "old" takes 7 bytes and an
    // empty string just the 4 of its length.
    Bytes& str(const char* s) { i32((int32_t)std::strlen(s)); return raw(s); }
};

class MovieTest : public Render2DTest {
protected:
    // The base fixture comes first because Path() needs its folder. Reports is a global, so lines
    // from the previous test are dropped before the sink is attached.
    void SetUp() override {
        Render2DTest::SetUp();
        Reports.clear();
        Win_ReportSinkSet(ReportSink);
        Audio_OutputHold(true);
    }
    // The sink is detached first, so nothing reported while clearing is collected. The movie is
    // cleared before the base fixture goes down, since clearing also gives up the tracks' models
    // and character objects.
    void TearDown() override {
        Win_ReportSinkSet(nullptr);
        Movie_Clear(&MovieData);
        Render2DTest::TearDown();
    }
    std::string Path(const char* name) { return folder + "/Data/" + name; }
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before a test loads the file.
    void Write(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(Path(name), std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }
    std::vector<uint8_t> Read(const char* name) {
        std::ifstream f(Path(name), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    // A track of `type` with keys at the given frames, all used.
    MOVIE_TRACK* Track(int type, std::vector<int> frames) {
        // Movie_TrackAdd gives an index, which is turned into a pointer for the caller to fill in
        // further. The number of frames has to stay within kMovieKeys, the size of the key table.
        MOVIE_TRACK* t = Movie_TrackGet(&MovieData, Movie_TrackAdd(&MovieData));
        t->type = type;
        t->keyCount = (int)frames.size();
        for (size_t i = 0; i < frames.size(); ++i) {
            t->keys[i].frame = frames[i];
            t->keys[i].used = 1;
            // Scale 1 and colour 255 leave an image at its own size and brightness, so a test sets
            // just the values it is about.
            for (float& s : t->keys[i].scale) s = 1;
            for (float& c : t->keys[i].colour) c = 255;
        }
        return t;
    }
    // Counts slots 1 to 7 and leaves slot 0 out. The caller compares the count before and after a
    // step to see whether a sound started.
    int PlayingVoices() {
        int n = 0;
        for (int s = 1; s < 8; ++s) {
            AudioVoiceInfo info{};
            if (Audio_VoiceInfoGet(s, &info) && info.playing) ++n;
        }
        return n;
    }
};

TEST_F(MovieTest, ASavedMovieReadsBackFieldForFieldAndSavesTheSameBytes) {
    ZQ.StudioFlag = 1;
    Movie_New(&MovieData);
    MovieData.frameCount = 500;
    MOVIE_TRACK* cam = Track(MOVIE_TRACK_CAMERA, {0, 100});
    std::strcpy(cam->name, "カメラ");
    // The changed values sit at different keys and array positions, so a reader that slips by one
    // field or one key shows up in the checks below.
    cam->keys[1].position[2] = -30;
    cam->keys[1].target[1] = 4;
    MOVIE_TRACK* img = Track(MOVIE_TRACK_IMAGE, {0, 50, 60});
    img->keys[1].four[2] = 7;
    img->keys[2].used = 0;
    std::strcpy(img->folder, "pics");
    std::strcpy(img->file, "none.bmp");
    img->option = 3;
    Track(MOVIE_TRACK_SOUND, {10})->keys[0].number = 1;
    Track(MOVIE_TRACK_SCENE, {0})->keys[0].colour[1] = 12;
    // The count includes entry 0, which stays blank. With 2, the one filled entry is number 1, the
    // number the sound key above uses.
    MovieData.soundCount = 2;
    std::strcpy(MovieData.soundNames[1], "ドン");
    std::strcpy(MovieData.soundFiles[1], "don.wav");
    MovieData.messageCount = 2;
    std::strcpy(MovieData.messages[1], "こんにちは");
    MovieData.musicFlag = 1;
    std::strcpy(MovieData.musicFile, "bgm.mid");
    MovieData.nextFlag = 1;
    std::strcpy(MovieData.nextMovie, "next.zqv");
    ASSERT_TRUE(Movie_Save(&MovieData, Path("a.zqv").c_str()));
    FuzzSeedKeep(Path("a.zqv"), "zqv");
    std::vector<uint8_t> first = Read("a.zqv");

    // The load replaces the tracks, so cam and img are not used after it; the tracks are fetched
    // again by index.
    ASSERT_EQ(MovieLoad(&MovieData, Path("a.zqv").c_str()), 1);
    EXPECT_EQ(MovieData.active, 1);
    EXPECT_EQ(MovieData.frameCount, 500);
    // The test set frameCount alone; the load has to bring endFrame in line with it.
    EXPECT_EQ(MovieData.endFrame, 500);
    ASSERT_EQ(Movie_TrackCount(&MovieData), 4);
    const MOVIE_TRACK* c = Movie_TrackGet(&MovieData, 0);
    EXPECT_STREQ(c->name, "カメラ");
    EXPECT_EQ(c->type, MOVIE_TRACK_CAMERA);
    EXPECT_EQ(c->keys[1].frame, 100);
    EXPECT_EQ(c->keys[1].position[2], -30.0f);
    EXPECT_EQ(c->keys[1].target[1], 4.0f);
    const MOVIE_TRACK* i = Movie_TrackGet(&MovieData, 1);
    EXPECT_EQ(i->keys[1].four[2], 7.0f);
    EXPECT_EQ(i->keys[2].used, 0);
    EXPECT_STREQ(i->folder, "pics");
    EXPECT_EQ(i->option, 3);
    EXPECT_EQ(i->handle, -1);   // the image is missing: nothing to draw
    EXPECT_EQ(Movie_TrackGet(&MovieData, 3)->keys[0].colour[1], 12.0f);
    EXPECT_STREQ(MovieData.soundNames[1], "ドン");
    EXPECT_STREQ(MovieData.messages[1], "こんにちは");
    EXPECT_STREQ(MovieData.musicFile, "bgm.mid");
    EXPECT_STREQ(MovieData.nextMovie, "next.zqv");
    // With four tracks the valid indices are 0 to 3. One past the end and a negative index both
    // give null.
    EXPECT_EQ(Movie_TrackGet(&MovieData, 4), nullptr);
    EXPECT_EQ(Movie_TrackGet(&MovieData, -1), nullptr);

    ASSERT_TRUE(Movie_Save(&MovieData, Path("b.zqv").c_str()));
    // Comparing whole files also covers the fields not checked one by one above: a stored value
    // lost on load would come out as different bytes.
    EXPECT_EQ(Read("b.zqv"), first);

    // A copy takes the keys and files but gets its own character object and no resource handles.
    int d = Movie_TrackAdd(&MovieData);
    Movie_TrackCopy(&MovieData, 0, d);
    const MOVIE_TRACK* copy = Movie_TrackGet(&MovieData, d);
    EXPECT_STREQ(copy->name, "カメラ");
    EXPECT_EQ(copy->keys[1].target[1], 4.0f);
    // Separate objects matter because removing a track frees its character; a shared one would
    // vanish from under the other track.
    EXPECT_NE(copy->chara, c->chara);
    EXPECT_EQ(copy->model, -1);
    // The copy was added as index 4, so removing track 1 takes it to 3. The list moves pointers
    // and not contents, which is why the old pointer still names the same track.
    Movie_TrackDelete(&MovieData, 1);
    EXPECT_EQ(Movie_TrackGet(&MovieData, 3), copy);   // later tracks move down
    EXPECT_EQ(copy->index, 3);
    EXPECT_FALSE(Movie_Save(&MovieData, (folder + "/no/such/folder/c.zqv").c_str()));
}

TEST_F(MovieTest, VersionsOutOfReachAreRefusedAndLeaveAnEmptyMovie) {
    struct Case { int version; const char* message; };
    // One step outside each end of the readable range: 2004050 is the oldest layout loaded in this
    // suite and 2010000 the newest.
    const Case cases[] = {
        {2004049, "ZQV形式のバージョンが古いので\n読み込むことができません。\n\n"},
        {2010001, "ZQV形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n"},
    };
    ZQ.StudioFlag = 0;
    for (const Case& k : cases) {
        Reports.clear();
        // A complete header with length 300 and no tracks, so the version is the one reason to
        // refuse it.
        Write("v.zqv", Bytes().raw("ZQV").i32(k.version).i32(300).i32(0).b);
        EXPECT_EQ(MovieLoad(&MovieData, Path("v.zqv").c_str()), 0);
        char tail[64];
        // The version is shown divided by 1000 with three decimals: 2004049 reads as 2004.049.
        std::snprintf(tail, sizeof tail, "v.zqv  Ver %4.3f", k.version / 1000.0);
        EXPECT_TRUE(Reported(std::string(k.message))) << k.version;
        EXPECT_TRUE(Reported(tail)) << k.version;
        // The game still plays the empty movie.
        EXPECT_EQ(MovieData.active, 1);
        EXPECT_EQ(MovieData.playState, 1);
        // 180 is the length of a new movie. Finding 300 here would mean the refused header had
        // leaked into it.
        EXPECT_EQ(MovieData.frameCount, 180);
        EXPECT_EQ(Movie_TrackCount(&MovieData), 0);
    }
}

TEST_F(MovieTest, OlderLayoutsReadAndTheFirstCapsTheLength) {
    ZQ.StudioFlag = 1;
    // 2004050: no used byte, no four-float block, a name-and-option block per track at the end.
    auto file = [](int version, int frames) {
        Bytes b;
        b.raw("ZQV").i32(version).i32(frames).i32(1);
        // The track's first string is left empty, so the name "old" checked below can come from
        // nowhere but the block at the end of the file.
        b.str("").i32(2).i32(MOVIE_TRACK_IMAGE).i32(0).i32(0).i32(0);
        for (int k = 0; k < 2; ++k) {
            b.i32(k * 30);
            // Files before 2006060 have no such byte, and the loader has to fill in 1 for them;
            // the check on used runs for all three versions.
            if (version >= 2006060) b.u8(1);
            b.i32(0);
            for (int f = 0; f < 6; ++f) b.f32((float)(k + 1));
            // The 9 is a marker. A reader that forgot this block would take it for the scale that
            // follows and find 9 where 2 is expected.
            if (version >= 2006000) for (int f = 0; f < 4; ++f) b.f32(9);
            for (int f = 0; f < 7; ++f) b.f32(2);
        }
        b.str("").str("").str("").i32(0);   // resource block
        b.i32(0).i32(0).i32(0).i32(0).str("");
        b.str("old").i32(5);
        return b.b;
    };
    struct Case { int version; int frames; int expect; };
    // The oldest layout is cut from 500 to 180 frames, 2006000 keeps its 500, and a length of 0 is
    // raised to 1.
    for (Case k : {Case{2004050, 500, 180}, Case{2006000, 500, 500}, Case{2006060, 0, 1}}) {
        Write("old.zqv", file(k.version, k.frames));
        ASSERT_EQ(MovieLoad(&MovieData, Path("old.zqv").c_str()), 1) << k.version;
        EXPECT_EQ(MovieData.frameCount, k.expect);
        const MOVIE_TRACK* t = Movie_TrackGet(&MovieData, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->name, "old");
        EXPECT_EQ(t->option, 5);
        EXPECT_EQ(t->keys[1].frame, 30);
        EXPECT_EQ(t->keys[1].used, 1);
        EXPECT_EQ(t->keys[1].position[0], 2.0f);
        EXPECT_EQ(t->keys[1].scale[0], 2.0f);
    }
}

TEST_F(MovieTest, DamagedFilesAreRefusedAndTheCurrentMovieStays) {
    ZQ.StudioFlag = 1;
    Movie_New(&MovieData);
    Track(MOVIE_TRACK_CAMERA, {0, 10});
    ASSERT_TRUE(Movie_Save(&MovieData, Path("good.zqv").c_str()));
    std::vector<uint8_t> good = Read("good.zqv");
    auto head = [](int tracks) { return Bytes().raw("ZQV").i32(2010000).i32(100).i32(tracks); };
    // Takes the builder by value, so the bytes are added to a copy. Stopping after the track's
    // fixed fields is enough for the cases that have a bad count or type.
    auto track = [](Bytes b, int keys, int type) { b.str("t").i32(keys).i32(type).i32(0).i32(0).i32(0); return b; };
    struct Case { const char* what; std::vector<uint8_t> bytes; const char* message; };
    // Dropping the last 3 bytes leaves everything before them valid, so the damage is met at the
    // very end, after the track has already been read.
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    Bytes hugeString = head(1);
    // The track's first string claims 1073741824 bytes and the file ends right there. The length
    // has to be refused before anything is copied.
    hugeString.i32(1 << 30);
    Bytes tooManySounds = head(0);
    tooManySounds.i32(0).i32(17);
    Bytes tooManyMessages = head(0);
    tooManyMessages.i32(0).i32(0).i32(-1);
    // The limits are tried just outside: 17 keys for a table of 16, and -1 for counts that a plain
    // upper check would let through. Version 2005000 lies inside the readable range but matches
    // neither 2004050 nor 2006000 and later, so it counts as damage and not as too old.
    const Case cases[] = {
        {"not a ZQV", Bytes().raw("ZQP").i32(2010000).b, "このファイルは、ZQV形式ではありません。"},
        {"cut short", cut, "壊れている"},
        {"negative track count", head(-1).b, "壊れている"},
        {"track count past the end", head(1000000).b, "壊れている"},
        {"17 keys", track(head(1), 17, 5).b, "壊れている"},
        {"negative keys", track(head(1), -1, 5).b, "壊れている"},
        {"type 12", track(head(1), 0, 12).b, "壊れている"},
        {"string past its field", hugeString.b, "壊れている"},
        {"17 sounds", tooManySounds.b, "壊れている"},
        {"negative messages", tooManyMessages.b, "壊れている"},
        {"between versions", Bytes().raw("ZQV").i32(2005000).i32(10).i32(0).b, "壊れている"},
    };
    for (const Case& k : cases) {
        // Reloading the good movie gives each case the same start, so one case cannot hide what
        // another did. Reports is cleared after it to keep just the bad file's messages.
        ASSERT_EQ(MovieLoad(&MovieData, Path("good.zqv").c_str()), 1);
        Reports.clear();
        Write("bad.zqv", k.bytes);
        EXPECT_EQ(MovieLoad(&MovieData, Path("bad.zqv").c_str()), 0) << k.what;
        EXPECT_TRUE(Reported(k.message)) << k.what;
        EXPECT_EQ(Movie_TrackCount(&MovieData), 1) << k.what;
        // The hand-made headers say 100 or 10 frames, so 180 shows that the length is not taken
        // over before the whole file has been accepted. A version out of reach is different: that
        // leaves an empty movie.
        EXPECT_EQ(MovieData.frameCount, 180) << k.what;
    }
    Reports.clear();
    EXPECT_EQ(MovieLoad(&MovieData, ""), 0);
    EXPECT_TRUE(Reported("ファイル名が指定されていません。"));
    EXPECT_EQ(MovieLoad(&MovieData, Path("missing.zqv").c_str()), 0);
    EXPECT_EQ(MovieData.playState, 2);
    EXPECT_EQ(Movie_TrackCount(&MovieData), 1);
}

TEST_F(MovieTest, KeySearchFindsThePairAroundTheFrame) {
    ZQ.StudioFlag = 1;
    Movie_New(&MovieData);
    MOVIE_TRACK* t = Track(MOVIE_TRACK_CAMERA, {0, 30, 60});
    struct Case { int frame, cur, next; float blend; };
    // At frame 45 key 1 (30) is in force, key 2 (60) is next, and the blend is (45 - 30) / 30 =
    // 0.5. On or past the last key both indices are 2 and the blend is 0. The frames jump back and
    // forth, so the search may not rely on the frame only growing.
    for (Case k : {Case{45, 1, 2, 0.5f}, Case{70, 2, 2, 0}, Case{0, 0, 1, 0}, Case{60, 2, 2, 0}, Case{15, 0, 1, 0.5f}}) {
        MovieData.frame = k.frame;
        Movie_KeyUpdate(&MovieData);
        EXPECT_EQ(t->currentKey, k.cur) << k.frame;
        EXPECT_EQ(t->nextKey, k.next) << k.frame;
        EXPECT_FLOAT_EQ(t->blend, k.blend) << k.frame;
    }
    // A message track shows the line its key in force names; entry 0 and numbers past the count show none.
    MovieData.messageCount = 2;
    std::strcpy(MovieData.messages[1], "やあ");
    MOVIE_TRACK* msg = Track(MOVIE_TRACK_MESSAGE, {0, 10, 20});
    msg->keys[1].number = 1;
    msg->keys[2].number = 5;
    // The text is looked up by track index, not by pointer; the message track was added last.
    const int index = Movie_TrackCount(&MovieData) - 1;
    for (auto [frame, text] : {std::pair<int, const char*>{0, nullptr}, {12, "やあ"}, {25, nullptr}}) {
        MovieData.frame = frame;
        Movie_KeyUpdate(&MovieData);
        const char* shown = MovieData_MessageTrackText(index);
        if (text) EXPECT_STREQ(shown, text);
        else EXPECT_EQ(shown, nullptr) << frame;
    }
    EXPECT_EQ(MovieData_MessageTrackText(0), nullptr);   // not a message track
    // A track without keys is left alone by playback; key counts past the table are read as 16, and a
    // stale key in force is brought back inside.
    Track(MOVIE_TRACK_CAMERA, {});
    // Both values point outside the 16 keys. Movie_FrameProcess runs first, before any key search
    // by the test, so it has to cope with the stale key by itself.
    t->keyCount = 40;
    t->currentKey = 30;
    Movie_FrameProcess(&MovieData);
    MovieData.frame = 500;
    Movie_KeyUpdate(&MovieData);
    Movie_AnimTableBuild(&MovieData);
    EXPECT_EQ(t->currentKey, kMovieKeys - 1);
    t->keyCount = 3;
    // With three keys the last index is 2, and the stale 9 has to end up there.
    t->currentKey = 9;
    EXPECT_EQ(MovieData_MessageTrackText(0), nullptr);
    Movie_FrameProcess(&MovieData);
    EXPECT_EQ(t->currentKey, 2);
}

TEST_F(MovieTest, KeyFramesAtTheIntegerLimitsBlendWithoutOverflow) {
    // Key frames are taken from the file as they are; the spans between them do not fit an int.
    ZQ.StudioFlag = 1;
    Movie_New(&MovieData);
    Track(MOVIE_TRACK_CAMERA, {INT_MIN, 0, INT_MAX});
    ASSERT_TRUE(Movie_Save(&MovieData, Path("limits.zqv").c_str()));
    ASSERT_EQ(MovieLoad(&MovieData, Path("limits.zqv").c_str()), 1);
    MOVIE_TRACK* t = Movie_TrackGet(&MovieData, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->keys[0].frame, INT_MIN);
    struct Case { int frame, cur; };
    // At -5 the elapsed part is 2147483643 of a span of 2147483648. As floats both round to the
    // same number, so the blend may reach exactly 1, and the upper check allows it.
    for (Case c : {Case{-5, 0}, Case{0, 1}, Case{1, 1}, Case{INT_MAX - 1, 1}, Case{INT_MAX, 2}}) {
        MovieData.frame = c.frame;
        Movie_KeyUpdate(&MovieData);
        EXPECT_EQ(t->currentKey, c.cur) << c.frame;
        EXPECT_GE(t->blend, 0.0f) << c.frame;
        EXPECT_LE(t->blend, 1.0f) << c.frame;
    }
    // The last case left the frame at INT_MAX, and playback counts the frame up by one, so it goes
    // back to 0 first.
    MovieData.frame = 0;
    MovieData_PlayStateSet(1);
    Movie_FrameProcess(&MovieData);
}

TEST_F(MovieTest, PlaybackMovesTheCameraDrawsTheImageAndFiresTheSoundOnce) {
    ZQ.StudioFlag = 0;
    std::vector<uint8_t> px(40 * 20 * 4);
    // Green sits in the second byte whether the order is RGB or BGR, so the check does not depend
    // on it.
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 0, px[i + 1] = 255, px[i + 2] = 0, px[i + 3] = 255;
    ASSERT_TRUE(Gfxx_BmpSave(Path("green.bmp").c_str(), px.data(), 40, 20));
    std::vector<uint8_t> pcm(2000, 0x10);
    ASSERT_TRUE(Audio_WaveFileWrite(Path("tick.wav").c_str(), 1, 22050, 16, pcm.data(), (int)pcm.size()));

    Movie_New(&MovieData);
    MovieData.frameCount = 40;
    MOVIE_TRACK* cam = Track(MOVIE_TRACK_CAMERA, {0, 20});
    cam->keys[0].position[2] = -10;
    // Both keys share z -10, so x alone moves and any drift in z is an error of the blend.
    cam->keys[1].position[2] = -10;
    cam->keys[1].position[0] = 20;
    MOVIE_TRACK* img = Track(MOVIE_TRACK_IMAGE, {0, 30});
    img->keys[0].position[0] = img->keys[1].position[0] = 200;
    img->keys[0].position[1] = img->keys[1].position[1] = 100;
    img->keys[1].used = 0;
    std::strcpy(img->file, "green.bmp");
    MOVIE_TRACK* snd = Track(MOVIE_TRACK_SOUND, {0, 5, 8});
    snd->keys[0].used = 0;
    snd->keys[1].number = 1;
    snd->keys[2].number = 1;
    // The key still names sound 1, so the used flag alone has to keep it silent.
    snd->keys[2].used = 0;
    MovieData.soundCount = 2;
    std::strcpy(MovieData.soundFiles[1], "tick.wav");
    ASSERT_TRUE(Movie_Save(&MovieData, Path("play.zqv").c_str()));
    FuzzSeedKeep(Path("play.zqv"), "zqv");
    ASSERT_EQ(MovieLoad(&MovieData, Path("play.zqv").c_str()), 1);
    ASSERT_EQ(MovieData.playState, 1);
    ASSERT_GE(Movie_TrackGet(&MovieData, 1)->handle, 0);

    int fired = 0;
    for (int f = 0; f < 12; ++f) {
        int before = PlayingVoices();
        Movie_FrameProcess();
        // The count is taken right around the call, so a voice that ends between two steps cannot
        // be mistaken for a start or hide one.
        if (PlayingVoices() > before) {
            ++fired;
            EXPECT_EQ(f, 5);
        }
    }
    EXPECT_EQ(fired, 1);   // frame 5 only: frame 0 and frame 8 are not used
    EXPECT_EQ(MovieData.frame, 12);
    // frame 11 was processed last, along the curve from x 0 to 20
    EXPECT_NEAR(ZQ.CameraEyeGet().x, CatmullRomInterpolate(0, 0, 20, 20, 0.55f), 0.001f);
    // Frame 11 is past the halfway frame 10, so x must be over half of 20. This holds the result
    // to a plain number as well as to the curve function.
    EXPECT_GT(ZQ.CameraEyeGet().x, 10.0f);
    EXPECT_NEAR(ZQ.CameraEyeGet().z, -10.0f, 0.01f);

    Frame();
    EXPECT_EQ(Pixel(200, 100), 0x00FF00u);
    // The 40 x 20 image centred on (200, 100) covers about x 180 to 220 and y 90 to 110. This
    // point is near its corner, so the image is drawn at full size.
    EXPECT_EQ(Pixel(185, 95), 0x00FF00u);
    EXPECT_NE(Pixel(225, 100), 0x00FF00u);   // 40 wide, centred on 200
    // 19 more calls, the last one on frame 30, where the unused key takes over. The movie is 40
    // long, so the image is not gone merely because the movie ended.
    for (int f = 12; f < 31; ++f) Movie_FrameProcess();
    Frame();
    EXPECT_NE(Pixel(200, 100), 0x00FF00u);   // the key in force is not used
}

TEST_F(MovieTest, AtTheEndTheGameClearsTheToolStopsLoopsAndChains) {
    // The game: cleared, shader mode back to its value before the load.
    ZQ.StudioFlag = 0;
    LibConfig.ShaderMode = 0;
    Movie_New(&MovieData);
    MovieData.frameCount = 3;
    Track(MOVIE_TRACK_CAMERA, {0});
    std::strcpy(MovieData.nextMovie, "b.zqv");   // named, but the chain switch is off
    MovieData.nextFlag = 1;
    // Movie_Save stores the shader mode in force. It is put back to 0 before the load, so the 2
    // seen afterwards can come only from the file.
    LibConfig.ShaderMode = 2;
    ASSERT_TRUE(Movie_Save(&MovieData, Path("a.zqv").c_str()));
    LibConfig.ShaderMode = 0;
    ASSERT_EQ(MovieLoad(&MovieData, Path("a.zqv").c_str()), 1);
    EXPECT_EQ(LibConfig.ShaderMode, 2);
    for (int f = 0; f < 3; ++f) Movie_FrameProcess();
    EXPECT_EQ(MovieData.playState, 2);
    EXPECT_EQ(MovieData.active, 0);
    EXPECT_EQ(Movie_TrackCount(&MovieData), 0);
    EXPECT_EQ(LibConfig.ShaderMode, 0);

    // The tool: stops and keeps its tracks; with the loop switch in the movie render kind it loops.
    ZQ.StudioFlag = 1;
    ASSERT_EQ(MovieLoad(&MovieData, Path("a.zqv").c_str()), 1);
    MovieData.playState = 1;
    for (int f = 0; f < 3; ++f) Movie_FrameProcess();
    EXPECT_EQ(MovieData.playState, 2);
    EXPECT_EQ(Movie_TrackCount(&MovieData), 1);
    MovieData.playState = 1;
    // The run before left the frame at the end, so it is wound back by hand.
    MovieData.frame = 0;
    MovieData.loopSwitch = 1;
    MovieData.loopStart = 1;
    ZQ.RenderKind = 8;
    // Frames 0, 1 and 2 are played; reaching 3 jumps to loopStart, which is why the frame is 1 and
    // playback goes on.
    for (int f = 0; f < 3; ++f) Movie_FrameProcess();
    EXPECT_EQ(MovieData.playState, 1);
    EXPECT_EQ(MovieData.frame, 1);

    // The chain switch on: the next movie is loaded and plays from frame 0.
    Movie_New(&MovieData);
    // 7 frames and two tracks, against 3 and one in a.zqv, so the checks can tell which movie is
    // loaded.
    MovieData.frameCount = 7;
    Track(MOVIE_TRACK_CAMERA, {0});
    Track(MOVIE_TRACK_SCENE, {0});
    ASSERT_TRUE(Movie_Save(&MovieData, Path("b.zqv").c_str()));
    ASSERT_EQ(MovieLoad(&MovieData, Path("a.zqv").c_str()), 1);
    // Replaces the bare name from the file with a full path, so the chain finds the movie in the
    // test's folder.
    std::snprintf(MovieData.nextMovie, sizeof MovieData.nextMovie, "%s", Path("b.zqv").c_str());
    MovieData.chainSwitch = 1;
    MovieData.playState = 1;
    for (int f = 0; f < 3; ++f) Movie_FrameProcess();
    EXPECT_EQ(MovieData.playState, 1);
    EXPECT_EQ(MovieData.frame, 0);
    EXPECT_EQ(MovieData.frameCount, 7);
    EXPECT_EQ(Movie_TrackCount(&MovieData), 2);
    EXPECT_STREQ(MovieData.chainName, Path("b.zqv").c_str());

    // A next movie that cannot be read: this one ends instead of starting over.
    std::snprintf(MovieData.nextMovie, sizeof MovieData.nextMovie, "%s", Path("gone.zqv").c_str());
    MovieData.frame = 0;
    // Seven calls play the chained movie to its end. Had it started over, the frame would be 0
    // instead of 7.
    for (int f = 0; f < 7; ++f) Movie_FrameProcess();
    EXPECT_EQ(MovieData.playState, 2);
    EXPECT_EQ(MovieData.frame, 7);
    // The switch outlives a load, as the run just above relies on, so it is turned off by hand for
    // the tests that follow.
    MovieData.chainSwitch = 0;
}

TEST_F(MovieTest, AModelKeySwitchesTheMotionOnceAndPlacesTheCharacter) {
    ZQ.StudioFlag = 1;
    Movie_New(&MovieData);
    MovieData.frameCount = 12;
    // No load happens here to derive endFrame, so it is set along with the length.
    MovieData.endFrame = 12;
    Model3* m = Model3_Get(Model3_Create());
    ASSERT_NE(m, nullptr);
    Model3_MotionCountSet(m, 2);
    m->motions[0].length = 60;
    m->motions[1].length = 3;
    Model3_RenderKindSet(m, 0);
    Model3Render_Resize(Model3Render_Get(m->id));
    MOVIE_TRACK* t = Track(MOVIE_TRACK_MODEL3, {0, 5});
    t->keys[1].number = 1;
    t->keys[0].position[0] = t->keys[1].position[0] = 3;
    t->model = m->id;
    Chara_Get(t->chara)->model = m->id;
    // Built after the keys, the model and the motion lengths are in place, because the table is
    // worked out from them. Entries 6 and 9 are one length of the 3-frame motion apart.
    Movie_AnimTableBuild(&MovieData);
    EXPECT_EQ(t->animTable[4], 4);
    EXPECT_EQ(t->animTable[6], 0);    // the counter restarts at the 3-frame motion's length
    EXPECT_EQ(t->animTable[9], 0);
    MovieData.playState = 1;
    Movie_KeyUpdate(&MovieData);
    // Calls for frames 0 to 4, all under the first key, whose motion is 0.
    for (int f = 0; f < 5; ++f) Movie_FrameProcess(&MovieData);
    EXPECT_EQ(m->motion, 0);
    Movie_FrameProcess(&MovieData);   // frame 5: the key's motion differs
    EXPECT_EQ(m->motion, 1);
    MODEL3_RENDER* r = Model3Render_Get(m->id);
    // A marker value: a second motion switch would start a new blend and overwrite it.
    r->blendFactor = 0.7f;
    Movie_FrameProcess(&MovieData);   // frame 6: same key, same motion, no second switch
    EXPECT_EQ(m->motion, 1);
    EXPECT_EQ(r->blendFactor, 0.7f);
    EXPECT_EQ(m->frame, t->animTable[6]);
    EXPECT_EQ(m->visible, 1);
    EXPECT_FLOAT_EQ(Chara_Get(t->chara)->position.x, 3.0f);
    EXPECT_EQ(Chara_Get(t->chara)->movieFlag, 1);
    // The index is saved because the track is gone after the clear. The model can still be looked
    // at, since its release is only requested at that point.
    int chara = t->chara;
    Movie_Clear(&MovieData);
    EXPECT_EQ(m->releaseRequested, 1);   // the track's model and object go with the track
    EXPECT_EQ(Chara_Get(chara)->inUse, 0);
}

}  // namespace
