// The fuzz targets' shared start and file helpers. Leans on the library's model load and the window
// layer's report sink.
#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"

namespace {
std::string g_folder;
std::string g_start;   // the current folder at start: libFuzzer's corpus and findings are relative to it

void FolderRemove() {
    if (g_folder.empty()) return;
    std::string cmd = "rm -rf '" + g_folder + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "fuzz: could not remove %s\n", g_folder.c_str());
}

void ReportDrop(const char*) {}
}  // namespace

void Fuzz_Init() {
    if (!g_folder.empty()) return;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    char tmpl[256];
    std::snprintf(tmpl, sizeof tmpl, "%s/zq_fuzz_XXXXXX", base);
    // libFuzzer writes its corpus and findings relative to the current folder: that one stays.
    if (!mkdtemp(tmpl)) std::abort();
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) std::abort();
    g_start = cwd;
    g_folder = tmpl;
    std::atexit(FolderRemove);
    Win_ReportSinkSet(ReportDrop);
    if (!LibData.SkinBindScratch) LibData.SkinBindScratch = new uint8_t[(size_t)VertexMax * 8]();
}

const char* Fuzz_Folder() {
    Fuzz_Init();
    return g_folder.c_str();
}

void Fuzz_FolderRestore() {
    if (!g_start.empty() && chdir(g_start.c_str()) != 0) std::abort();
}

const char* Fuzz_FileWrite(const char* name, const uint8_t* data, size_t size) {
    Fuzz_Init();
    Fuzz_FolderRestore();
    static std::string path;
    path = g_folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path.c_str();
}

void Fuzz_ModelLoad(const char* name) {
    int id = Model3_FileLoad(-1, name);
    if (Model3* m = id >= 0 ? Model3_Get(id) : nullptr) {
        char reason[256];
        if (m->inUse && !Model3_Validate(m, reason, sizeof reason)) {
            std::fprintf(stderr, "fuzz: a loaded model fails the validator: %s\n", reason);
            std::abort();
        }
        Model3_Release(id);
    }
    Model3_LoaderPump();
}
