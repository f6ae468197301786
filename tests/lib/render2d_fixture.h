// A library fixture for the 2D drawing tests: the fade lifted, frames rendered through Render_Frame with
// the test program's overlay hook, and pixels read back from the back buffer.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "lib/core/shell.h"
#include "lib/core/library.h"
#include "lib/draw/light.h"
#include "lib/render/render_frame.h"
#include "tests/lib/test_app.h"
#include "tests/support/library_session.h"

class Render2DTest : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        // Exact edges: the tests place pixels one by one, which multisampling would blend at every edge.
        ZQ.AntiAliasSet(false);
        Screen_BrightnessSet(1.0f);
    }
    // One frame with `draw` run inside the program's overlay hook.
    void Frame(std::function<void()> draw = nullptr) {
        testapp::OnOverlay = std::move(draw);
        Render_Frame();
        testapp::OnOverlay = nullptr;
        ASSERT_TRUE(LibraryScreenRead(&width, &height, &pixels));
    }
    // 0xRRGGBB of the last frame.
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &pixels[((size_t)y * width + x) * 4];
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
    int Red(int x, int y) const { return (int)(Pixel(x, y) >> 16); }
    // Pixels of the rectangle [x0, x1) x [y0, y1) that are exactly `rgb`.
    int Count(int x0, int y0, int x1, int y1, uint32_t rgb) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Pixel(x, y) == rgb;
        return n;
    }
    // The bounding box of the pixels that are not `background` (false when there are none).
    bool Box(uint32_t background, int* x0, int* y0, int* x1, int* y1) const {
        *x0 = width, *y0 = height, *x1 = -1, *y1 = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Pixel(x, y) != background) {
                    if (x < *x0) *x0 = x;
                    if (y < *y0) *y0 = y;
                    if (x > *x1) *x1 = x;
                    if (y > *y1) *y1 = y;
                }
        return *x1 >= 0;
    }
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
