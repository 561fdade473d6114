// What the GL layer asks of the WebGL context under it. One WebGL context
// per GL context (a canvas each), one shader program that does what
// OpenGL 1.x does per vertex, and one call per draw. The browser's
// implementation is device_webgl.js; the unit tests put a recording one
// in its place.
#pragma once

#include <cstddef>
#include <cstdint>

// One vertex as the layer hands it on: its object position, its normal and
// its colour. A bitmap's vertices carry window positions already mapped to
// the canvas (x and y from -1 to 1, z the raster position's depth) and the
// glyph's place in the atlas in normal[0] and normal[1].
struct DeviceVertex {
    float position[3];
    float normal[3];
    float color[4];
};

// How a draw's vertices become pixels.
enum DeviceShading : int32_t {
    DEVICE_COLOR = 0,   // the vertex colours
    DEVICE_LIT = 1,     // lit as OpenGL 1.x lights a vertex
    DEVICE_BITMAP = 2,  // where the atlas is set, in the vertex colour
};

// One draw: what to draw and every value the shader and the WebGL state
// take. In the browser (wasm32) all fields are 32 bits wide, in this
// order: the browser's side reads them by position. Natively, where the
// unit tests record draws, the vertices' address is wider.
struct DeviceDraw {
    int32_t mode;     // GL_POINTS .. GL_TRIANGLE_FAN, as WebGL takes them
    int32_t first;    // first vertex
    int32_t count;    // vertices
    int32_t buffer;   // a device_upload buffer, or 0 for the vertices below
    const DeviceVertex* vertices;  // count records from first when buffer is 0
    int32_t viewport[4];
    int32_t depth_test;
    int32_t blend;
    int32_t blend_source;
    int32_t blend_destination;
    int32_t shading;  // DeviceShading
    int32_t normalize;
    int32_t color_material;
    int32_t light0;
    // Set where a list's vertices take the colour or normal current when
    // the list is called: then every vertex has constant_color or
    // constant_normal instead of its own.
    int32_t constant_color_given;
    int32_t constant_normal_given;
    float constant_color[4];
    float constant_normal[3];
    float modelview[16];
    float projection[16];
    float normal_matrix[9];
    float light_position[4];  // in eye coordinates
    float light_ambient[4];
    float light_diffuse[4];
    float light_specular[4];
    float scene_ambient[4];
    float material_ambient[4];
    float material_diffuse[4];
    float material_specular[4];
    float material_emission[4];
    float shininess;
    // Lines this many device pixels wide (GL_LINES, GL_LINE_STRIP,
    // GL_LINE_LOOP): a line about a window pixel wide on a screen of
    // several device pixels to each.
    int32_t line_width;
};

// device_webgl.js reads a draw by these word positions, where addresses
// are 32 bits wide.
static_assert(sizeof(void*) != 4 || offsetof(DeviceDraw, vertices) == 4 * 4);
static_assert(sizeof(void*) != 4 || offsetof(DeviceDraw, shading) == 13 * 4);
static_assert(sizeof(void*) != 4 || offsetof(DeviceDraw, constant_color) == 19 * 4);
static_assert(sizeof(void*) != 4 || offsetof(DeviceDraw, modelview) == 26 * 4);
static_assert(sizeof(void*) != 4 || offsetof(DeviceDraw, light_position) == 67 * 4);
static_assert(sizeof(void*) != 4 || offsetof(DeviceDraw, shininess) == 103 * 4);
static_assert(sizeof(void*) != 4 || offsetof(DeviceDraw, line_width) == 104 * 4);
static_assert(sizeof(DeviceVertex) == 40);

extern "C" {

// A WebGL context on the canvas whose element id is canvas_id; 0 when the
// browser gives none.
int device_open(const char* canvas_id);
// Clears the colour buffer (GL_COLOR_BUFFER_BIT) to color and the depth
// buffer (GL_DEPTH_BUFFER_BIT) to 1, whole.
void device_clear(int device, uint32_t mask, const float color[4]);
void device_draw(int device, const DeviceDraw* draw);
// A buffer holding count vertices for later draws; 0 when the browser gives
// none. (A browser that refuses a buffer its memory says so in its console,
// after the frame.)
int device_upload(int device, const DeviceVertex* vertices, size_t count);
void device_release(int device, int buffer);
// Writes a width x height block of alpha values (0 or 255, rows from the
// bottom up) into the device's bitmap atlas at (x, y).
void device_atlas_put(int device, int x, int y, int width, int height, const uint8_t* alpha);
// Hands every draw so far to the browser's GL for presenting.
void device_flush(int device);
}

// The atlas's size: glyphs and other bitmaps are kept there side by side.
constexpr int device_atlas_size = 1024;
