// Sound effects: RIFF WAVE samples loaded whole into a table addressed by handles, played through the
// sound device's eight secondary buffers (buffer 0 for the one looping sound, 1..7 in turn for
// one-shot sounds). Leans on platform/audio for the device and the mixing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The wave format as the sound device takes it.
struct WAVE_FORMAT {
    uint16_t formatTag;          // always 1 (PCM) once loaded
    uint16_t channels;
    uint32_t samplesPerSecond;
    uint32_t avgBytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;          // 0
};

// One loaded sample.
struct WAVE_SAMPLE {
    WAVE_FORMAT format;
    int dataSize;                // bytes of sample data
    std::vector<uint8_t> data;
};

// The sound device record, one while the device runs.
struct SOUND_DEVICE {
    int ready;                   // 1 once the primary buffer exists
    void* ownerWindow;
};

// Device, made at start-up and released by the teardown.
void Sound_Init();
void Sound_End();
bool Sound_Ready();

// Parses a RIFF WAVE file image. False (with `reason` in words fit for a log line) when a tag is
// missing, a chunk runs past the end of the file, the "fmt " chunk is short or missing before "data",
// the format is not integer PCM of 8 or 16 bits in one or two channels, or there is no "data" chunk.
bool Wave_Parse(const uint8_t* bytes, size_t size, WAVE_SAMPLE* out, const char** reason);

// The wave table.
int Wave_Load(const char* path);          // handle, or -1
void Wave_Free(int handle);
void Wave_FreeAll();
int Wave_TableSize();                      // entries of the table, freed ones included
const WAVE_SAMPLE* Wave_Get(int handle);   // null for an invalid or freed handle
bool Wave_Play(int handle, bool loop);     // false for an invalid or empty handle or no device
void Wave_PanSet(int pan);                 // -100..100
void Wave_VolumeSet(int volume);           // 0..100

// The sound-name lists of the model and object files go here; nothing is loaded or played.
bool Wave_LoadStub(int index, const char* name);
bool Wave_PlayStub(int index);
