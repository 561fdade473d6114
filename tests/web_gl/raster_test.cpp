// Raster positions and bitmaps: the raster position in 2D and projected from
// 3D, invalid outside the view volume; a bitmap's quad at exact pixels by
// OpenGL's lower-left rule, its bits in the atlas, its colour, its advance,
// and the batch the bitmaps are drawn in.
#include "tests/web_gl/recorded_gl.h"

#include <GL/glu.h>

#include <cmath>
#include <vector>

namespace {

// Checks where glBitmap puts its quads and when they reach the device. The fixture sets a
// projection in which one unit is one canvas pixel, so a raster position reads directly as a
// pixel. A test issues GL calls, then looks at what the recording device stored: draws() first
// flushes the bitmaps still waiting in the batch, while recording.draws and recording.calls show
// only what the GL calls themselves have sent. pixel_at and quad_of turn recorded vertices back
// into canvas pixels. The recording is global, so loops over cases reset it for each one.
class WebGlRaster : public GlTest {
protected:
    void SetUp() override
    {
        // The base class makes the context current; the matrix calls below need one.
        GlTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        gluOrtho2D(0, width, 0, height);
        glMatrixMode(GL_MODELVIEW);
    }
};

// Two rows of 8 pixels, all set.
const GLubyte block[2] = {0xFF, 0xFF};

struct Pixel {
    double x, y;
    // Exact comparison of doubles works here because pixel_at rounds away the float noise first.
    bool operator==(const Pixel&) const = default;
};

// GoogleTest finds this operator by the argument's type and prints readable corners when an
// expectation fails.
std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

// The canvas pixel at vertex i of a bitmap draw (corners are at whole pixels).
Pixel pixel_at(const RecordedDraw& d, size_t i)
{
    // Positions run from -1 to 1 over the whole canvas, so x = -0.9 on a canvas 200 wide gives 0.1
    // / 2 * 200 = 10. Rounding to a thousandth hides float error but would still show a corner
    // that is off by a fraction of a pixel.
    const DeviceVertex& v = d.vertices.at(i);
    return {std::round((v.position[0] + 1) / 2 * GlTest::width * 1e3) / 1e3,
            std::round((v.position[1] + 1) / 2 * GlTest::height * 1e3) / 1e3};
}

// The lower left and upper right corners of the bitmap-th bitmap of a draw.
std::pair<Pixel, Pixel> quad_of(const RecordedDraw& d, size_t bitmap)
{
    // Each bitmap takes six vertices, a b c a c d, so its vertex 0 is the lower left corner and
    // its vertex 2 the upper right. Bitmap 1 is read from vertices 6 and 8.
    return {pixel_at(d, 6 * bitmap), pixel_at(d, 6 * bitmap + 2)};
}

TEST_F(WebGlRaster, ABitmapsLowerLeftPixelIsTheFloorOfRasterLessOrigin)
{
    struct Case {
        float raster_x, raster_y, xorig, yorig;
        Pixel lower_left;
    };
    // The corner is floor(raster - origin): 10 - 0.5 = 9.5 gives 9, and 1 - 3.5 = -2.5 gives -3,
    // where truncation would give -2. The last two cases bracket the tolerance: 0.00005 below an
    // edge snaps up to it, 0.0002 below does not.
    const Case cases[] = {
        {10, 20, 0, 0, {10, 20}},
        {10, 20, 2, -3, {8, 23}},
        {10, 20, 0.5f, 0.25f, {9, 19}},
        {1, 1, 3.5f, 1.5f, {-3, -1}},
        // A position a hair below a pixel's edge counts as on it ...
        {10.99995f, 20, 0, 0, {11, 20}},
        // ... but not one further below.
        {10.9998f, 20, 0, 0, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "raster " << c.raster_x << ", " << c.raster_y << ", origin " << c.xorig
                                          << ", " << c.yorig);
        // Only the recording is reset; the context and its matrices live on. No bitmap is left
        // over from the case before, because its draws() call flushed the batch.
        recording = Recording{};
        glRasterPos3f(c.raster_x, c.raster_y, 0);
        glBitmap(8, 2, c.xorig, c.yorig, 0, 0, block);
        ASSERT_EQ(draws().size(), 1u);
        const RecordedDraw& d = draws()[0];
        ASSERT_EQ(d.vertices.size(), 6u);
        EXPECT_EQ(quad_of(d, 0).first, c.lower_left);
        EXPECT_EQ(quad_of(d, 0).second, (Pixel{c.lower_left.x + 8, c.lower_left.y + 2}));
        // The quad's two triangles: a b c and a c d.
        EXPECT_EQ(pixel_at(d, 3), c.lower_left);
        EXPECT_EQ(pixel_at(d, 1), (Pixel{c.lower_left.x + 8, c.lower_left.y}));
        EXPECT_EQ(pixel_at(d, 5), (Pixel{c.lower_left.x, c.lower_left.y + 2}));
    }
}

TEST_F(WebGlRaster, BitmapsAdvanceByTheirMoveAndDrawInOneBatch)
{
    glRasterPos2i(10, 20);
    for (int i = 0; i < 3; ++i)
        glBitmap(8, 2, 0, 0, 2.5f, 1, block);
    // The move still counts although there is no image, and the null pointer goes with a size of
    // zero.
    glBitmap(0, 0, 0, 0, 10, 0, nullptr);  // a space: it only moves
    glBitmap(8, 2, 0, 0, 0, 0, block);
    ASSERT_EQ(draws().size(), 1u);
    const RecordedDraw& d = draws()[0];
    EXPECT_EQ(d.draw.shading, DEVICE_BITMAP);
    EXPECT_EQ(d.draw.mode, GL_TRIANGLES);
    ASSERT_EQ(d.vertices.size(), 24u);
    // The fractions of the position are kept and only the corner is floored: x runs 10, 12.5, 15,
    // 17.5 and, after the space, 27.5. Flooring at each step would put the third bitmap at 14. The
    // space adds no vertices, hence 24 for four bitmaps.
    const Pixel expected[] = {{10, 20}, {12, 21}, {15, 22}, {27, 23}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(quad_of(d, i).first, expected[i]) << "bitmap " << i;
}

TEST_F(WebGlRaster, TheRasterPositionIsMappedThroughTheViewport)
{
    glViewport(50, 10, 100, 50);
    glMatrixMode(GL_PROJECTION);
    // gluOrtho2D multiplies the current matrix, so the fixture's projection has to be cleared
    // first.
    glLoadIdentity();
    gluOrtho2D(0, 100, 0, 50);
    glMatrixMode(GL_MODELVIEW);
    glRasterPos2i(10, 20);
    glBitmap(8, 2, 0, 0, 0, 0, block);
    ASSERT_EQ(draws().size(), 1u);
    // 10 of 100 units across a viewport 100 wide from x = 50 gives 60; 20 of 50 units up a
    // viewport 50 high from y = 10 gives 30.
    EXPECT_EQ(quad_of(draws()[0], 0).first, (Pixel{60, 30}));
    // Bitmaps are placed on the whole canvas, whatever the viewport.
    const int32_t* viewport = draws()[0].draw.viewport;
    EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4), (std::vector<int32_t>{0, 0, width, height}));
}

TEST_F(WebGlRaster, ARasterPositionIn3DIsProjectedWithItsDepth)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 2, 0.5, 20);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0, 0, -5);
    glRotatef(-45, 0, 1, 0);
    // The expected place is worked out in doubles from the matrices GL reports, apart from the
    // raster code under test.
    const Matrix all = product(gl_matrix(GL_PROJECTION_MATRIX), gl_matrix(GL_MODELVIEW_MATRIX));
    const float points[][3] = {{0, 0, 0}, {0.3f, -0.4f, 1.2f}, {-1.5f, 1, -2}};
    for (const auto& p : points) {
        SCOPED_TRACE(::testing::Message() << p[0] << ", " << p[1] << ", " << p[2]);
        recording = Recording{};
        glRasterPos3f(p[0], p[1], p[2]);
        glBitmap(8, 2, 1, 1, 0, 0, block);
        const auto clip = transform(all, p[0], p[1], p[2], 1);
        const double x = (clip[0] / clip[3] + 1) / 2 * width, y = (clip[1] / clip[3] + 1) / 2 * height;
        ASSERT_EQ(draws().size(), 1u);
        // The 1 taken off is the bitmap's origin. The point (0, 0, 0) projects to the canvas
        // centre (100, 50), so its corner is (99, 49).
        EXPECT_EQ(quad_of(draws()[0], 0).first, (Pixel{std::floor(x - 1), std::floor(y - 1)}));
        for (const DeviceVertex& v : draws()[0].vertices)
            EXPECT_NEAR(v.position[2], clip[2] / clip[3], 1e-5) << "the bitmap's depth";
    }
}

TEST_F(WebGlRaster, APositionOutsideTheViewVolumeIsInvalidAndItsBitmapsDrawNothing)
{
    struct Case {
        float x, y, z;
        bool valid;
    };
    // The canvas is 200 by 100, and gluOrtho2D bounds z to -1 to 1. The position alone decides: a
    // bitmap at (200, 100) is still sent as a draw though its quad lies beyond the canvas corner.
    const Case cases[] = {
        {201, 50, 0, false}, {-1, 50, 0, false}, {100, 101, 0, false}, {100, -0.5f, 0, false},
        {100, 50, 1.5f, false}, {100, 50, -1.5f, false},
        // On the volume's faces the position is still inside.
        {200, 100, 1, true}, {0, 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << ", " << c.z);
        recording = Recording{};
        glRasterPos3f(c.x, c.y, c.z);
        glBitmap(8, 2, 0, 0, 0, 0, block);
        EXPECT_EQ(draws().size(), c.valid ? 1u : 0u);
    }
    // Behind the eye, under a perspective.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 2, 0.5, 20);
    glMatrixMode(GL_MODELVIEW);
    recording = Recording{};
    // The eye looks down -z, so z = 1 has a clip w of -1. Dividing x and y by it would still give
    // the centre of the view, so those two alone cannot reject the point.
    glRasterPos3f(0, 0, 1);
    glBitmap(8, 2, 0, 0, 0, 0, block);
    EXPECT_TRUE(draws().empty());
    glRasterPos3f(0, 0, -1);
    glBitmap(8, 2, 0, 0, 0, 0, block);
    EXPECT_EQ(draws().size(), 1u) << "a valid position again draws";
}

TEST_F(WebGlRaster, ABitmapsBitsGoIntoTheAtlasOnce)
{
    // 10 pixels wide, 3 rows from the bottom up, the leftmost pixel in the highest bit.
    const GLubyte bits[6] = {0x80, 0x40, 0xFF, 0xC0, 0x00, 0x00};
    // A row fills whole bytes, here two for ten pixels, and the low six bits of the second are
    // unused. 0x80, 0x40 sets columns 0 and 9.
    glRasterPos2i(5, 5);
    glBitmap(10, 3, 0, 0, 0, 0, bits);
    glBitmap(10, 3, 0, 0, 0, 0, bits);
    ASSERT_EQ(recording.atlas_puts.size(), 1u);
    // A copy, because later bitmaps grow atlas_puts and could leave a reference dangling.
    const RecordedAtlasPut put = recording.atlas_puts[0];
    EXPECT_EQ(put.width, 10);
    EXPECT_EQ(put.height, 3);
    // The atlas takes one byte per pixel, 255 for a set bit, with the bottom row first.
    std::vector<uint8_t> expected(30, 0);
    expected[0] = expected[9] = 255;
    for (int col = 0; col < 10; ++col)
        expected[10 + col] = 255;
    EXPECT_EQ(put.alpha, expected);

    ASSERT_EQ(draws().size(), 1u);
    for (size_t bitmap = 0; bitmap < 2; ++bitmap) {
        const DeviceVertex& lower_left = draws()[0].vertices[6 * bitmap];
        const DeviceVertex& upper_right = draws()[0].vertices[6 * bitmap + 2];
        // A bitmap vertex carries its atlas coordinates in the normal, as fractions of a side of
        // 1024.
        EXPECT_FLOAT_EQ(lower_left.normal[0], put.x / 1024.0f);
        EXPECT_FLOAT_EQ(lower_left.normal[1], put.y / 1024.0f);
        EXPECT_FLOAT_EQ(upper_right.normal[0], (put.x + 10) / 1024.0f);
        EXPECT_FLOAT_EQ(upper_right.normal[1], (put.y + 3) / 1024.0f);
    }

    // The same bytes changed are put in again; another bitmap goes beside.
    GLubyte changing[2] = {0xF0, 0x0F};
    glBitmap(8, 2, 0, 0, 0, 0, changing);
    // The pointer and size stay the same, so reuse must depend on the bytes themselves. With 0x0F
    // the leftmost pixel is clear, which the check on alpha[0] tells from the earlier 0xF0.
    changing[0] = 0x0F;
    glBitmap(8, 2, 0, 0, 0, 0, changing);
    ASSERT_EQ(recording.atlas_puts.size(), 3u);
    EXPECT_EQ(recording.atlas_puts[2].alpha[0], 0);
    EXPECT_GE(recording.atlas_puts[1].x, put.x + 10);
}

TEST_F(WebGlRaster, AFullAtlasDrawsItsBitmapsBeforeStartingAfresh)
{
    // 100 x 100 bitmaps: ten rows of ten fill the atlas.
    std::vector<std::vector<GLubyte>> bitmaps(101, std::vector<GLubyte>(13 * 100, 0xAA));
    glRasterPos2i(0, 0);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        // A different first byte makes each bitmap distinct; equal ones would share a place and
        // the atlas would not fill.
        bitmaps[i][0] = static_cast<GLubyte>(i);
        glBitmap(100, 100, 0, 0, 0, 0, bitmaps[i].data());
    }
    ASSERT_EQ(recording.atlas_puts.size(), 101u);
    EXPECT_EQ(recording.atlas_puts[99].x, 900);
    EXPECT_EQ(recording.atlas_puts[99].y, 900);
    EXPECT_EQ(recording.atlas_puts[100].x, 0);
    EXPECT_EQ(recording.atlas_puts[100].y, 0);
    // The hundred drawn from the old places came before the new place was written.
    ASSERT_GE(recording.calls.size(), 2u);
    // Read from the recording directly, since draws() would add a draw for the last bitmap and
    // change the order. Writing the new place first would alter the image of bitmaps still
    // waiting.
    EXPECT_EQ(recording.calls[recording.calls.size() - 2], DeviceCall::Draw);
    EXPECT_EQ(recording.calls.back(), DeviceCall::AtlasPut);
    EXPECT_EQ(recording.draws.at(0).vertices.size(), 600u);
}

TEST_F(WebGlRaster, ABitmapTakesTheColourOfItsRasterPosition)
{
    glColor3f(1, 0, 0);
    glRasterPos2i(10, 10);
    // The colour is taken when the raster position is set, so this green must not reach the
    // bitmaps.
    glColor3f(0, 1, 0);
    glBitmap(8, 2, 0, 0, 8, 0, block);
    glBitmap(8, 2, 0, 0, 8, 0, block);
    ASSERT_EQ(draws().size(), 1u);
    for (const DeviceVertex& v : draws()[0].vertices)
        EXPECT_EQ(color_of(v), (std::array<float, 4>{1, 0, 0, 1}));
}

TEST_F(WebGlRaster, BitmapsAreDrawnBeforeWhatComesAfterThemUnderTheirOwnState)
{
    glEnable(GL_DEPTH_TEST);
    glRasterPos2i(10, 10);
    glBitmap(8, 2, 0, 0, 8, 0, block);
    // The waiting bitmap must still be drawn with the depth test on, as it was when issued.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBitmap(8, 2, 0, 0, 8, 0, block);
    glBegin(GL_LINES);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 1, 0);
    glEnd();
    glBitmap(8, 2, 0, 0, 8, 0, block);
    glClear(GL_COLOR_BUFFER_BIT);
    glBitmap(8, 2, 0, 0, 8, 0, block);
    glFlush();
    glBitmap(8, 2, 0, 0, 8, 0, block);
    GlContext* other = gl_create_context("other");
    // Switching contexts has to send the last waiting bitmap.
    gl_make_current(other);
    // Restored before the other context is deleted, so that gl_current does not dangle and
    // TearDown works on the fixture's own context.
    gl_current = context;
    delete other;

    using C = DeviceCall;
    // No draws() here: the draws must have been forced by the calls above. The one AtlasPut serves
    // five bitmaps, and the fourth Draw is the bitmap issued before glClear.
    EXPECT_EQ(recording.calls, (std::vector<C>{C::AtlasPut, C::Draw, C::Draw, C::Draw, C::Draw, C::Clear, C::Draw,
                                               C::Flush, C::Draw}));
    const std::vector<RecordedDraw>& d = recording.draws;
    ASSERT_EQ(d.size(), 6u);
    EXPECT_TRUE(d[0].draw.depth_test && !d[0].draw.blend);
    EXPECT_TRUE(!d[1].draw.depth_test && d[1].draw.blend);
    EXPECT_EQ(d[1].draw.blend_source, GL_SRC_ALPHA);
    EXPECT_EQ(d[1].draw.blend_destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(d[2].draw.shading, DEVICE_COLOR);
    for (size_t i : {0, 1, 3, 4, 5})
        EXPECT_EQ(d[i].draw.shading, DEVICE_BITMAP) << "draw " << i;
}

TEST_F(WebGlRaster, MisplacedRasterCallsAreErrors)
{
    glBegin(GL_LINES);
    glRasterPos2i(1, 1);
    // Reading the error clears it, so the next check sees only its own.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    glBitmap(8, 2, 0, 0, 0, 0, block);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    glEnd();
    glBitmap(-1, 2, 0, 0, 0, 0, block);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    // draws() flushes first, so this also shows that no rejected bitmap was left waiting.
    EXPECT_TRUE(draws().empty());
}

}  // namespace
