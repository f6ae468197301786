// Running the programs headless from the tests: the folder of the built programs, a run with extra
// environment and arguments (exit code and stderr back), files in and out, and 24-bit BMP reading.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace progrun {

inline std::string Bin() {
    const char* b = std::getenv("ZQ_BIN");
    return b ? b : ".";
}

// A path of this test process's own in /tmp.
inline std::string TempPath(const std::string& name) {
    return "/tmp/zq_" + std::to_string(getpid()) + "_" + name;
}

inline std::string FileRead(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void FileWrite(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// Runs `program` with `env` ("NAME='value' ..." before the command) and `args`; its stderr into `err`
// when given; the exit code (-1 when it did not exit by itself).
inline int ProgramRun(const std::string& program, const std::string& env, const std::string& args = "",
               std::string* err = nullptr) {
    std::string errPath = TempPath("stderr.txt");
    std::string cmd = env + " timeout 120 '" + Bin() + "/" + program + "' " + args + " > /dev/null 2> '" + errPath + "'";
    int status = std::system(cmd.c_str());
    if (err) *err = FileRead(errPath);
    std::remove(errPath.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the studio on `script` with a trace of its own (and `env` before the other variables); the trace back
// in `trace`, with stderr after it when `withErr` or when the run failed (so a failure shows the sanitizer's or
// the program's own report).
inline int StudioScriptRun(const std::string& script, std::string* trace, const std::string& args = "",
                           bool withErr = false, const std::string& env = "") {
    std::string scriptPath = TempPath("studio_script.txt"), tracePath = TempPath("studio_trace.txt");
    FileWrite(scriptPath, script);
    std::remove(tracePath.c_str());
    std::string err;
    int code = ProgramRun("Ostrel", env + " ZQ_INPUT='" + scriptPath + "' ZQ_TRACE='" + tracePath + "'", args, &err);
    *trace = FileRead(tracePath) + (withErr || code != 0 ? err : std::string());
    std::remove(scriptPath.c_str());
    std::remove(tracePath.c_str());
    return code;
}

struct Bmp {
    int width = 0, height = 0, bits = 0;
    std::vector<uint8_t> data;   // the pixel rows as stored: bottom row first, B, G, R
    // B, G, R of a pixel, y from the top.
    const uint8_t* At(int x, int y) const {
        size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
        return data.data() + (size_t)(height - 1 - y) * stride + (size_t)x * 3;
    }
};

inline bool BmpRead(const std::string& path, Bmp* bmp) {
    std::string s = FileRead(path);
    std::vector<uint8_t> b(s.begin(), s.end());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    auto u32 = [&](size_t o) { return (uint32_t)b[o] | (uint32_t)b[o + 1] << 8 | (uint32_t)b[o + 2] << 16 | (uint32_t)b[o + 3] << 24; };
    bmp->width = (int)u32(18);
    bmp->height = (int)u32(22);
    bmp->bits = b[28] | b[29] << 8;
    uint32_t off = u32(10);
    if (off > b.size()) return false;
    bmp->data.assign(b.begin() + off, b.end());
    return bmp->data.size() >= (((size_t)bmp->width * 3 + 3) & ~(size_t)3) * (size_t)bmp->height;
}

// How many pixels of the rectangle are light (every channel above 200): the interface's windows.
inline int LightPixels(const Bmp& bmp, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < bmp.height; ++y)
        for (int x = x0; x < x1 && x < bmp.width; ++x) {
            const uint8_t* p = bmp.At(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
        }
    return n;
}

}  // namespace progrun
