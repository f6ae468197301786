// The media codecs module: the ffmpeg decoder, the MIDI synthesizer and the AVI writer are built into a
// shared module of their own beside the program ("libzq_media_codecs.so"), loaded the first time a
// media file is opened or an AVI file is made, so a start pays nothing for ffmpeg's and FluidSynth's
// libraries. This is the table the module hands over, and the few calls of the program it makes.
// Not for use outside platform/media.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/media/avi_file.h"
#include "platform/media/media_source.h"

// What the module calls back in the program (the program's own sound streams and path rules).
struct MediaCodecsHost {
    int (*streamWrite)(int stream, const int16_t* frames, int count);
    void (*pathResolve)(const char* path, char* out, int outSize);
    FILE* (*fileOpen)(const char* path, const char* mode);
};

// What the module provides: the functions of media_source.h and avi_file.h.
struct MediaCodecs {
    std::unique_ptr<MediaSource> (*ffmpegOpen)(const char* path, int soundStream, std::string* error);
    std::unique_ptr<MediaSource> (*midiOpen)(const char* path, int soundStream, std::string* error);
    bool (*midiSniff)(const uint8_t* bytes, size_t size);
    AviFile (*aviCreate)(const char* path, int width, int height, int rate, int codec, const char* streamName,
                         char* error, int errorSize);
    bool (*aviFrameWrite)(AviFile file, const uint8_t* dib);
    int (*aviFrameCount)(AviFile file);
    bool (*aviClose)(AviFile file);
};

// The module's one entry point: takes the host's calls, gives its table.
extern "C" typedef const MediaCodecs* (*MediaCodecsOpenFn)(const MediaCodecsHost* host);
#define MEDIA_CODECS_ENTRY "ZqMediaCodecs_Open"
