// A window on a screen of several device pixels to each of its own: the
// viewport in device pixels, a bitmap on the device pixels of the window
// pixels it stands on (n x n blocks at a whole scale n), bitmaps side by
// side staying so, and lines as wide as the scale, rounded.
#include "tests/web_gl/recorded_gl.h"

#include <GL/glu.h>

#include <cmath>

namespace {

class WebGlScreenScale : public GlTest {
protected:
    // The window (200 x 100 of its own pixels) on a screen of `scale`
    // device pixels to each, with a projection of one unit a window pixel.
    void on_screen(float scale)
    {
        gl_set_drawable_size(context, width, height, scale);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, width, 0, height);
        glMatrixMode(GL_MODELVIEW);
    }
};

// Two rows of 8 pixels, all set.
const GLubyte block[2] = {0xFF, 0xFF};

// The device pixel at vertex i of a bitmap draw on a canvas device_width x device_height.
std::array<double, 2> device_pixel(const RecordedDraw& d, size_t i, int device_width, int device_height)
{
    const DeviceVertex& v = d.vertices.at(i);
    return {std::round((v.position[0] + 1) / 2 * device_width * 1e3) / 1e3,
            std::round((v.position[1] + 1) / 2 * device_height * 1e3) / 1e3};
}

TEST_F(WebGlScreenScale, TheCanvasAndTheViewportAreInDevicePixels)
{
    struct Case {
        float scale;
        int device_width, device_height, line_width;
    };
    const Case cases[] = {{1, 200, 100, 1}, {2, 400, 200, 2}, {1.5f, 300, 150, 2}, {1.25f, 250, 125, 1},
                          {3, 600, 300, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        recording = Recording{};
        on_screen(c.scale);
        EXPECT_EQ(context->device_width, c.device_width);
        EXPECT_EQ(context->device_height, c.device_height);
        EXPECT_EQ(context->line_width, c.line_width);
        glViewport(10, 20, 50, 40);
        draw_triangle();
        ASSERT_EQ(draws().size(), 1u);
        const int32_t* v = draws()[0].draw.viewport;
        EXPECT_EQ(v[0], std::lround(10 * c.scale));
        EXPECT_EQ(v[1], std::lround(20 * c.scale));
        EXPECT_EQ(v[2], std::lround(50 * c.scale));
        EXPECT_EQ(v[3], std::lround(40 * c.scale));
        EXPECT_EQ(draws()[0].draw.line_width, c.line_width);
    }
}

// At 2, a bitmap is the 1 x bitmap at twice the place and twice the size,
// and the next stands right beside it; at 1.5 it covers the device pixels
// of its window pixels (a row of 8 is 12 wide), the next beside it still.
TEST_F(WebGlScreenScale, ABitmapCoversItsWindowPixelsAndBitmapsStaySideBySide)
{
    struct Case {
        float scale;
        int device_width, device_height;
        std::array<double, 2> first_lower_left, first_upper_right, second_lower_left;
    };
    const Case cases[] = {
        {1, 200, 100, {10, 20}, {18, 22}, {18, 20}},
        {2, 400, 200, {20, 40}, {36, 44}, {36, 40}},
        {1.5f, 300, 150, {15, 30}, {27, 33}, {27, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        recording = Recording{};
        on_screen(c.scale);
        glRasterPos2i(10, 20);
        glBitmap(8, 2, 0, 0, 8, 0, block);
        glBitmap(8, 2, 0, 0, 8, 0, block);
        ASSERT_EQ(draws().size(), 1u);
        const RecordedDraw& d = draws()[0];
        // Bitmaps are placed on the whole canvas.
        EXPECT_EQ(d.draw.viewport[2], c.device_width);
        EXPECT_EQ(d.draw.viewport[3], c.device_height);
        EXPECT_EQ(device_pixel(d, 0, c.device_width, c.device_height), c.first_lower_left);
        EXPECT_EQ(device_pixel(d, 2, c.device_width, c.device_height), c.first_upper_right);
        EXPECT_EQ(device_pixel(d, 6, c.device_width, c.device_height), c.second_lower_left);
    }
}

}  // namespace
