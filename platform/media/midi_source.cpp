// The media player's MIDI source: a standard MIDI file (bare or in a RIFF "RMID") played by FluidSynth
// with the General MIDI SoundFont. The synthesizer is rendered by hand (sample timing), so the song
// moves exactly as far as the position the player gives; its end is found by MIDI ticks.
#include <fluidsynth.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/media/media_source.h"
#include "platform/text/text.h"

const char* const kMediaSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// ---- types ----
namespace {

class MidiSource : public MediaSource {
public:
    explicit MidiSource(int soundStream) : stream_(soundStream) {}
    ~MidiSource() override;
    bool Open(const char* path, std::string* error);

    void InfoGet(MediaPlayerInfo* info) override;
    void Advance(double position) override;
    bool Finished(double position) override;
    const uint8_t* Picture(int* width, int* height, int* serial) override {
        if (width) *width = 0;
        if (height) *height = 0;
        if (serial) *serial = 0;
        return nullptr;
    }
    int VideoFrameCount() override { return 0; }
    int64_t SoundFrameCount() override { return rendered_; }
    // A new song player on the same synthesizer: the SoundFont stays loaded.
    bool Restart() override;

private:
    bool PlayerStart();
    int stream_;
    std::vector<uint8_t> song_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    int64_t rendered_ = 0;
    int64_t end_ = -1;                   // frame at which the song ended, once known
};

// ---- internal helpers ----
uint32_t Be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return (uint16_t)(p[0] << 8 | p[1]); }
uint32_t Le32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// The bare song inside the bytes: itself, or the "data" chunk of a RIFF "RMID".
bool SongFind(const uint8_t* b, size_t n, size_t* at, size_t* size) {
    if (n >= 4 && std::memcmp(b, "MThd", 4) == 0) {
        *at = 0;
        *size = n;
        return true;
    }
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "RMID", 4) != 0) return false;
    size_t p = 12;
    while (n - p >= 8) {
        uint32_t len = Le32(b + p + 4);
        if (len > n - p - 8) return false;
        if (std::memcmp(b + p, "data", 4) == 0) {
            *at = p + 8;
            *size = len;
            return len >= 4 && std::memcmp(b + p + 8, "MThd", 4) == 0;
        }
        p += 8 + (size_t)len + (len & 1);
        if (p > n) return false;
    }
    return false;
}

// Checks the chunk structure: a header of at least 6 bytes with a known format and a track count,
// then that many "MTrk" chunks inside the file.
bool SongValid(const uint8_t* b, size_t n) {
    if (n < 14 || std::memcmp(b, "MThd", 4) != 0) return false;
    uint32_t headerLen = Be32(b + 4);
    if (headerLen < 6 || headerLen > n - 8) return false;
    uint16_t format = Be16(b + 8), tracks = Be16(b + 10);
    if (format > 2 || tracks == 0) return false;
    size_t p = 8 + headerLen;
    int found = 0;
    while (found < tracks && n - p >= 8) {
        uint32_t len = Be32(b + p + 4);
        if (len > n - p - 8) return false;
        if (std::memcmp(b + p, "MTrk", 4) == 0) ++found;
        p += 8 + (size_t)len;
    }
    return found == tracks;
}

void QuietLog(int, const char*, void*) {}

MidiSource::~MidiSource() {
    if (player_) {
        fluid_player_stop(player_);
        delete_fluid_player(player_);
    }
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

bool MidiSource::Open(const char* path, std::string* error) {
    FILE* f = Text_FileOpen(path, "rb");
    if (!f) {
        *error = "cannot open the file";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + got);
    std::fclose(f);
    size_t at = 0, size = 0;
    if (!SongFind(bytes.data(), bytes.size(), &at, &size) || !SongValid(bytes.data() + at, size)) {
        *error = "not a standard MIDI file";
        return false;
    }
    song_.assign(bytes.begin() + (long)at, bytes.begin() + (long)(at + size));

    static bool quiet = false;
    if (!quiet) {
        fluid_set_log_function(FLUID_WARN, QuietLog, nullptr);
        fluid_set_log_function(FLUID_INFO, QuietLog, nullptr);
        fluid_set_log_function(FLUID_DBG, QuietLog, nullptr);
        quiet = true;
    }
    settings_ = new_fluid_settings();
    if (!settings_) {
        *error = "the synthesizer cannot start";
        return false;
    }
    fluid_settings_setnum(settings_, "synth.sample-rate", AUDIO_RATE);
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        *error = "the synthesizer cannot start";
        return false;
    }
    if (fluid_synth_sfload(synth_, kMediaSoundFont, 1) == FLUID_FAILED) {
        *error = std::string("cannot load the SoundFont ") + kMediaSoundFont;
        return false;
    }
    if (!PlayerStart()) {
        *error = "the song cannot be played";
        return false;
    }
    return true;
}

bool MidiSource::PlayerStart() {
    player_ = new_fluid_player(synth_);
    return player_ && fluid_player_add_mem(player_, song_.data(), song_.size()) == FLUID_OK &&
           fluid_player_play(player_) == FLUID_OK;
}

bool MidiSource::Restart() {
    if (player_) {
        fluid_player_stop(player_);
        delete_fluid_player(player_);
        player_ = nullptr;
    }
    fluid_synth_system_reset(synth_);
    rendered_ = 0;
    end_ = -1;
    return PlayerStart();
}

void MidiSource::InfoGet(MediaPlayerInfo* info) {
    *info = MediaPlayerInfo{MEDIA_KIND_MIDI, false, true, 0, 0, end_ >= 0 ? (double)end_ / AUDIO_RATE : -1.0};
}

void MidiSource::Advance(double position) {
    int64_t target = (int64_t)((position + kMediaSoundAhead) * AUDIO_RATE);
    int16_t buffer[512 * 2];
    while (rendered_ < target && end_ < 0) {
        int n = target - rendered_ < 512 ? (int)(target - rendered_) : 512;
        fluid_synth_write_s16(synth_, n, buffer, 0, 2, buffer, 1, 2);
        if (stream_ >= 0) Audio_StreamWrite(stream_, buffer, n);
        rendered_ += n;
        // The player reports playing for a while after the last event; the ticks tell the end at once.
        int total = fluid_player_get_total_ticks(player_);
        if ((total > 0 && fluid_player_get_current_tick(player_) >= total) ||
            fluid_player_get_status(player_) == FLUID_PLAYER_DONE)
            end_ = rendered_;
    }
}

bool MidiSource::Finished(double position) { return end_ >= 0 && (int64_t)(position * AUDIO_RATE) >= end_; }

}  // namespace

bool MidiSource_Sniff(const uint8_t* bytes, size_t size) {
    size_t at, n;
    return bytes && SongFind(bytes, size, &at, &n);
}

std::unique_ptr<MediaSource> MidiSource_Open(const char* path, int soundStream, std::string* error) {
    auto src = std::make_unique<MidiSource>(soundStream);
    if (!src->Open(path, error)) return nullptr;
    return src;
}
