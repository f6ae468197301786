// The entry of the media codecs module (see media_codecs.h), built into the module only: it keeps the
// program's calls and gives the table of the decoder, synthesizer and AVI writer functions. The module's
// uses of the program's sound and path functions go through the calls it was given.
#include "platform/audio/audio.h"
#include "platform/media/media_codecs.h"
#include "platform/text/text.h"

namespace {
MediaCodecsHost g_host{};
}  // namespace

int Audio_StreamWrite(int stream, const int16_t* frames, int count) {
    return g_host.streamWrite ? g_host.streamWrite(stream, frames, count) : 0;
}

void Text_PathResolve(const char* path, char* out, int outSize) {
    if (g_host.pathResolve) {
        g_host.pathResolve(path, out, outSize);
    } else if (out && outSize > 0) {
        std::snprintf(out, (size_t)outSize, "%s", path ? path : "");
    }
}

FILE* Text_FileOpen(const char* path, const char* mode) {
    return g_host.fileOpen ? g_host.fileOpen(path, mode) : nullptr;
}

extern "C" __attribute__((visibility("default"))) const MediaCodecs* ZqMediaCodecs_Open(const MediaCodecsHost* host) {
    if (host) g_host = *host;
    static const MediaCodecs table = {FfmpegSource_Open, MidiSource_Open,    MidiSource_Sniff, AviFile_Create,
                                      AviFile_FrameWrite, AviFile_FrameCount, AviFile_Close};
    return &table;
}
