// Inside the media player: the two kinds of source it plays (the ffmpeg decoder and the MIDI
// synthesizer) behind one small interface. Not for use outside platform/media.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/player.h"

// How far ahead of the clock sound is handed to the mix, in seconds.
inline constexpr double kMediaSoundAhead = 0.2;

class MediaSource {
public:
    virtual ~MediaSource() = default;
    virtual void InfoGet(MediaPlayerInfo* info) = 0;
    // Decodes what is due at `position` seconds and hands sound on up to a little past it.
    virtual void Advance(double position) = 0;
    // Nothing is left to show or sound at or after `position`.
    virtual bool Finished(double position) = 0;
    virtual const uint8_t* Picture(int* width, int* height, int* serial) = 0;
    virtual int VideoFrameCount() = 0;
    virtual int64_t SoundFrameCount() = 0;
    // Back to the beginning in place, where that is cheaper than opening the file again; false when
    // the source cannot (the player then opens the file again).
    virtual bool Restart() { return false; }
};

// Each returns null with `error` set when the file cannot be played.
std::unique_ptr<MediaSource> FfmpegSource_Open(const char* path, int soundStream, std::string* error);
std::unique_ptr<MediaSource> MidiSource_Open(const char* path, int soundStream, std::string* error);
// Whether the bytes start a standard MIDI file (bare, or wrapped in a RIFF "RMID").
bool MidiSource_Sniff(const uint8_t* bytes, size_t size);
