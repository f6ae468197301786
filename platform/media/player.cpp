// The media player: one file, its position on the caller's clock, play, stop, rewind and the end.
// Picks the MIDI source for standard MIDI files and the ffmpeg source for everything else.
#include "platform/media/player.h"

#include <cstdio>
#include <string>

#include "platform/audio/audio.h"
#include "platform/media/media_source.h"
#include "platform/text/text.h"

// ---- types ----
struct MediaPlayerRec {
    std::string path;
    int how = MEDIA_OPEN_AUTO;
    int stream = MEDIA_SOUND_NONE;
    // Not null once MediaPlayer_Open has succeeded, so the functions below check only the player
    // pointer before using it.
    std::unique_ptr<MediaSource> source;
    bool playing = false;
    bool ended = false;
    // Not updated by each advance: the current position is worked out as `position` plus the clock
    // time since `since`, so nothing is counted twice.
    double position = 0;         // seconds, while stopped; the position at `since` while playing
    double since = 0;            // clock time playing started
    double reached = 0;          // the position the last advance brought it to
};

// ---- internal helpers ----
namespace {
// Forced MIDI skips the look at the content. Otherwise a file that cannot be read leaves `n` at 0,
// the sniff says no, and the ffmpeg source is the one to give the error.
std::unique_ptr<MediaSource> SourceOpen(const std::string& path, int how, int stream, std::string* error) {
    bool midi = how == MEDIA_OPEN_MIDI;
    if (!midi) {
        uint8_t head[12] = {};
        size_t n = 0;
        if (FILE* f = Text_FileOpen(path.c_str(), "rb")) {
            n = std::fread(head, 1, sizeof head, f);
            std::fclose(f);
        }
        midi = MidiSource_Sniff(head, n);
    }
    return midi ? MidiSource_Open(path.c_str(), stream, error) : FfmpegSource_Open(path.c_str(), stream, error);
}

void SoundDrop(MediaPlayerRec* p) {
    if (p->stream >= 0) Audio_StreamClear(p->stream);
}
}  // namespace

// ---- public functions ----
MediaPlayer MediaPlayer_Open(const char* path, int how, int soundStream, char* error, int errorSize) {
    std::string why;
    auto p = std::make_unique<MediaPlayerRec>();
    p->path = path ? path : "";
    p->how = how;
    p->stream = soundStream;
    p->source = SourceOpen(p->path, how, soundStream, &why);
    if (!p->source) {
        if (error && errorSize > 0) std::snprintf(error, (size_t)errorSize, "%s", why.c_str());
        return nullptr;
    }
    // The caller owns the player from here until MediaPlayer_Close deletes it.
    return p.release();
}

void MediaPlayer_Close(MediaPlayer p) {
    if (!p) return;
    // After a stop the queue is already clear; after a natural end the sound handed on ahead is
    // left to play out.
    if (p->playing) SoundDrop(p);
    delete p;
}

void MediaPlayer_InfoGet(MediaPlayer p, MediaPlayerInfo* info) {
    if (!info) return;
    if (!p) {
        *info = MediaPlayerInfo{0, false, false, 0, 0, -1.0};
        return;
    }
    p->source->InfoGet(info);
}

void MediaPlayer_Play(MediaPlayer p, double now) {
    if (!p || p->playing) return;
    // If the rewind fails, the player stays stopped and still counts as ended.
    if (p->ended && !MediaPlayer_Rewind(p)) return;
    p->playing = true;
    p->since = now;
}

void MediaPlayer_Stop(MediaPlayer p, double now) {
    if (!p || !p->playing) return;
    double t = now - p->since;
    // Stopped at 2.0 s, resumed at clock 10 and stopped at 13.5, the position becomes 5.5. A clock
    // that went backwards adds nothing.
    p->position += t > 0 ? t : 0;
    p->reached = p->position;
    p->playing = false;
    SoundDrop(p);
}

bool MediaPlayer_Rewind(MediaPlayer p) {
    if (!p) return false;
    // A source that cannot restart in place is replaced by a newly opened one, using the path,
    // mode and stream kept for this. If that fails too, the flags and position stay as they were.
    if (!p->source->Restart()) {
        std::string why;
        auto fresh = SourceOpen(p->path, p->how, p->stream, &why);
        if (!fresh) return false;
        p->source = std::move(fresh);
    }
    SoundDrop(p);
    p->playing = false;
    p->ended = false;
    p->position = 0;
    p->reached = 0;
    return true;
}

bool MediaPlayer_Playing(MediaPlayer p) { return p && p->playing; }

bool MediaPlayer_Advance(MediaPlayer p, double now) {
    if (!p || !p->playing) return false;
    double t = now - p->since;
    double at = p->position + (t > 0 ? t : 0);
    // Must come before Finished: the MIDI source discovers its end only while rendering here.
    p->source->Advance(at);
    p->reached = at;
    if (!p->source->Finished(at)) return false;
    p->position = at;
    // Clearing this makes the next call return at the top, so the end is reported once. `ended`
    // stays set until a rewind.
    p->playing = false;
    p->ended = true;
    return true;
}

bool MediaPlayer_Ended(MediaPlayer p) { return p && p->ended; }

double MediaPlayer_Position(MediaPlayer p) {
    return p ? p->reached : 0;
}

const uint8_t* MediaPlayer_Picture(MediaPlayer p, int* width, int* height, int* serial) {
    if (!p) return nullptr;
    return p->source->Picture(width, height, serial);
}

int MediaPlayer_VideoFrameCount(MediaPlayer p) { return p ? p->source->VideoFrameCount() : 0; }
int64_t MediaPlayer_SoundFrameCount(MediaPlayer p) { return p ? p->source->SoundFrameCount() : 0; }
