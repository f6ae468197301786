// ZQ_FRAMES / ZQ_SCREENSHOT handling for headless runs of both programs.
#include "platform/gfx/proof_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfxx/image_file.h"

namespace {
// Relative screenshot paths are taken from the folder the program started in (start-up changes it).
std::string StartFolder() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}
// Set during static initialisation, before main can change the folder.
const std::string g_startFolder = StartFolder();

int g_frames = 0;
bool g_closing = false;

int Limit() {
    const char* f = std::getenv("ZQ_FRAMES");
    // Text that is not a number gives 0, which means no limit.
    return f ? std::atoi(f) : 0;
}
}  // namespace

int ProofRun_Frames() { return g_frames; }
int ProofRun_Limit() { return Limit(); }

void ProofRun_FramePresented(GfxDevice* device) {
    int limit = Limit();
    // Without a limit nothing is counted, so ProofRun_Frames stays 0.
    if (limit <= 0 || g_closing) return;
    // With a limit of 3, the first two calls return here and the third goes on.
    if (++g_frames < limit) return;
    // Keeps later presents from saving or closing a second time.
    g_closing = true;
    if (const char* shot = std::getenv("ZQ_SCREENSHOT")) {
        std::string path = shot;
        if (!path.empty() && path[0] != '/') path = g_startFolder + "/" + path;
        int w = 0, h = 0;
        Gfx_BackBufferDescGet(device, &w, &h, nullptr);
        std::vector<uint8_t> pixels((size_t)w * h * 4);
        if (!Gfx_BackBufferRead(device, 0, 0, w, h, pixels.data()) || !Gfxx_BmpSave(path.c_str(), pixels.data(), w, h))
            std::fprintf(stderr, "ZQ_SCREENSHOT: cannot write \"%s\"\n", path.c_str());
    }
    // Sent even when the screenshot failed, so the run still ends.
    Win_SynthEvent(WSYN_CLOSE, 0, 0, 0);
}
