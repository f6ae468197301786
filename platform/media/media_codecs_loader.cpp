// The program's side of the media codecs module (see media_codecs.h): the functions of media_source.h and
// avi_file.h, which load the module beside the program the first time one is called and go on into it.
// When the module cannot be loaded, opening media and making AVI files fail with the loader's reason.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/audio/audio.h"
#include "platform/media/media_codecs.h"
#include "platform/text/text.h"

namespace {

const MediaCodecs* g_codecs = nullptr;
std::string g_failure;

// The folder of the running program file (not the path tests give the program: the module is built
// beside the real one).
std::string ProgramFolder() {
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, (size_t)n);
    return path.substr(0, path.rfind('/') + 1);
}

const MediaCodecs* Codecs() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string file = ProgramFolder() + "libzq_media_codecs.so";
        // Kept loaded to the end: sources made by it may live until the program's globals go.
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!module) {
            const char* why = dlerror();
            g_failure = std::string("media libraries not available: ") + (why ? why : file.c_str());
            return;
        }
        auto open = reinterpret_cast<MediaCodecsOpenFn>(dlsym(module, MEDIA_CODECS_ENTRY));
        static const MediaCodecsHost host = {Audio_StreamWrite, Text_PathResolve, Text_FileOpen};
        g_codecs = open ? open(&host) : nullptr;
        if (!g_codecs) g_failure = "media libraries not available: " + file + " has no entry";
    });
    return g_codecs;
}

}  // namespace

std::unique_ptr<MediaSource> FfmpegSource_Open(const char* path, int soundStream, std::string* error) {
    if (const MediaCodecs* c = Codecs()) return c->ffmpegOpen(path, soundStream, error);
    if (error) *error = g_failure;
    return nullptr;
}

std::unique_ptr<MediaSource> MidiSource_Open(const char* path, int soundStream, std::string* error) {
    if (const MediaCodecs* c = Codecs()) return c->midiOpen(path, soundStream, error);
    if (error) *error = g_failure;
    return nullptr;
}

bool MidiSource_Sniff(const uint8_t* bytes, size_t size) {
    const MediaCodecs* c = Codecs();
    return c && c->midiSniff(bytes, size);
}

AviFile AviFile_Create(const char* path, int width, int height, int rate, int codec, const char* streamName,
                       char* error, int errorSize) {
    if (const MediaCodecs* c = Codecs()) return c->aviCreate(path, width, height, rate, codec, streamName, error, errorSize);
    if (error && errorSize > 0) std::snprintf(error, (size_t)errorSize, "%s", g_failure.c_str());
    return nullptr;
}

bool AviFile_FrameWrite(AviFile file, const uint8_t* dib) {
    const MediaCodecs* c = Codecs();
    return c && c->aviFrameWrite(file, dib);
}

int AviFile_FrameCount(AviFile file) {
    const MediaCodecs* c = Codecs();
    return c ? c->aviFrameCount(file) : 0;
}

bool AviFile_Close(AviFile file) {
    const MediaCodecs* c = Codecs();
    return c && c->aviClose(file);
}
