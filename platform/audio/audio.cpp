// Sound output over SDL audio: the device, the primary mix of eight secondary voices and two streams,
// and a canonical WAVE writer. Leans on SDL2's audio device (callback on SDL's thread); one mutex
// guards the voices and streams against it.
#include "platform/audio/audio.h"
#include "platform/text/text.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// ---- types ----
namespace {

// Mixes sound in software and hands it to SDL as 16-bit stereo frames. Voices hold a whole sound
// converted to 16 bits and are resampled as they play, while streams are rings that callers keep
// topping up. The output callback and Audio_Mix both go through MixLocked, which sums voices and
// streams in float and clips once at the end. Both advance the same positions, so a frame taken by
// one is gone for the other. The voices and rings are changed under the state's mutex. A device
// must be created first, then the primary, before anything but silence comes out.
struct Voice {
    bool exists = false;
    bool playing = false;
    bool looping = false;
    int channels = 1;
    int rate = AUDIO_RATE;
    std::vector<int16_t> samples;     // frames x channels
    int frames = 0;
    uint64_t position = 0;            // 32.32 fixed point, in source frames
    int pan = 0, volume = 0;
    float gainLeft = 1.0f, gainRight = 1.0f;
};

// A ring of stereo frames: writing starts at head + count, mixing at head, both modulo the ring
// size. Keeping a count instead of a tail index lets a full ring be told from an empty one.
struct Stream {
    std::vector<int16_t> ring = std::vector<int16_t>((size_t)AUDIO_STREAM_FRAMES * 2);
    int head = 0;                     // next frame to mix
    int count = 0;                    // frames waiting
};

struct AudioState {
    std::mutex lock;
    bool device = false;
    bool primary = false;
    SDL_AudioDeviceID output = 0;
    bool held = false;
    Voice voices[AUDIO_VOICES];
    Stream streams[AUDIO_STREAMS];
    std::vector<float> mixScratch;
    std::thread closer;               // closes the last output (main thread only)
    bool subsystemOpen = false;       // SDL's audio subsystem, quit at the next create
};

// ---- state ----
// Made on first use and never destroyed: the library's teardown runs from a static destructor and
// may release the device after this file's statics would be gone.
AudioState& S() {
    static AudioState* state = new AudioState;
    return *state;
}

// ---- internal helpers ----
float DecibelGain(int hundredths) {
    // The lowest setting gives exact silence; the formula alone would still leave 0.00001.
    // Elsewhere 2000 hundredths make a factor of ten: -2000 gives 0.1 and -600 about 0.5.
    if (hundredths <= AUDIO_VOLUME_MIN) return 0.0f;
    return (float)std::pow(10.0, hundredths / 2000.0);
}

// Pan takes level off the far side only, as DirectSound does; volume scales both.
void GainsUpdate(Voice& v) {
    // With volume -2000 and pan 2000 the left gain is 0.1 x 0.1 = 0.01 and the right stays 0.1.
    // The gains are worked out here, when a setting changes, so the mixing loop only multiplies.
    float g = DecibelGain(v.volume);
    v.gainLeft = g * (v.pan > 0 ? DecibelGain(-v.pan) : 1.0f);
    v.gainRight = g * (v.pan < 0 ? DecibelGain(v.pan) : 1.0f);
}

bool SlotValid(int slot) { return slot >= 0 && slot < AUDIO_VOICES; }

// Guards VoiceCreate's conversion, which divides by blockAlign and reads exactly one or two bytes
// per sample. A 16-bit stereo format passes only with a blockAlign of 4.
bool FormatPlayable(const AudioFormat& f) {
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.samplesPerSecond < 100 || f.samplesPerSecond > 200000) return false;
    return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// Adds one voice into the float mix; called with the lock held.
void VoiceMix(Voice& v, float* mix, int frames) {
    if (!v.playing || v.frames <= 0) return;
    // Source frames to advance per output frame, in 32.32 fixed point: 22050 Hz gives 0x80000000,
    // half a frame, so each source frame lasts two output frames.
    const uint64_t step = ((uint64_t)v.rate << 32) / AUDIO_RATE;
    const uint64_t end = (uint64_t)v.frames << 32;
    const int16_t* s = v.samples.data();
    const int ch = v.channels;
    for (int i = 0; i < frames; ++i) {
        if (v.position >= end) {
            if (!v.looping) {
                v.playing = false;
                // A finished voice stays parked at its end, so playing it again without looping
                // stops at once unless the position is set back first.
                v.position = end;
                return;
            }
            // The remainder keeps the fraction, so a loop stays in step: with 4 frames, position
            // 4.25 becomes 0.25 rather than 0.
            v.position %= end;
        }
        int idx = (int)(v.position >> 32);
        float frac = (float)(uint32_t)v.position / 4294967296.0f;
        // The last frame blends towards frame 0 in a loop, which avoids a step at the seam, and
        // towards itself otherwise, which keeps the read inside the samples.
        int next = idx + 1 < v.frames ? idx + 1 : (v.looping ? 0 : idx);
        float l0 = s[(size_t)idx * ch], l1 = s[(size_t)next * ch];
        float r0 = ch == 2 ? s[(size_t)idx * 2 + 1] : l0, r1 = ch == 2 ? s[(size_t)next * 2 + 1] : l1;
        // Linear interpolation between neighbouring frames. Sums stay in 16-bit scale but may
        // exceed it; clipping waits until every source has been added.
        mix[i * 2] += (l0 + (l1 - l0) * frac) * v.gainLeft;
        mix[i * 2 + 1] += (r0 + (r1 - r0) * frac) * v.gainRight;
        v.position += step;
    }
}

void StreamMix(Stream& st, float* mix, int frames) {
    // A stream with too few frames adds what it has and leaves the rest of the block untouched, so
    // an underrun is heard as silence from that stream only.
    int n = frames < st.count ? frames : st.count;
    for (int i = 0; i < n; ++i) {
        int f = (st.head + i) % AUDIO_STREAM_FRAMES;
        mix[i * 2] += st.ring[(size_t)f * 2];
        mix[i * 2 + 1] += st.ring[(size_t)f * 2 + 1];
    }
    st.head = (st.head + n) % AUDIO_STREAM_FRAMES;
    st.count -= n;
}

void MixLocked(AudioState& a, int16_t* out, int frames) {
    // Returning here leaves voice positions and queued stream frames as they were, so nothing is
    // used up until the primary exists.
    if (!a.device || !a.primary) {
        std::memset(out, 0, (size_t)frames * 2 * sizeof(int16_t));
        return;
    }
    // Clears the scratch to zero for the sums; its storage is kept between calls, so memory is
    // allocated only when a larger block comes.
    a.mixScratch.assign((size_t)frames * 2, 0.0f);
    float* mix = a.mixScratch.data();
    for (Voice& v : a.voices) VoiceMix(v, mix, frames);
    for (Stream& st : a.streams) StreamMix(st, mix, frames);
    for (int i = 0; i < frames * 2; ++i) {
        float x = std::nearbyint(mix[i]);
        // Values outside the range are held at its limits, since a plain cast would wrap: 40000
        // becomes 32767, not a negative sample.
        out[i] = (int16_t)(x > 32767.0f ? 32767 : x < -32768.0f ? -32768 : (int)x);
    }
}

void OutputCallback(void*, Uint8* bytes, int length) {
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    // A stereo frame of 16-bit samples takes 4 bytes, so 4096 bytes are 1024 frames.
    MixLocked(a, reinterpret_cast<int16_t*>(bytes), length / 4);
}

// Low byte first whatever the host's order, as RIFF requires: 44100 (0xAC44) is stored as 44 AC.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

}  // namespace

// ---- device ----
bool Audio_DeviceCreate(bool output) {
    // Releasing first makes this a restart as well: voices and queued frames from before do not
    // survive it.
    Audio_DeviceRelease();
    AudioState& a = S();
    // The last output is closed and SDL's audio quit before anything opens again (the driver named in the
    // environment may have changed since).
    if (a.closer.joinable()) a.closer.join();
    if (a.subsystemOpen) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        a.subsystemOpen = false;
    }
    SDL_AudioDeviceID dev = 0;
    if (output) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "Audio: no output: %s\n", SDL_GetError());
            return false;
        }
        a.subsystemOpen = true;
        SDL_AudioSpec want{}, have{};
        want.freq = AUDIO_RATE;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = OutputCallback;
        // No format changes are allowed, so SDL converts for the hardware itself and the callback
        // can rely on 16-bit stereo at AUDIO_RATE.
        dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!dev) {
            std::fprintf(stderr, "Audio: no output device: %s\n", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            a.subsystemOpen = false;
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> g(a.lock);
        a.device = true;
        a.primary = false;
        a.output = dev;
        a.held = false;
    }
    // SDL opens a device paused, so callbacks begin only here, once the state above is in place.
    if (dev) SDL_PauseAudioDevice(dev, 0);
    return true;
}

void Audio_DeviceRelease() {
    AudioState& a = S();
    SDL_AudioDeviceID dev = a.output;
    if (dev) {
        // Pausing returns once a running callback has finished (the lock is not held so it can), and
        // SDL calls it no more: the mix below is ours again at once. SDL's close lets the device's
        // thread play out two buffers' time (about 50 ms) before it joins it, so it runs on a thread of
        // its own and neither the program's exit nor a sound restart waits for it here.
        SDL_PauseAudioDevice(dev, 1);
        // Assigning to a thread that is still joinable ends the program, so an earlier close is
        // waited for first.
        if (a.closer.joinable()) a.closer.join();
        try {
            a.closer = std::thread([dev] { SDL_CloseAudioDevice(dev); });
        } catch (const std::system_error&) {
            // When no thread can be started, the device is closed right here and the caller waits
            // for it.
            SDL_CloseAudioDevice(dev);
        }
    }
    std::lock_guard<std::mutex> g(a.lock);
    a.output = 0;
    a.device = false;
    a.primary = false;
    a.held = false;
    // A fresh Voice also frees the sample memory. The stream rings keep their storage and are
    // merely marked empty.
    for (Voice& v : a.voices) v = Voice();
    for (Stream& st : a.streams) st.head = st.count = 0;
}

bool Audio_DeviceExists() { return S().device; }
bool Audio_OutputOpen() { return S().output != 0; }

bool Audio_PrimaryCreate() {
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.device) return false;
    // Lets MixLocked produce sound. It stays set until the device is released or created again.
    a.primary = true;
    return true;
}

bool Audio_PrimaryExists() { return S().primary; }

void Audio_OutputHold(bool hold) {
    AudioState& a = S();
    // Does nothing without an output or when the state already matches. The mutex is not taken,
    // because pausing waits for a callback that may itself need it.
    if (!a.output || a.held == hold) return;
    SDL_PauseAudioDevice(a.output, hold ? 1 : 0);   // returns once a running callback has finished
    a.held = hold;
}

// ---- secondary voices ----
bool Audio_VoiceCreate(int slot, const AudioFormat& f, const uint8_t* data, int bytes) {
    if (!SlotValid(slot) || !data || !FormatPlayable(f) || bytes < f.blockAlign) return false;
    AudioState& a = S();
    if (!a.device) return false;
    // Whole frames only: 7 bytes at a blockAlign of 4 make one frame.
    int frames = bytes / f.blockAlign;
    std::vector<int16_t> samples((size_t)frames * f.channels);
    if (f.bitsPerSample == 8) {
        // Unsigned 8-bit samples are centred on 128: 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)((data[i] - 128) * 256);
    } else {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (int16_t)(uint16_t)(data[i * 2] | (data[i * 2 + 1] << 8));
    }
    // Taken only after the conversion, so a long sound does not keep the callback waiting while it
    // is decoded.
    std::lock_guard<std::mutex> g(a.lock);
    Voice& v = a.voices[slot];
    // Starting from a default Voice drops the old sound's pan, volume, position and playing flag;
    // the new one is stopped at frame 0.
    v = Voice();
    v.exists = true;
    v.channels = f.channels;
    v.rate = f.samplesPerSecond;
    v.samples = std::move(samples);
    v.frames = frames;
    GainsUpdate(v);
    return true;
}

void Audio_VoiceRelease(int slot) {
    if (!SlotValid(slot)) return;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    a.voices[slot] = Voice();
}

bool Audio_VoiceExists(int slot) {
    if (!SlotValid(slot)) return false;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    return a.voices[slot].exists;
}

void Audio_VoicePanSet(int slot, int pan) {
    if (!SlotValid(slot)) return;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    Voice& v = a.voices[slot];
    if (!v.exists) return;
    v.pan = pan < AUDIO_PAN_LEFT ? AUDIO_PAN_LEFT : pan > AUDIO_PAN_RIGHT ? AUDIO_PAN_RIGHT : pan;
    GainsUpdate(v);
}

void Audio_VoiceVolumeSet(int slot, int volume) {
    if (!SlotValid(slot)) return;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    Voice& v = a.voices[slot];
    if (!v.exists) return;
    v.volume = volume < AUDIO_VOLUME_MIN ? AUDIO_VOLUME_MIN : volume > AUDIO_VOLUME_MAX ? AUDIO_VOLUME_MAX : volume;
    GainsUpdate(v);
}

void Audio_VoiceStop(int slot) {
    if (!SlotValid(slot)) return;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    // The position stays, so a later play carries on from here. An empty slot is already stopped,
    // so it needs no check.
    a.voices[slot].playing = false;
}

void Audio_VoicePositionSet(int slot, int64_t frame) {
    if (!SlotValid(slot)) return;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    Voice& v = a.voices[slot];
    if (!v.exists) return;
    if (frame < 0) frame = 0;
    // The end itself is allowed: from there a looping voice wraps to frame 0 and any other stops
    // at the next mix.
    if (frame > v.frames) frame = v.frames;
    v.position = (uint64_t)frame << 32;
}

void Audio_VoicePlay(int slot, bool loop) {
    if (!SlotValid(slot)) return;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    Voice& v = a.voices[slot];
    if (!v.exists) return;
    // Playing does not rewind; it continues from the current position, and a voice already playing
    // merely takes the new loop setting.
    v.looping = loop;
    v.playing = true;
}

bool Audio_VoiceInfoGet(int slot, AudioVoiceInfo* info) {
    if (!SlotValid(slot) || !info) return false;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    const Voice& v = a.voices[slot];
    *info = AudioVoiceInfo{v.exists, v.playing, v.looping, v.pan, v.volume, v.frames, (int64_t)(v.position >> 32)};
    return v.exists;
}

// ---- streams ----
int Audio_StreamWrite(int stream, const int16_t* frames, int count) {
    if (stream < 0 || stream >= AUDIO_STREAMS || !frames || count <= 0) return 0;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    Stream& st = a.streams[stream];
    int room = AUDIO_STREAM_FRAMES - st.count;
    int n = count < room ? count : room;
    for (int i = 0; i < n; ++i) {
        // Writing goes on behind the waiting frames and wraps: head 44000 with 200 waiting starts
        // at 44200 % 44100 = 100. The limit on n keeps it from reaching unmixed frames.
        int f = (st.head + st.count + i) % AUDIO_STREAM_FRAMES;
        st.ring[(size_t)f * 2] = frames[i * 2];
        st.ring[(size_t)f * 2 + 1] = frames[i * 2 + 1];
    }
    st.count += n;
    return n;
}

int Audio_StreamQueued(int stream) {
    if (stream < 0 || stream >= AUDIO_STREAMS) return 0;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    return a.streams[stream].count;
}

void Audio_StreamClear(int stream) {
    if (stream < 0 || stream >= AUDIO_STREAMS) return;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    a.streams[stream].head = a.streams[stream].count = 0;
}

// ---- mixing ----
void Audio_Mix(int16_t* out, int frames) {
    if (!out || frames <= 0) return;
    AudioState& a = S();
    std::lock_guard<std::mutex> g(a.lock);
    MixLocked(a, out, frames);
}

// ---- WAVE files ----
bool Audio_WaveFileWrite(const char* path, int channels, int samplesPerSecond, int bitsPerSample,
                         const uint8_t* data, int bytes) {
    if (!path || bytes < 0 || (bytes > 0 && !data)) return false;
    int block = channels * bitsPerSample / 8;
    std::vector<uint8_t> b;
    // Room for the 44 header bytes, the data and one padding byte.
    b.reserve((size_t)bytes + 45);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its own 8 bytes, padding included: 5 data bytes give 4
    // + 24 + 8 + 5 + 1 = 42 in a file of 50.
    Put32(b, (uint32_t)(4 + 24 + 8 + bytes + (bytes & 1)));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, (uint32_t)channels);
    Put32(b, (uint32_t)samplesPerSecond);
    Put32(b, (uint32_t)(samplesPerSecond * block));
    Put16(b, (uint32_t)block);
    Put16(b, (uint32_t)bitsPerSample);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, (uint32_t)bytes);
    if (bytes) b.insert(b.end(), data, data + bytes);
    // RIFF chunks start on even offsets, so odd data gets a zero byte that the data chunk's own
    // size above leaves out.
    if (bytes & 1) b.push_back(0);
    return Text_FileWriteAtomic(path, b.data(), b.size());
}
