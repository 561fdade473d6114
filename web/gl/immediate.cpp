// glBegin .. glEnd: vertices gathered with the current colour and normal,
// drawn at glEnd under the state of that moment (or recorded in the list
// being compiled).
#include "web/gl/context.h"

#include <cstring>

namespace {

// The primitive modes run without a gap from GL_POINTS (0) to GL_POLYGON (9) and GLenum is
// unsigned, so one comparison covers the range.
bool drawable_mode(GLenum mode)
{
    return mode <= GL_POLYGON;
}

// n counts floats, not bytes, and the two ranges must not overlap.
void copy_into(float* to, const float* from, int n)
{
    std::memcpy(to, from, static_cast<size_t>(n) * sizeof(float));
}

}  // namespace

// Rewrites v in place where WebGL lacks the mode and returns the mode to draw it with. The vertex
// count may change, so callers read v.size() only afterwards.
GLenum gl_primitives(GLenum mode, std::vector<DeviceVertex>& v)
{
    switch (mode) {
    case GL_QUADS: {
        // Each quad a, b, c, d becomes the triangles a b c and a c d.
        std::vector<DeviceVertex> triangles;
        triangles.reserve(v.size() / 4 * 6);
        // Vertices left over after the last whole quad are dropped: 10 vertices give two quads, so
        // 12 triangle vertices. Writing i + 4 <= size also keeps the unsigned arithmetic from
        // wrapping when v holds fewer than four.
        for (size_t i = 0; i + 4 <= v.size(); i += 4) {
            for (size_t k : {0, 1, 2, 0, 2, 3})
                triangles.push_back(v[i + k]);
        }
        v.swap(triangles);
        return GL_TRIANGLES;
    }
    case GL_QUAD_STRIP:
        // The same vertices in the same order make the strip's triangles.
        if (v.size() % 2)
            v.pop_back();
        return GL_TRIANGLE_STRIP;
    // A fan from the first vertex fills a convex polygon, the only kind OpenGL promises to draw: 5
    // vertices make 3 triangles.
    case GL_POLYGON:
        return GL_TRIANGLE_FAN;
    default:
        return mode;
    }
}

// Both direct drawing at glEnd and replayed lists come through here. The state is read from the
// context now, so a list's geometry is drawn under the state current when it is called, not when
// it was compiled.
void gl_draw(GlContext* c, GLenum mode, const DeviceVertex* vertices, size_t count, int buffer, size_t first,
             bool inherits_color, bool inherits_normal)
{
    if (count == 0)
        return;
    // Waiting bitmaps were issued before this draw, so they must reach the device first to keep
    // the order of the calls.
    gl_flush_bitmaps(c);
    DeviceDraw d{};
    d.mode = static_cast<int32_t>(mode);
    d.first = static_cast<int32_t>(first);
    d.count = static_cast<int32_t>(count);
    d.buffer = buffer;
    d.vertices = vertices;
    // The viewport is kept in window pixels and the device wants its own: at scale 2 a width of
    // 300 becomes 600.
    gl_device_rect(c, c->viewport, d.viewport);
    d.line_width = c->line_width;
    d.depth_test = c->depth_test;
    d.blend = c->blend;
    d.blend_source = static_cast<int32_t>(c->blend_source);
    d.blend_destination = static_cast<int32_t>(c->blend_destination);
    d.shading = c->lighting ? DEVICE_LIT : DEVICE_COLOR;
    d.normalize = c->normalize;
    d.color_material = c->color_material;
    d.light0 = c->light0_enabled;
    // With these set the device uses the constant colour or normal copied below in place of the
    // one stored in each vertex.
    d.constant_color_given = inherits_color;
    d.constant_normal_given = inherits_normal;
    copy_into(d.constant_color, c->color, 4);
    copy_into(d.constant_normal, c->normal, 3);
    copy_into(d.modelview, c->modelview.back().m, 16);
    copy_into(d.projection, c->projection.back().m, 16);
    // Unlit draws leave the lighting fields at the zeros d was initialised with, and save
    // computing the normal matrix.
    if (c->lighting) {
        normal_matrix3(c->modelview.back(), d.normal_matrix);
        copy_into(d.light_position, c->light0.position, 4);
        copy_into(d.light_ambient, c->light0.ambient, 4);
        copy_into(d.light_diffuse, c->light0.diffuse, 4);
        copy_into(d.light_specular, c->light0.specular, 4);
        copy_into(d.scene_ambient, c->scene_ambient, 4);
        copy_into(d.material_ambient, c->material.ambient, 4);
        copy_into(d.material_diffuse, c->material.diffuse, 4);
        copy_into(d.material_specular, c->material.specular, 4);
        copy_into(d.material_emission, c->material.emission, 4);
        d.shininess = c->material.shininess;
    }
    device_draw(c->device, &d);
}

void glBegin(GLenum mode)
{
    GlContext* c = gl_outside_begin();
    if (!c)
        return;
    if (!drawable_mode(mode)) {
        gl_unsupported(c, "glBegin", mode);
        return;
    }
    c->in_begin = true;
    c->begin_mode = mode;
    c->begun.clear();
    // These record whether a colour, normal or texture coordinate is given before glEnd, which
    // then knows what to put in the list after the geometry.
    c->batch_color_given = c->batch_normal_given = c->batch_texcoord_given = false;
}

void glEnd(void)
{
    GlContext* c = gl_current;
    if (!c)
        return;
    if (!c->in_begin) {
        gl_error(c, GL_INVALID_OPERATION);
        return;
    }
    c->in_begin = false;
    // Converted before the branch, so direct draws and lists alike hold only modes WebGL takes.
    const GLenum mode = gl_primitives(c->begin_mode, c->begun);
    if (!c->compile) {
        gl_draw(c, mode, c->begun.data(), c->begun.size());
        return;
    }
    GlList& list = *c->compile;
    if (!c->begun.empty()) {
        // The entry is filled in completely before gl_record is called again, since appending
        // another entry may move this one.
        ListEntry& e = gl_record(c, ListOp::Geometry);
        e.a = mode;
        // Taken before the insert below, so it is the index of this batch's first vertex: with 6
        // vertices already in the list, a batch of 4 gets first 6 and count 4.
        e.first = static_cast<uint32_t>(list.vertices.size());
        e.count = static_cast<uint32_t>(c->begun.size());
        e.inherits_color = c->batch_inherits_color;
        e.inherits_normal = c->batch_inherits_normal;
        list.vertices.insert(list.vertices.end(), c->begun.begin(), c->begun.end());
    }
    // What the calls inside left current is current after the list too.
    if (c->batch_color_given)
        copy_into(gl_record(c, ListOp::Color).v, c->compile_color, 4);
    // Recorded after the geometry, so that vertices inheriting the caller's normal are drawn
    // before replay changes it.
    if (c->batch_normal_given)
        copy_into(gl_record(c, ListOp::Normal).v, c->compile_normal, 3);
    if (c->batch_texcoord_given)
        copy_into(gl_record(c, ListOp::TexCoord).v, c->compile_texcoord, 4);
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    GlContext* c = gl_current;
    if (!c)
        return;
    if (!c->in_begin) {
        // Outside glBegin a vertex does nothing.
        return;
    }
    DeviceVertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    // In a list the first vertex of a batch settles whether the batch inherits the caller's colour
    // and normal, because the flags hold for a whole draw. Later vertices must agree with it.
    if (c->compile) {
        if (c->begun.empty()) {
            c->batch_inherits_color = !c->compile_color_given;
            c->batch_inherits_normal = !c->compile_normal_given;
        } else if ((c->batch_inherits_color && c->compile_color_given) ||
                   (c->batch_inherits_normal && c->compile_normal_given)) {
            // Vertices that take the caller's colour and vertices with
            // their own in one glBegin of a list.
            gl_unsupported(c, "glVertex in a list, after a first colour or normal in its glBegin", 0);
            return;
        }
        // Where the batch inherits, these values are only placeholders: the draw replaces them
        // with the constant ones.
        copy_into(v.normal, c->compile_normal, 3);
        copy_into(v.color, c->compile_color, 4);
    } else {
        copy_into(v.normal, c->normal, 3);
        copy_into(v.color, c->color, 4);
    }
    c->begun.push_back(v);
}

void glVertex3fv(const GLfloat* v)
{
    glVertex3f(v[0], v[1], v[2]);
}

void glVertex3i(GLint x, GLint y, GLint z)
{
    glVertex3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

namespace {

// Every glColor variant ends here. While a list is compiled only the compile-time colour changes,
// and the context's current colour stays as it was.
void color(float r, float g, float b, float a)
{
    GlContext* c = gl_current;
    if (!c)
        return;
    const float rgba[4] = {r, g, b, a};
    if (!c->compile) {
        gl_exec_color(c, rgba);
        return;
    }
    copy_into(c->compile_color, rgba, 4);
    c->compile_color_given = true;
    // Inside glBegin the vertices carry their colours, so only the last one needs an entry, which
    // glEnd writes. Outside, the entry goes in at once to keep its place among the recorded calls.
    if (c->in_begin)
        c->batch_color_given = true;
    else
        copy_into(gl_record(c, ListOp::Color).v, rgba, 4);
}

}  // namespace

void glColor3f(GLfloat red, GLfloat green, GLfloat blue)
{
    color(red, green, blue, 1.0f);
}

void glColor3fv(const GLfloat* v)
{
    color(v[0], v[1], v[2], 1.0f);
}

void glColor3ub(GLubyte red, GLubyte green, GLubyte blue)
{
    // Maps 0..255 onto 0..1, so 255 gives exactly 1 and 51 gives 0.2.
    color(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    color(red, green, blue, alpha);
}

// Takes the same path as color(): executed directly, or kept for the list's coming vertices and
// recorded now or at glEnd.
void glNormal3fv(const GLfloat* v)
{
    GlContext* c = gl_current;
    if (!c)
        return;
    if (!c->compile) {
        gl_exec_normal(c, v);
        return;
    }
    copy_into(c->compile_normal, v, 3);
    c->compile_normal_given = true;
    if (c->in_begin)
        c->batch_normal_given = true;
    else
        copy_into(gl_record(c, ListOp::Normal).v, v, 3);
}

void glTexCoord2fv(const GLfloat* v)
{
    // Nothing is textured: a texture coordinate is only kept as current.
    GlContext* c = gl_current;
    if (!c)
        return;
    // The two coordinates not given take OpenGL's defaults, r = 0 and q = 1.
    const float t[4] = {v[0], v[1], 0, 1};
    if (!c->compile) {
        gl_exec_texcoord(c, t);
        return;
    }
    copy_into(c->compile_texcoord, t, 4);
    if (c->in_begin)
        c->batch_texcoord_given = true;
    else
        copy_into(gl_record(c, ListOp::TexCoord).v, t, 4);
}
