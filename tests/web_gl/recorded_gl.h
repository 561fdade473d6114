// The browser's GL layer run natively: a device that records what the
// layer hands it (in place of device_webgl.js), a fixture that gives each
// test a fresh context on it, and the reference matrices the tests compare
// with, formed in double precision from OpenGL's own formulas.
#pragma once

#include "web/gl/context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What reached the device, in order.
enum class DeviceCall { Clear, Draw, Upload, Release, AtlasPut, Flush };

struct RecordedClear {
    uint32_t mask;
    float color[4];
};

struct RecordedDraw {
    DeviceDraw draw;  // as handed over; its vertices pointer is not kept
    // The draw's vertices as the shader gets them: from the stream or the
    // buffer, with the constant colour or normal put in where one is given.
    std::vector<DeviceVertex> vertices;
};

struct RecordedAtlasPut {
    int x, y, width, height;
    std::vector<uint8_t> alpha;
};

struct Recording {
    std::vector<DeviceCall> calls;
    std::vector<RecordedClear> clears;
    std::vector<RecordedDraw> draws;
    std::vector<std::vector<DeviceVertex>> buffers;  // buffer n at n - 1
    std::vector<int> released;
    std::vector<RecordedAtlasPut> atlas_puts;
    int flushes = 0;
    bool refuse_uploads = false;  // device_upload then fails, as out of memory
};

extern Recording recording;

using Matrix = std::array<double, 16>;  // column after column, as GL keeps it

Matrix identity();
Matrix product(const Matrix& a, const Matrix& b);  // a * b
Matrix translation(double x, double y, double z);
Matrix scaling(double x, double y, double z);
// OpenGL's rotation: R = u u^T + cos a (I - u u^T) + sin a S, u the unit axis.
Matrix rotation(double degrees, double x, double y, double z);
Matrix from_floats(const float m[16]);
// The current matrix of mode, through glGetDoublev.
Matrix gl_matrix(GLenum pname);
// m * (x, y, z, w).
std::array<double, 4> transform(const Matrix& m, double x, double y, double z, double w);

// Every element of actual within tolerance of expected, naming the first that is not.
::testing::AssertionResult near_matrix(const Matrix& actual, const Matrix& expected, double tolerance = 1e-5);

// glBegin(mode), the corners (x, 0, 0), (x + 1, 0, 0) and (x, 1, 0), glEnd.
void draw_triangle(GLenum mode = GL_TRIANGLES, float x = 0);

// A vertex's colour and normal, for comparing.
std::array<float, 4> color_of(const DeviceVertex& v);
std::array<float, 3> normal_of(const DeviceVertex& v);
std::array<float, 3> position_of(const DeviceVertex& v);

// Each test starts with a fresh context of 200 x 100 pixels made current and
// an empty recording, and ends with no error left unread.
class GlTest : public ::testing::Test {
public:
    static constexpr int width = 200, height = 100;

protected:
    GlContext* context = nullptr;
    void SetUp() override;
    void TearDown() override;
    // The draws recorded so far, after the layer's waiting bitmaps.
    const std::vector<RecordedDraw>& draws();
};
