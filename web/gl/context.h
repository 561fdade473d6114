// The GL layer's state: one GlContext per WebGL context, and what the
// layer's files share about it. web/glut creates a context per window and
// makes it current with the window.
#pragma once

#include "web/gl/device.h"
#include "web/gl/matrix4.h"

#include <GL/gl.h>

#include <cstdint>
#include <map>
#include <vector>

struct GlLight {
    float ambient[4], diffuse[4], specular[4];
    float position[4];  // in eye coordinates, as glLightfv took it
};

struct GlMaterial {
    float ambient[4], diffuse[4], specular[4], emission[4];
    float shininess;
};

// One recorded call of a display list.
enum class ListOp : uint8_t {
    Enable, Disable, BlendFunc, ClearColor, Clear, Viewport,
    MatrixMode, LoadIdentity, PushMatrix, PopMatrix, MultMatrix,
    Light, Material, Color, Normal, TexCoord, Geometry, CallList,
};

struct ListEntry {
    ListOp op;
    GLenum a = 0, b = 0;
    float v[4] = {0, 0, 0, 0};
    // Geometry: mode, the list's vertices from first, count of them, and
    // whether they take the colour and normal current when the list is
    // called (none was given before them in the list). MultMatrix: the matrix at
    // matrices[first]. Clear and Viewport use v and a.
    uint32_t first = 0, count = 0;
    bool inherits_color = false, inherits_normal = false;
};

struct GlList {
    std::vector<ListEntry> entries;
    std::vector<DeviceVertex> vertices;  // until glEndList, then in buffer
    std::vector<Matrix4> matrices;
    int buffer = 0;
};

// Where a bitmap stands in the atlas, with the bytes it was put there from.
struct AtlasPlace {
    int x, y, width, height;
    std::vector<GLubyte> bytes;
};

struct GlContext {
    int device = 0;
    // The window in its own pixels (the program's: CSS pixels in the
    // page), and the canvas in device pixels: scale of these to each of
    // those. A bitmap's pixels cover the device pixels of the window pixels
    // they stand on (at a whole scale n, n x n blocks), and a line is
    // line_width device pixels wide (scale rounded, at least 1), so that
    // text and lines keep their size to the eye however fine the screen.
    int width = 0, height = 0;
    float scale = 1.0f;
    int line_width = 1;
    int device_width = 0, device_height = 0;
    GLenum error = GL_NO_ERROR;

    GLenum matrix_mode = GL_MODELVIEW;
    std::vector<Matrix4> modelview{identity_matrix4()};
    std::vector<Matrix4> projection{identity_matrix4()};

    float color[4] = {1, 1, 1, 1};
    float normal[3] = {0, 0, 1};
    float texcoord[4] = {0, 0, 0, 1};

    bool lighting = false, light0_enabled = false, normalize = false;
    bool depth_test = false, blend = false, color_material = false;
    GLenum blend_source = GL_ONE, blend_destination = GL_ZERO;
    float clear_color[4] = {0, 0, 0, 0};
    int viewport[4] = {0, 0, 0, 0};

    GlLight light0 = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 1, 0}};
    GlMaterial material = {{0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};
    float scene_ambient[4] = {0.2f, 0.2f, 0.2f, 1};

    // glBegin .. glEnd
    bool in_begin = false;
    GLenum begin_mode = 0;
    std::vector<DeviceVertex> begun;

    // The raster position in window coordinates (z from -1 to 1 as in
    // normalised device coordinates) and its colour.
    bool raster_valid = true;
    float raster[3] = {0, 0, 0};
    float raster_color[4] = {1, 1, 1, 1};

    // Bitmaps: their places in the atlas, the next free place, and the
    // bitmap vertices not yet drawn with the state they were given under.
    std::map<const GLubyte*, AtlasPlace> atlas;
    int atlas_x = 0, atlas_y = 0, atlas_row_height = 0;
    std::vector<DeviceVertex> bitmaps;
    bool bitmaps_depth_test = false, bitmaps_blend = false;
    GLenum bitmaps_blend_source = GL_ONE, bitmaps_blend_destination = GL_ZERO;

    // Display lists: the lists, and the one being compiled (0: none).
    std::map<GLuint, GlList> lists;
    GLuint compiling = 0;
    GlList* compile = nullptr;
    // While compiling: whether a colour, normal or texture coordinate was
    // given in the list yet, and the latest ones given.
    bool compile_color_given = false, compile_normal_given = false;
    float compile_color[4] = {1, 1, 1, 1}, compile_normal[3] = {0, 0, 1}, compile_texcoord[4] = {0, 0, 0, 1};
    bool batch_inherits_color = false, batch_inherits_normal = false;
    bool batch_color_given = false, batch_normal_given = false, batch_texcoord_given = false;
    int list_depth = 0;  // lists calling lists
};

// The current context; null before web/glut makes one current.
extern GlContext* gl_current;

// Records the error unless one is pending (glGetError reports the first).
void gl_error(GlContext* c, GLenum error);
// A call or value the layer does not handle: GL_INVALID_ENUM and a line on
// standard error, once per call; a debug build stops there.
void gl_unsupported(GlContext* c, const char* call, unsigned value);

Matrix4& gl_top_matrix(GlContext* c);
// The current context for a call that may not come between glBegin and
// glEnd; null (with GL_INVALID_OPERATION) where it does, and before any.
GlContext* gl_outside_begin();

// The calls as they take effect, whether made directly or from a list.
void gl_exec_enable(GlContext* c, GLenum cap, bool on);
void gl_exec_blend_func(GlContext* c, GLenum source, GLenum destination);
void gl_exec_clear_color(GlContext* c, const float color[4]);
void gl_exec_clear(GlContext* c, GLbitfield mask);
void gl_exec_viewport(GlContext* c, int x, int y, int width, int height);
void gl_exec_matrix_mode(GlContext* c, GLenum mode);
void gl_exec_load_identity(GlContext* c);
void gl_exec_push_matrix(GlContext* c);
void gl_exec_pop_matrix(GlContext* c);
void gl_exec_mult_matrix(GlContext* c, const Matrix4& m);
void gl_exec_light(GlContext* c, GLenum light, GLenum pname, const float* params);
void gl_exec_material(GlContext* c, GLenum face, GLenum pname, const float* params);
void gl_exec_color(GlContext* c, const float color[4]);
void gl_exec_normal(GlContext* c, const float normal[3]);
void gl_exec_texcoord(GlContext* c, const float texcoord[4]);
void gl_exec_call_list(GlContext* c, GLuint list);

// Draws vertices (or, with buffer, count vertices of that buffer from
// first) as a WebGL primitive under the current state.
// inherits_color and inherits_normal: the vertices take the current colour
// or normal instead of their own.
void gl_draw(GlContext* c, GLenum mode, const DeviceVertex* vertices, size_t count, int buffer = 0,
             size_t first = 0, bool inherits_color = false, bool inherits_normal = false);
// Turns a finished glBegin .. glEnd into WebGL primitives: quads and
// polygons become triangles. Returns the WebGL mode.
GLenum gl_primitives(GLenum mode, std::vector<DeviceVertex>& vertices);
// Draws the bitmaps waiting, before anything else is drawn.
void gl_flush_bitmaps(GlContext* c);
// Records an entry in the list being compiled.
ListEntry& gl_record(GlContext* c, ListOp op);

// For web/glut: a context on a canvas (null when the browser gives no
// WebGL), making it current, and the window's size in its own pixels with
// the device pixels there are to each (the canvas then has width x height
// times scale, rounded: gl_device_size).
GlContext* gl_create_context(const char* canvas_id);
void gl_make_current(GlContext* c);
void gl_set_drawable_size(GlContext* c, int width, int height, float scale = 1.0f);
int gl_device_size(int size, float scale);
// A rectangle of window pixels in device pixels.
void gl_device_rect(const GlContext* c, const int rect[4], int32_t device[4]);
