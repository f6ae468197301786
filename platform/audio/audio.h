// Sound output over SDL audio: one device (44100 Hz, 16-bit stereo), a primary mix, eight secondary
// voices with DirectSound-shaped pan and volume, and two streams that the media player and the music
// synthesizer feed. The mixer works with or without an output device, so tests pull samples themselves.
// All functions may be called from the main thread while the device's callback mixes on its own.
#pragma once
#include <cstdint>

inline constexpr int AUDIO_RATE = 44100;            // frames per second of the mix
inline constexpr int AUDIO_VOICES = 8;              // secondary voices 0..7
inline constexpr int AUDIO_STREAMS = 2;             // AUDIO_STREAM_MEDIA, AUDIO_STREAM_MUSIC
inline constexpr int AUDIO_STREAM_MEDIA = 0;
inline constexpr int AUDIO_STREAM_MUSIC = 1;
inline constexpr int AUDIO_STREAM_FRAMES = AUDIO_RATE;   // each stream holds at most one second

// Pan in hundredths of a decibel taken off the other side (-10000 left only .. 10000 right only);
// volume in hundredths of a decibel of attenuation (0 full .. -10000 silence).
enum { AUDIO_PAN_LEFT = -10000, AUDIO_PAN_RIGHT = 10000, AUDIO_VOLUME_MAX = 0, AUDIO_VOLUME_MIN = -10000 };

// The format of a voice's sample data: integer PCM, 8-bit unsigned or 16-bit signed, 1 or 2 channels.
struct AudioFormat {
    int channels;
    int samplesPerSecond;        // 100 .. 200000
    int bitsPerSample;           // 8 or 16
    int blockAlign;              // channels x bits / 8
};

// What a voice holds, for tests and diagnostics.
struct AudioVoiceInfo {
    bool exists, playing, looping;
    int pan, volume;
    int frames;                  // sample frames of its data
    int64_t position;            // frame it plays next
};

// ---- device ----
// Opens the output (the SDL driver in force; SDL's dummy driver where there is no sound card). With
// `output` false nothing is opened and the mixer is pulled by Audio_Mix only. False when no device
// could be opened: the caller runs without sound.
bool Audio_DeviceCreate(bool output);
// Releases the voices, the streams and the output; the output is silent on return and SDL closes it on
// a thread of its own (the next create waits for that).
void Audio_DeviceRelease();
bool Audio_DeviceExists();
bool Audio_OutputOpen();                     // an SDL output pulls the mix
bool Audio_PrimaryCreate();                  // the primary mix; false without a device
bool Audio_PrimaryExists();
// Stops (true) or resumes the output's pulling; while held, Audio_Mix is the only consumer.
void Audio_OutputHold(bool hold);

// ---- secondary voices ----
// Makes a voice in `slot` from a copy of the sample bytes (whole frames; a trailing part frame is
// dropped). Refused (false, slot left empty) without a device, for a format outside the list above or
// fewer bytes than one frame. An existing voice in the slot is released first.
bool Audio_VoiceCreate(int slot, const AudioFormat& format, const uint8_t* data, int bytes);
void Audio_VoiceRelease(int slot);
bool Audio_VoiceExists(int slot);
void Audio_VoicePanSet(int slot, int pan);        // clamped to -10000..10000
void Audio_VoiceVolumeSet(int slot, int volume);  // clamped to -10000..0
void Audio_VoiceStop(int slot);
void Audio_VoicePositionSet(int slot, int64_t frame);
void Audio_VoicePlay(int slot, bool loop);
bool Audio_VoiceInfoGet(int slot, AudioVoiceInfo* info);

// ---- streams (44100 Hz stereo frames, interleaved left, right) ----
// Appends frames; returns how many fit (the rest are dropped). Works without a device (the frames
// then wait for Audio_Mix).
int Audio_StreamWrite(int stream, const int16_t* frames, int count);
int Audio_StreamQueued(int stream);
void Audio_StreamClear(int stream);

// ---- mixing ----
// Mixes `frames` stereo frames of the primary mix into `out` (left, right, ...): every playing voice
// and both streams, clipped to 16 bits. Silence without a device.
void Audio_Mix(int16_t* out, int frames);

// ---- WAVE files ----
// Writes a canonical RIFF WAVE file of integer PCM ("fmt " of 16 bytes, then "data"), through a
// temporary file renamed over the target.
bool Audio_WaveFileWrite(const char* path, int channels, int samplesPerSecond, int bitsPerSample,
                         const uint8_t* data, int bytes);
