// The media player: plays one file by a clock the caller gives (seconds), so that time can be scripted.
// Standard MIDI files go through FluidSynth with the General MIDI SoundFont; everything else through
// the ffmpeg libraries. Pictures come out as B, G, R, A rows top first; sound goes to a stream of
// platform/audio. Main thread only.
#pragma once
#include <cstdint>

struct MediaPlayerRec;
typedef MediaPlayerRec* MediaPlayer;

enum { MEDIA_KIND_FFMPEG = 1, MEDIA_KIND_MIDI = 2 };
// How to open: by the file's content, or always as MIDI (a path that names a MIDI song).
enum { MEDIA_OPEN_AUTO = 0, MEDIA_OPEN_MIDI = 1 };
// The sound stream of platform/audio a player feeds, or none (the sound is decoded and dropped).
enum { MEDIA_SOUND_NONE = -1 };

struct MediaPlayerInfo {
    int kind;                    // MEDIA_KIND_*
    bool hasVideo, hasAudio;
    int width, height;           // of the picture (0 without video)
    double duration;             // seconds, or -1 when the file does not tell
};

extern const char* const kMediaSoundFont;   // the General MIDI SoundFont MIDI songs play with

// Opens a file (path through the path helpers). Null when it cannot be read or holds nothing playable;
// `error` (may be null) then gets the reason.
MediaPlayer MediaPlayer_Open(const char* path, int how, int soundStream, char* error, int errorSize);
void MediaPlayer_Close(MediaPlayer player);
void MediaPlayer_InfoGet(MediaPlayer player, MediaPlayerInfo* info);

// Starts or resumes at clock time `now`; a medium that reached its end starts again from the beginning.
void MediaPlayer_Play(MediaPlayer player, double now);
// Holds the position (sound already queued is dropped).
void MediaPlayer_Stop(MediaPlayer player, double now);
// Back to the beginning, stopped.
bool MediaPlayer_Rewind(MediaPlayer player);
bool MediaPlayer_Playing(MediaPlayer player);

// Brings the medium to clock time `now`: decodes the picture due and hands the sound to its stream a
// little ahead. Returns true exactly once, when the medium reaches its end (it is then stopped there).
bool MediaPlayer_Advance(MediaPlayer player, double now);
bool MediaPlayer_Ended(MediaPlayer player);
double MediaPlayer_Position(MediaPlayer player);     // seconds from the beginning, as of the last advance or stop

// The picture due (null before the first); `serial` grows with every new picture.
const uint8_t* MediaPlayer_Picture(MediaPlayer player, int* width, int* height, int* serial);
int MediaPlayer_VideoFrameCount(MediaPlayer player);    // pictures that came due since the beginning
int64_t MediaPlayer_SoundFrameCount(MediaPlayer player); // 44100 Hz stereo frames handed on since then
