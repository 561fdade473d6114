// Raster positions and bitmaps. A bitmap is kept in the device's atlas the
// first time it is drawn (a font's glyphs are the same bytes every time)
// and drawn as a quad whose pixels are the atlas's set bits, at the depth
// of the raster position, in the raster colour. Bitmaps in a row are drawn
// in one batch, before anything else is drawn.
#include "web/gl/context.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void raster_position(float x, float y, float z)
{
    GlContext* c = gl_outside_begin();
    if (!c)
        return;
    if (c->compile) {
        gl_unsupported(c, "glRasterPos in a list", 0);
        return;
    }
    if (c->lighting) {
        // A lit raster position takes a lit colour; the program never asks
        // for one. Bitmaps draw nothing until a position is set unlit,
        // rather than at the position before.
        c->raster_valid = false;
        gl_unsupported(c, "glRasterPos with GL_LIGHTING", GL_LIGHTING);
        return;
    }
    const float object[4] = {x, y, z, 1.0f};
    float eye[4], clip[4];
    transform_point4(c->modelview.back(), object, eye);
    transform_point4(c->projection.back(), eye, clip);
    // Outside the view volume the raster position is invalid: bitmaps then
    // draw nothing and do not move it.
    const float w = clip[3];
    if (clip[0] > w || clip[0] < -w || clip[1] > w || clip[1] < -w || clip[2] > w || clip[2] < -w) {
        c->raster_valid = false;
        return;
    }
    const float d = w == 0.0f ? 1.0f : 1.0f / w;
    const float half_width = c->viewport[2] * 0.5f, half_height = c->viewport[3] * 0.5f;
    c->raster[0] = clip[0] * d * half_width + (c->viewport[0] + half_width);
    c->raster[1] = clip[1] * d * half_height + (c->viewport[1] + half_height);
    c->raster[2] = clip[2] * d;
    c->raster_valid = true;
    for (int i = 0; i < 4; ++i)
        c->raster_color[i] = c->color[i];
}

// Where bitmap stands in the atlas, put there now if it is new (or its
// bytes have changed since); false when it cannot fit at all.
bool atlas_place(GlContext* c, int width, int height, const GLubyte* bitmap, int* x, int* y)
{
    const size_t bytes_per_row = static_cast<size_t>(width + 7) / 8;
    const size_t size = bytes_per_row * static_cast<size_t>(height);
    const auto found = c->atlas.find(bitmap);
    if (found != c->atlas.end() && found->second.width == width && found->second.height == height &&
        std::equal(bitmap, bitmap + size, found->second.bytes.begin())) {
        *x = found->second.x;
        *y = found->second.y;
        return true;
    }
    if (width > device_atlas_size || height > device_atlas_size)
        return false;
    if (c->atlas_x + width > device_atlas_size) {
        c->atlas_x = 0;
        c->atlas_y += c->atlas_row_height;
        c->atlas_row_height = 0;
    }
    if (c->atlas_y + height > device_atlas_size) {
        // Full: the bitmaps waiting are drawn, and the atlas starts afresh.
        gl_flush_bitmaps(c);
        c->atlas.clear();
        c->atlas_x = c->atlas_y = c->atlas_row_height = 0;
    }
    std::vector<uint8_t> alpha(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const GLubyte byte = bitmap[row * bytes_per_row + col / 8];
            alpha[static_cast<size_t>(row) * width + col] = (byte >> (7 - col % 8)) & 1 ? 255 : 0;
        }
    device_atlas_put(c->device, c->atlas_x, c->atlas_y, width, height, alpha.data());
    *x = c->atlas_x;
    *y = c->atlas_y;
    c->atlas[bitmap] = AtlasPlace{c->atlas_x, c->atlas_y, width, height, std::vector<GLubyte>(bitmap, bitmap + size)};
    c->atlas_x += width;
    if (height > c->atlas_row_height)
        c->atlas_row_height = height;
    return true;
}

// A corner at device pixel (x, y) of the canvas.
void push_corner(GlContext* c, float x, float y, float u, float v)
{
    DeviceVertex corner;
    corner.position[0] = 2.0f * x / static_cast<float>(c->device_width) - 1.0f;
    corner.position[1] = 2.0f * y / static_cast<float>(c->device_height) - 1.0f;
    corner.position[2] = c->raster[2];
    corner.normal[0] = u / device_atlas_size;
    corner.normal[1] = v / device_atlas_size;
    corner.normal[2] = 0.0f;
    for (int i = 0; i < 4; ++i)
        corner.color[i] = c->raster_color[i];
    c->bitmaps.push_back(corner);
}

}  // namespace

void glRasterPos2i(GLint x, GLint y)
{
    raster_position(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

void glRasterPos3f(GLfloat x, GLfloat y, GLfloat z)
{
    raster_position(x, y, z);
}

void glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
              const GLubyte* bitmap)
{
    GlContext* c = gl_outside_begin();
    if (!c)
        return;
    if (c->compile) {
        gl_unsupported(c, "glBitmap in a list", 0);
        return;
    }
    if (width < 0 || height < 0) {
        gl_error(c, GL_INVALID_VALUE);
        return;
    }
    if (!c->raster_valid)
        return;
    if (width > 0 && height > 0 && bitmap && c->width > 0 && c->height > 0) {
        // The lower left pixel: the raster position less the origin, cut
        // to whole pixels (with the small allowance OpenGL implementations
        // give a position that came out a hair below a pixel's edge).
        const float epsilon = 0.0001f;
        const int x = static_cast<int>(std::floor(c->raster[0] + epsilon - xorig));
        const int y = static_cast<int>(std::floor(c->raster[1] + epsilon - yorig));
        if (!c->bitmaps.empty() &&
            (c->bitmaps_depth_test != c->depth_test || c->bitmaps_blend != c->blend ||
             c->bitmaps_blend_source != c->blend_source || c->bitmaps_blend_destination != c->blend_destination))
            gl_flush_bitmaps(c);
        c->bitmaps_depth_test = c->depth_test;
        c->bitmaps_blend = c->blend;
        c->bitmaps_blend_source = c->blend_source;
        c->bitmaps_blend_destination = c->blend_destination;
        int atlas_x, atlas_y;
        if (atlas_place(c, width, height, bitmap, &atlas_x, &atlas_y)) {
            // In device pixels: the bitmap covers those of the window pixels
            // it stands on, so that bitmaps side by side stay side by side.
            const float x0 = static_cast<float>(gl_device_size(x, c->scale));
            const float y0 = static_cast<float>(gl_device_size(y, c->scale));
            const float x1 = static_cast<float>(gl_device_size(x + width, c->scale));
            const float y1 = static_cast<float>(gl_device_size(y + height, c->scale));
            const float u0 = static_cast<float>(atlas_x), v0 = static_cast<float>(atlas_y);
            const float u1 = u0 + static_cast<float>(width), v1 = v0 + static_cast<float>(height);
            push_corner(c, x0, y0, u0, v0);
            push_corner(c, x1, y0, u1, v0);
            push_corner(c, x1, y1, u1, v1);
            push_corner(c, x0, y0, u0, v0);
            push_corner(c, x1, y1, u1, v1);
            push_corner(c, x0, y1, u0, v1);
        } else {
            gl_error(c, GL_OUT_OF_MEMORY);
        }
    }
    c->raster[0] += xmove;
    c->raster[1] += ymove;
}

void gl_flush_bitmaps(GlContext* c)
{
    if (c->bitmaps.empty())
        return;
    DeviceDraw d{};
    d.mode = GL_TRIANGLES;
    d.count = static_cast<int32_t>(c->bitmaps.size());
    d.vertices = c->bitmaps.data();
    // Bitmaps are placed in device pixels: the whole canvas is their viewport.
    d.viewport[2] = c->device_width;
    d.viewport[3] = c->device_height;
    d.depth_test = c->bitmaps_depth_test;
    d.blend = c->bitmaps_blend;
    d.blend_source = static_cast<int32_t>(c->bitmaps_blend_source);
    d.blend_destination = static_cast<int32_t>(c->bitmaps_blend_destination);
    d.shading = DEVICE_BITMAP;
    device_draw(c->device, &d);
    c->bitmaps.clear();
}

GlContext* gl_create_context(const char* canvas_id)
{
    const int device = device_open(canvas_id);
    if (!device)
        return nullptr;
    GlContext* c = new GlContext;
    c->device = device;
    return c;
}

void gl_make_current(GlContext* c)
{
    if (gl_current && gl_current != c)
        gl_flush_bitmaps(gl_current);
    gl_current = c;
}

int gl_device_size(int size, float scale)
{
    return static_cast<int>(std::lround(static_cast<double>(size) * scale));
}

void gl_device_rect(const GlContext* c, const int rect[4], int32_t device[4])
{
    for (int i = 0; i < 4; ++i)
        device[i] = gl_device_size(rect[i], c->scale);
}

void gl_set_drawable_size(GlContext* c, int width, int height, float scale)
{
    c->scale = scale > 0 ? scale : 1.0f;
    c->line_width = std::max(1, static_cast<int>(std::lround(c->scale)));
    c->device_width = gl_device_size(width, c->scale);
    c->device_height = gl_device_size(height, c->scale);
    // A context's viewport starts as the whole of the first canvas size it
    // draws at, as a window's does when its context is first made current.
    if (c->width == 0 && c->height == 0) {
        c->viewport[2] = width;
        c->viewport[3] = height;
    }
    c->width = width;
    c->height = height;
}
