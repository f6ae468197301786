// The tests' entry point: headless drivers unless told otherwise, and Mesa's driver kept loaded so the
// leak checker does not report the driver's own allocations at exit.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 0);
    for (const char* name : {"swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        if (dlopen(name, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL)) break;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
