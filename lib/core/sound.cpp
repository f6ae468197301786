// Sound effects: the sound device record, the RIFF WAVE reader, the wave table with handle reuse and
// the play rule over the eight secondary buffers. Leans on platform/audio (device, voices, mixing) and
// the bounds-checked reader of binary_io.
#include "lib/core/sound.h"

#include <cstring>
#include <memory>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "platform/audio/audio.h"

// ---- state ----
namespace {
// Plain pointers only: the teardown runs from a static destructor, maybe after this file's objects.
SOUND_DEVICE* g_device = nullptr;
std::vector<WAVE_SAMPLE*>* g_waves = nullptr;
int g_pan = 0;                 // DirectSound units
int g_volume = 0;              // hundredths of a decibel of attenuation
int g_roundRobin = 1;          // the one-shot buffer used last

std::vector<WAVE_SAMPLE*>& Waves() {
    if (!g_waves) g_waves = new std::vector<WAVE_SAMPLE*>();
    return *g_waves;
}

// Frees the samples when the program ends, after the teardown.
struct WaveTableAtExit {
    ~WaveTableAtExit() { Wave_FreeAll(); }
} g_atExit;

// ---- internal helpers ----
bool TagIs(const uint8_t* p, const char* tag, int n) { return std::memcmp(p, tag, (size_t)n) == 0; }

// Reads the "fmt " body (the reader stands at its start, `size` bytes long).
bool FormatRead(BinReader* r, uint32_t size, WAVE_FORMAT* f, const char** reason) {
    if (size < 16) {
        *reason = "the \"fmt \" chunk is shorter than 16 bytes";
        return false;
    }
    size_t start = r->pos;
    uint16_t tag = Bin_U16(r);
    f->channels = Bin_U16(r);
    f->samplesPerSecond = Bin_U32(r);
    f->avgBytesPerSecond = Bin_U32(r);
    f->blockAlign = Bin_U16(r);
    f->bitsPerSample = Bin_U16(r);
    if (tag == 0xFFFE) {
        // The extensible form is PCM when its sub-format says so (the GUID's first word is 1).
        if (size < 40) {
            *reason = "the extensible \"fmt \" chunk is shorter than 40 bytes";
            return false;
        }
        uint16_t extra = Bin_U16(r);
        Bin_Skip(r, 6);
        uint16_t sub = Bin_U16(r);
        if (extra < 22 || sub != 1) {
            *reason = "the format is not PCM";
            return false;
        }
    } else if (tag != 1) {
        *reason = "the format is not PCM";
        return false;
    }
    r->pos = start;
    f->formatTag = 1;
    f->extraSize = 0;
    if ((f->channels != 1 && f->channels != 2) || (f->bitsPerSample != 8 && f->bitsPerSample != 16) ||
        f->blockAlign != f->channels * f->bitsPerSample / 8 || f->samplesPerSecond < 100 ||
        f->samplesPerSecond > 200000) {
        *reason = "the format is not 8- or 16-bit PCM in one or two channels";
        return false;
    }
    return true;
}

void PlayBuffer(const WAVE_SAMPLE* s, int pan, int volume, bool loop) {
    int slot = 0;
    if (!loop) {
        g_roundRobin = g_roundRobin < 7 ? g_roundRobin + 1 : 1;
        slot = g_roundRobin;
    }
    Audio_VoiceRelease(slot);
    AudioFormat f{s->format.channels, (int)s->format.samplesPerSecond, s->format.bitsPerSample, s->format.blockAlign};
    if (!Audio_VoiceCreate(slot, f, s->data.data(), s->dataSize)) return;
    Audio_VoicePanSet(slot, pan);
    Audio_VoiceVolumeSet(slot, volume);
    Audio_VoiceStop(slot);
    Audio_VoicePositionSet(slot, 0);
    Audio_VoicePlay(slot, loop);
}
}  // namespace

// ---- device ----
void Sound_Init() {
    Sound_End();
    g_device = new SOUND_DEVICE{0, Shell.mainWindow};
    g_roundRobin = 1;
    g_pan = 0;
    g_volume = 0;
    // Without a device the program runs silent: loads return -1 and plays return false.
    if (!Audio_DeviceCreate(true)) return;
    if (Audio_PrimaryCreate()) g_device->ready = 1;
}

void Sound_End() {
    if (!g_device) return;
    for (int i = 0; i < AUDIO_VOICES; ++i) Audio_VoiceRelease(i);
    Audio_DeviceRelease();
    g_device->ready = 0;
    delete g_device;
    g_device = nullptr;
}

bool Sound_Ready() { return g_device && g_device->ready; }

// ---- WAVE files ----
bool Wave_Parse(const uint8_t* bytes, size_t size, WAVE_SAMPLE* out, const char** reason) {
    static const char* unused;
    if (!reason) reason = &unused;
    if (!bytes || size < 12 || !TagIs(bytes, "RIFF", 4) || !TagIs(bytes + 8, "WAVE", 4)) {
        *reason = "not a RIFF WAVE file";
        return false;
    }
    BinReader r;
    Bin_ReaderInit(&r, bytes, size);
    Bin_Skip(&r, 12);
    bool haveFormat = false;
    WAVE_FORMAT format{};
    while (Bin_Left(&r) >= 8) {
        const uint8_t* id = r.data + r.pos;
        Bin_Skip(&r, 4);
        uint32_t chunk = Bin_U32(&r);
        if (chunk > Bin_Left(&r)) {
            *reason = TagIs(id, "data", 4) ? "the \"data\" chunk runs past the end of the file"
                                            : "a chunk runs past the end of the file";
            return false;
        }
        if (TagIs(id, "fmt", 3)) {
            if (!FormatRead(&r, chunk, &format, reason)) return false;
            haveFormat = true;
        } else if (TagIs(id, "data", 4)) {
            if (!haveFormat) {
                *reason = "no \"fmt \" chunk before the \"data\" chunk";
                return false;
            }
            if (chunk < format.blockAlign) {
                *reason = "the \"data\" chunk holds no whole sample frame";
                return false;
            }
            out->format = format;
            out->dataSize = (int)chunk;
            out->data.assign(r.data + r.pos, r.data + r.pos + chunk);
            return true;
        }
        // The pad byte after an odd-sized chunk may be missing at the very end of the file.
        size_t skip = chunk + (chunk & 1);
        Bin_Skip(&r, skip < Bin_Left(&r) ? skip : Bin_Left(&r));
    }
    *reason = "no \"data\" chunk";
    return false;
}

// ---- the wave table ----
int Wave_Load(const char* path) {
    if (!g_device || !Audio_DeviceExists() || !path) return -1;
    std::vector<uint8_t> file;
    if (!Bin_FileRead(path, &file)) {
        ZQ.LogPrint("*** ERROR *** %s Loadできませんでした。", path);
        return -1;
    }
    auto sample = std::make_unique<WAVE_SAMPLE>();
    const char* reason = nullptr;
    if (!Wave_Parse(file.data(), file.size(), sample.get(), &reason)) {
        ZQ.LogPrint("*** ERROR *** %s Loadできませんでした。", path);
        ZQ.LogPrint("WAVE: \"%s\": %s", path, reason);
        return -1;
    }
    std::vector<WAVE_SAMPLE*>& t = Waves();
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i]) {
            t[i] = sample.release();
            return (int)i;
        }
    }
    t.push_back(sample.release());
    return (int)t.size() - 1;
}

void Wave_Free(int handle) {
    std::vector<WAVE_SAMPLE*>& t = Waves();
    if (handle < 0 || handle >= (int)t.size()) return;
    delete t[(size_t)handle];
    t[(size_t)handle] = nullptr;
}

void Wave_FreeAll() {
    if (!g_waves) return;
    for (WAVE_SAMPLE* s : *g_waves) delete s;
    delete g_waves;
    g_waves = nullptr;
}

int Wave_TableSize() { return g_waves ? (int)g_waves->size() : 0; }

const WAVE_SAMPLE* Wave_Get(int handle) {
    if (!g_waves || handle < 0 || handle >= (int)g_waves->size()) return nullptr;
    return (*g_waves)[(size_t)handle];
}

bool Wave_Play(int handle, bool loop) {
    std::vector<WAVE_SAMPLE*>& t = Waves();
    if (handle < 0 || handle >= (int)t.size() || !t[(size_t)handle]) return false;
    if (!g_device || !Audio_DeviceExists()) return false;
    PlayBuffer(t[(size_t)handle], g_pan, g_volume, loop);
    return true;
}

void Wave_PanSet(int pan) {
    if (pan < -100) pan = -100;
    if (pan > 100) pan = 100;
    g_pan = pan * 100;
}

void Wave_VolumeSet(int volume) {
    if (volume < 0) volume = 0;
    if (volume > 100) volume = 100;
    g_volume = volume == 0 ? -10000 : (volume - 100) * 40;
}

bool Wave_LoadStub(int, const char*) { return false; }
bool Wave_PlayStub(int) { return false; }
