// Media playback under a scripted clock: a short video and a short sound file made with the ffmpeg
// tool, and a MIDI song written here, played headless to their end through the main loop; the video
// rule by extension, the loop restart by the window's stop notification, failures, and the music path.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/core/media.h"
#include "lib/core/music.h"
#include "lib/core/shell.h"
#include "platform/audio/audio.h"
#include "platform/media/media_window.h"
#include "platform/win/clock.h"
#include "tests/lib/test_app.h"

namespace {

std::string g_dir;               // the media files of the suite

// Succeeds only on exit status 0. The string goes through the shell and nothing is quoted, so this
// relies on the paths built from g_dir holding no spaces or shell characters.
bool Command(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A standard MIDI file: one piano note of 48 ticks at 96 ticks a quarter and 120 beats a minute (0.25 s).
std::vector<uint8_t> MidiSong() {
    const uint8_t track[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C,
                             0x64, 0x30, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    // The last header byte is the length of the track data. It is the low byte of a four-byte
    // big-endian field whose upper bytes are fixed at zero, so the track has to stay below 256
    // bytes.
    std::vector<uint8_t> b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0,
                              (uint8_t)sizeof track};
    b.insert(b.end(), track, track + sizeof track);
    return b;
}

void FileWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be opened by the next one. Binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

class MediaTest : public LibTest {
protected:
    static void SetUpTestSuite() {
        // mkdtemp writes the final name into its argument, so this is a writable array and not a
        // literal. g_dir takes a copy that outlives it.
        char tmpl[] = "/tmp/zqmedia_XXXXXX";
        g_dir = mkdtemp(tmpl);
        // Without the tool the folder stays empty; SetUp then misses the clips and skips each test
        // instead of failing it.
        if (!Command("ffmpeg -version")) return;
        // 0.5 s of red at 10 pictures a second with a tone, and 0.3 s of tone alone.
        Command("ffmpeg -v error -y -f lavfi -i color=c=red:s=64x48:r=10:d=0.5 -f lavfi -i sine=frequency=440:duration=0.5 "
            "-c:v mjpeg -pix_fmt yuvj420p -c:a pcm_s16le -shortest -f avi " + g_dir + "/clip.AVI");
        // The same bytes under two names that differ only in the case of the extension, so a
        // difference in behaviour can come only from the name. Both can exist only on a
        // case-sensitive file system.
        Command("cp " + g_dir + "/clip.AVI " + g_dir + "/clip.avi");
        Command("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.3 -c:a libmp3lame " + g_dir + "/tone.mp3");
        FileWrite(g_dir + "/song.mid", MidiSong());
        // This file exists but holds no MP3 data, which makes it a different failure from a
        // missing path.
        FileWrite(g_dir + "/broken.mp3", std::vector<uint8_t>(500, 'x'));
    }
    static void TearDownTestSuite() { testapp::FolderRemove(g_dir); }

    void SetUp() override {
        LibTest::SetUp();
        if (!std::filesystem::exists(g_dir + "/clip.AVI") || !std::filesystem::exists(g_dir + "/tone.mp3"))
            GTEST_SKIP() << "the ffmpeg tool could not make the media files";
        Plat_FakeClockInstall(1000.0);
        Audio_OutputHold(true);
        // Sound left queued by an earlier test would otherwise satisfy the checks that something
        // is queued.
        Audio_StreamClear(AUDIO_STREAM_MEDIA);
    }
    // Runs after a skipped or failed test too, so the window may or may not exist. Media and music
    // are ended before the base class takes down the library they run on.
    void TearDown() override {
        if (ZQ.Media.window) ZQ.Media.Stop();
        Music_Shutdown();
        LibTest::TearDown();
    }

    std::string Path(const char* name) { return g_dir + "/" + name; }

    // One pass of the main loop after `seconds`, then the messages it left (the media window's end).
    void Pass(double seconds = 0.05) {
        // The clock moves before the pass, so the pass already sees the elapsed time. Messages are
        // drained last because the end of a medium arrives as one, and that way it takes effect
        // within the same call.
        Plat_FakeClockAdvance(seconds);
        ZQ.MainLoop_IdlePass();
        WinMsg m;
        while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
    }
    // Passes until the medium stops (at most `seconds` of clock); the clock time it took.
    double PlayOut(double seconds) {
        double t = 0;
        // The limit keeps a medium that never ends from hanging the suite, so callers still check
        // MediaPlayingGet afterwards. The result grows in steps of 0.05 and is 0 when nothing was
        // playing.
        while (MediaPlayingGet() && t < seconds) {
            Pass(0.05);
            t += 0.05;
        }
        return t;
    }
    int LogCount(const std::string& line) {
        int n = 0;
        // Matches a substring and counts a line once. A short text such as "Media.Play() "
        // therefore counts successful plays and error lines alike.
        for (const std::string& l : testapp::LogLines()) n += l.find(line) != std::string::npos;
        return n;
    }
};

// The colour of a pixel of the main window's framebuffer (y from the top).
void WindowPixel(int x, int y, uint8_t rgba[4]) {
    SDL_Window* w = static_cast<SDL_Window*>(Win_NativeWindow(Win_MainWindow()));
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(w, &ww, &wh);
    // The read binding is saved and put back, so that looking at a pixel does not disturb the
    // renderer's state between passes.
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL counts rows from the bottom, so y is flipped: row 0 from the top is read at wh - 1.
    glReadPixels(x, wh - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)read);
}

TEST_F(MediaTest, ASoundFilePlaysToItsEndAndThePlayingFlagClears) {
    std::string tone = Path("tone.mp3");
    ASSERT_TRUE(ZQ.Media.Play(tone.c_str(), false));
    EXPECT_TRUE(MediaPlayingGet());
    EXPECT_EQ(ZQ.Media.video, 0);
    EXPECT_EQ(LogCount("Media.Play() " + tone), 1);
    Pass();
    EXPECT_GT(Audio_StreamQueued(AUDIO_STREAM_MEDIA), 0);
    int16_t loudest = 0;
    // Room for 4096 stereo frames, two samples each.
    std::vector<int16_t> mix(2 * 4096);
    Audio_Mix(mix.data(), 4096);
    for (int16_t v : mix) loudest = std::max<int16_t>(loudest, (int16_t)std::abs(v));
    EXPECT_GT(loudest, 1000);
    double took = PlayOut(5.0);
    EXPECT_FALSE(MediaPlayingGet());
    // One pass of 0.05 s went by before PlayOut, so about 0.25 s of the 0.3 s tone is left. The
    // upper bound is loose because MP3 data comes in whole frames and runs a little past the
    // nominal length.
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 0.6);
    EXPECT_EQ(ZQ.Media.window, nullptr);
    EXPECT_EQ(ZQ.Media.name[0], 0);
    EXPECT_EQ(LogCount("Media.Stop()"), 1);
}

TEST_F(MediaTest, AnUpperCaseAviCoversTheClientAreaAndSuspendsRendering) {
    std::string clip = Path("clip.AVI");
    ASSERT_TRUE(ZQ.Media.Play(clip.c_str(), false));
    EXPECT_EQ(ZQ.Media.video, 1);
    WinRect r;
    ASSERT_TRUE(Win_WindowRectGet(ZQ.Media.window, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, Shell.windowWidth);
    EXPECT_EQ(r.bottom, Shell.windowHeight);
    // Taken once the video is up. The count has to stand still during the video, and it serves
    // again below to show that drawing resumes.
    int presents = Gfx_PresentCount();
    Pass();
    Pass();
    EXPECT_EQ(Gfx_PresentCount(), presents);
    EXPECT_GE(MediaWnd_PaintCount(ZQ.Media.window), 2);
    uint8_t px[4];
    WindowPixel(Shell.windowWidth / 2, Shell.windowHeight / 2, px);
    // The red has been through lossy JPEG colour conversion, so the channels are held to ranges
    // and not to exact values.
    EXPECT_GT(px[0], 200);
    EXPECT_LT(px[1], 60);
    EXPECT_LT(px[2], 60);
    MediaPlayer player = MediaWnd_Player(ZQ.Media.window);
    MediaPlayerInfo info;
    MediaPlayer_InfoGet(player, &info);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    PlayOut(5.0);
    EXPECT_FALSE(MediaPlayingGet());
    EXPECT_EQ(ZQ.Media.video, 0);
    Pass();
    // Exactly one more than before the video: the passes inside PlayOut, including the one that
    // ended it, presented nothing, and only the pass after it did.
    EXPECT_EQ(Gfx_PresentCount(), presents + 1);   // rendering is back
}

TEST_F(MediaTest, TheSameFileWithALowerCaseAviPlaysWithoutCoveringTheClientArea) {
    std::string clip = Path("clip.avi");
    ASSERT_TRUE(ZQ.Media.Play(clip.c_str(), false));
    EXPECT_EQ(ZQ.Media.video, 0);
    int presents = Gfx_PresentCount();
    Pass();
    // A pass presents once here, in contrast to the covered case, and the media window is never
    // painted.
    EXPECT_EQ(Gfx_PresentCount(), presents + 1);
    EXPECT_EQ(MediaWnd_PaintCount(ZQ.Media.window), 0);
    PlayOut(5.0);
    EXPECT_FALSE(MediaPlayingGet());
}

TEST_F(MediaTest, ALoopingMediumRestartsAtItsEnd) {
    for (const char* name : {"tone.mp3", "song.mid"}) {
        SCOPED_TRACE(name);
        std::string path = Path(name);
        // The log carries over from the first file to the second, so stops are compared with a
        // count taken at the start of each round.
        int stops = LogCount("Media.Stop()");
        ASSERT_TRUE(ZQ.Media.Play(path.c_str(), true));
        WinHandle w = ZQ.Media.window;
        for (int i = 0; i < 20; ++i) Pass(0.05);   // 1 s: several times through
        EXPECT_TRUE(MediaPlayingGet());
        EXPECT_EQ(ZQ.Media.window, w);
        EXPECT_EQ(LogCount("Media.Stop()"), stops);
        MediaPlayer player = MediaWnd_Player(w);
        EXPECT_TRUE(MediaPlayer_Playing(player));
        // After 1 s of clock a medium that had not gone back to its start would be well past this.
        // The limit lies just above the 0.3 s of the longer file.
        EXPECT_LT(MediaPlayer_Position(player), 0.35);
        // The flag is consulted when the end is reached, so clearing it during play makes the
        // current run the last one.
        ZQ.Media.loop = 0;
        PlayOut(5.0);
        EXPECT_FALSE(MediaPlayingGet());
    }
}

TEST_F(MediaTest, APathAsContentFilesWriteItPlaysFromTheDataFolder) {
    std::filesystem::create_directories(folder + "/Data/BGM");
    std::filesystem::copy_file(Path("tone.mp3"), folder + "/Data/BGM/Tone.MP3");
    std::filesystem::copy_file(Path("song.mid"), folder + "/Data/BGM/Song.MID");
    // Backslashes and the wrong letter case both have to be resolved: "bgm\tone.mp3" must find
    // Data/BGM/Tone.MP3, where folder, name and extension all differ in case.
    for (const char* path : {"bgm\\tone.mp3", "BGM\\song.mid"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(ZQ.Media.Play(path, false));
        PlayOut(5.0);
        EXPECT_FALSE(MediaPlayingGet());
    }
}

TEST_F(MediaTest, PlayingTheSamePathAgainDoesNotRestartIt) {
    std::string tone = Path("tone.mp3");
    ASSERT_TRUE(ZQ.Media.Play(tone.c_str(), false));
    WinHandle w = ZQ.Media.window;
    // Moves the position away from zero, so that a restart by the second Play would show in the
    // last check.
    Pass(0.1);
    ASSERT_TRUE(ZQ.Media.Play(tone.c_str(), false));
    EXPECT_EQ(ZQ.Media.window, w);
    EXPECT_EQ(LogCount("Media.Play() "), 1);
    EXPECT_GE(MediaPlayer_Position(MediaWnd_Player(w)), 0.1);
}

TEST_F(MediaTest, AFileThatCannotBePlayedLogsAndLeavesWhatPlays) {
    std::string tone = Path("tone.mp3");
    // Started looping, while the failing calls below ask for no loop. A loop flag still at 1 shows
    // that a failed Play leaves the state alone.
    ASSERT_TRUE(ZQ.Media.Play(tone.c_str(), true));
    WinHandle w = ZQ.Media.window;
    for (const std::string& bad : {Path("missing.mp3"), Path("broken.mp3")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ZQ.Media.Play(bad.c_str(), false));
        EXPECT_EQ(ZQ.Media.window, w);
        EXPECT_EQ(std::string(ZQ.Media.name), tone);
        EXPECT_TRUE(MediaPlayingGet());
        EXPECT_EQ(ZQ.Media.loop, 1);
    }
    EXPECT_EQ(LogCount("Media.Play() *** Error ***"), 2);
    EXPECT_EQ(LogCount("Media.Stop()"), 0);
    Pass();
    EXPECT_TRUE(MediaPlayer_Playing(MediaWnd_Player(w)));
}

TEST_F(MediaTest, StopWithNothingPlayingOnlyLogsAndClearsTheFlags) {
    // The flags are set by hand with no window behind them, so Stop has to clear them without
    // relying on one.
    ZQ.Media.playing = 1;
    ZQ.Media.video = 1;
    ZQ.Media.Stop();
    EXPECT_EQ(ZQ.Media.playing, 0);
    EXPECT_EQ(ZQ.Media.video, 0);
    EXPECT_EQ(LogCount("Media.Stop()"), 1);
}

TEST_F(MediaTest, ClosingTheMainWindowEndsTheVideoWithIt) {
    ASSERT_TRUE(ZQ.Media.Play(Path("clip.AVI").c_str(), false));
    Win_MessageSend(Win_MainWindow(), WM_CLOSE, 0, 0);
    // The main loop does not run here, so the update is called directly to notice that the window
    // has gone.
    Media_Update();
    EXPECT_FALSE(Media_VideoPlaying());
    EXPECT_FALSE(MediaPlayingGet());
    EXPECT_EQ(ZQ.Media.window, nullptr);
}

TEST_F(MediaTest, AMidiSongPlaysThroughTheSynthesizerToItsEnd) {
    std::string song = Path("song.mid");
    ASSERT_TRUE(ZQ.Media.Play(song.c_str(), false));
    MediaPlayerInfo info;
    MediaPlayer_InfoGet(MediaWnd_Player(ZQ.Media.window), &info);
    EXPECT_EQ(info.kind, MEDIA_KIND_MIDI);
    Pass(0.1);
    std::vector<int16_t> mix(2 * 8192);
    Audio_Mix(mix.data(), 8192);
    int loudest = 0;
    for (int16_t v : mix) loudest = std::max(loudest, std::abs((int)v));
    EXPECT_GT(loudest, 500);
    double took = PlayOut(5.0);
    EXPECT_FALSE(MediaPlayingGet());
    // Of the 0.25 s song 0.1 s has already passed, leaving about 0.15 s; the bound allows one 0.05
    // s pass less.
    EXPECT_GE(took, 0.1);
    EXPECT_LT(took, 0.6);
}

TEST_F(MediaTest, TheMusicManagerLivesFromStartUpToTheTeardownAndCanPlayASong) {
    EXPECT_TRUE(Music_ManagerExists());
    // Load reports success even for a missing file, so its result says nothing about whether the
    // song can be played.
    EXPECT_TRUE(Music_Load(Path("missing.mid").c_str()));
    std::string song = Path("song.mid");
    Music_Play(song.c_str(), false);
    EXPECT_TRUE(Music_Playing());
    // Twelve passes give 0.6 s, more than twice the length of the song, and keep a song that never
    // ends from looping forever.
    for (int i = 0; i < 12 && Music_Playing(); ++i) Pass(0.05);
    EXPECT_FALSE(Music_Playing());
    EXPECT_GT(Audio_StreamQueued(AUDIO_STREAM_MUSIC), 0);
    // The first Stop still succeeds although the song has run out; the second finds nothing left
    // to stop and returns false.
    EXPECT_TRUE(Music_Stop());
    EXPECT_FALSE(Music_Stop());
    // TearDown calls this again, so a second shutdown has to be harmless.
    Music_Shutdown();
    EXPECT_FALSE(Music_ManagerExists());
}

}  // namespace
