// The tests' entry point: headless drivers unless told otherwise, and Mesa's driver kept loaded so the
// leak checker does not report the driver's own allocations at exit.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Sanitizer settings of the test binaries themselves (the programs they start get the variables below).
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
    setenv("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1", 0);
    setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", 0);
    setenv("ZQ_SHARED", ZQ_SOURCE_DIR "/../shared", 0);
    // Inputs kept from fuzzing and real files, one folder per format.
    setenv("ZQ_FIXTURES", ZQ_SOURCE_DIR "/tests/fixtures", 0);
    // The source tree itself, for checks that read the code (the library's layers).
    setenv("ZQ_SOURCE", ZQ_SOURCE_DIR, 0);
    {
        // The folder of the test binary holds the programs and their Data folder.
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            exe[n] = 0;
            if (char* slash = std::strrchr(exe, '/')) *slash = 0;
            setenv("ZQ_BIN", exe, 0);
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Straight to the software rasterizer: probing for hardware drivers loads and unloads libraries,
    // which leaves the leak checker stale thread-local blocks to trip over at exit.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 0);
    for (const char* name : {"swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        if (dlopen(name, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL)) break;
    // SDL unloads the GL libraries when its last window goes; the leak checker then trips over the
    // thread-local blocks they leave behind. Keep them loaded for the whole run.
    for (const char* name : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLdispatch.so.0", "libglapi.so.0", "libGLX.so.0",
                             "libGLX_mesa.so.0", "libGL.so.1"})
        dlopen(name, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
