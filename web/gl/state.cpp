// The GL layer's state calls: capabilities, clearing, the viewport,
// matrices, lights and materials, queries and errors. Each call made while
// a list is compiled is recorded instead (GL_COMPILE).
#include "web/gl/context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

// Keeps the per-context GL state that drawing later reads, and either changes it at once or
// records the change in a display list. Most public gl* calls take the context from
// gl_outside_begin, then branch on c->compile: if it is set they append a ListOp entry through
// gl_record, otherwise they run the matching gl_exec_ function. Argument checks sit in the
// gl_exec_ functions, so a call being recorded is stored unchecked. Failures go to the context's
// single error slot, which glGetError reads and empties. The queries, glGetError and glFlush are
// not recorded and act at once even while a list is being compiled.
GlContext* gl_current = nullptr;

// The first error stays until glGetError takes it, so a later one is dropped: GL_INVALID_VALUE
// followed by GL_STACK_OVERFLOW still reports GL_INVALID_VALUE.
void gl_error(GlContext* c, GLenum error)
{
    if (c->error == GL_NO_ERROR)
        c->error = error;
}

// Reports an argument this layer does not handle. Without NDEBUG it ends the program, so callers'
// return statements after it matter only in builds that define NDEBUG.
void gl_unsupported(GlContext* c, const char* call, unsigned value)
{
    gl_error(c, GL_INVALID_ENUM);
    // Keyed by the call's name alone and shared by all contexts: a second unsupported value given
    // to the same call sets the error but prints nothing.
    static std::set<std::string> said;
    if (said.insert(call).second)
        std::fprintf(stderr, "%s: 0x%04X is not supported by the browser's GL layer\n", call, value);
#ifndef NDEBUG
    std::abort();
#endif
}

// The reference points into a std::vector, so it must not be held across a push or pop. Any mode
// but GL_PROJECTION means modelview; gl_exec_matrix_mode lets only those two in.
Matrix4& gl_top_matrix(GlContext* c)
{
    return c->matrix_mode == GL_PROJECTION ? c->projection.back() : c->modelview.back();
}

// Returns null both with no current context and between glBegin and glEnd, so one test in the
// caller covers both; only the second case sets an error. The test comes before any look at
// c->compile, so a call is refused there rather than recorded.
GlContext* gl_outside_begin()
{
    GlContext* c = gl_current;
    if (c && c->in_begin) {
        gl_error(c, GL_INVALID_OPERATION);
        return nullptr;
    }
    return c;
}

namespace {

void copy4(float* to, const float* from)
{
    std::memcpy(to, from, 4 * sizeof(float));
}

// Colour material: ambient and diffuse follow the current colour.
void apply_color_material(GlContext* c)
{
    // Called after each change to the flag, the current colour or the material, so that ambient
    // and diffuse cannot drift from the colour while the flag is on. Turning the flag off leaves
    // the last copied values in place.
    if (!c->color_material)
        return;
    copy4(c->material.ambient, c->color);
    copy4(c->material.diffuse, c->color);
}

}  // namespace

void gl_exec_enable(GlContext* c, GLenum cap, bool on)
{
    switch (cap) {
    case GL_LIGHTING: c->lighting = on; break;
    case GL_LIGHT0: c->light0_enabled = on; break;
    case GL_NORMALIZE: c->normalize = on; break;
    case GL_DEPTH_TEST: c->depth_test = on; break;
    case GL_BLEND: c->blend = on; break;
    case GL_COLOR_MATERIAL:
        // The flag has to be set first, because apply_color_material tests it: enabling then takes
        // over the current colour at once, without waiting for the next colour call.
        c->color_material = on;
        apply_color_material(c);
        break;
    default:
        gl_unsupported(c, on ? "glEnable" : "glDisable", cap);
        break;
    }
}

void glEnable(GLenum cap)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile)
            gl_record(c, ListOp::Enable).a = cap;
        else
            gl_exec_enable(c, cap, true);
    }
}

void glDisable(GLenum cap)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile)
            gl_record(c, ListOp::Disable).a = cap;
        else
            gl_exec_enable(c, cap, false);
    }
}

void gl_exec_blend_func(GlContext* c, GLenum source, GLenum destination)
{
    // Both factors are checked before either is stored, so a bad destination cannot leave a new
    // source paired with the old destination.
    for (GLenum factor : {source, destination}) {
        if (factor != GL_ZERO && factor != GL_ONE && factor != GL_SRC_ALPHA && factor != GL_ONE_MINUS_SRC_ALPHA) {
            gl_unsupported(c, "glBlendFunc", factor);
            return;
        }
    }
    c->blend_source = source;
    c->blend_destination = destination;
}

void glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile) {
            ListEntry& e = gl_record(c, ListOp::BlendFunc);
            e.a = sfactor;
            e.b = dfactor;
        } else {
            gl_exec_blend_func(c, sfactor, dfactor);
        }
    }
}

void gl_exec_clear_color(GlContext* c, const float color[4])
{
    // Each component is clamped to 0..1 here, at execution, while a list keeps the values as
    // given: -0.5 becomes 0, 1.5 becomes 1 and 0.25 stays.
    for (int i = 0; i < 4; ++i)
        c->clear_color[i] = color[i] < 0 ? 0 : (color[i] > 1 ? 1 : color[i]);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    if (GlContext* c = gl_outside_begin()) {
        const float color[4] = {red, green, blue, alpha};
        if (c->compile)
            copy4(gl_record(c, ListOp::ClearColor).v, color);
        else
            gl_exec_clear_color(c, color);
    }
}

void gl_exec_clear(GlContext* c, GLbitfield mask)
{
    // Any bit besides colour and depth rejects the whole call, so nothing is cleared, not even the
    // buffers that are supported.
    if (mask & ~static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)) {
        gl_unsupported(c, "glClear", mask);
        return;
    }
    // Bitmaps drawn before this call have to reach the device first; flushed afterwards, they
    // would appear on top of the cleared buffer.
    gl_flush_bitmaps(c);
    device_clear(c->device, mask, c->clear_color);
}

void glClear(GLbitfield mask)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile)
            gl_record(c, ListOp::Clear).a = mask;
        else
            gl_exec_clear(c, mask);
    }
}

void gl_exec_viewport(GlContext* c, int x, int y, int width, int height)
{
    // Only a negative size is an error; zero is accepted, and x and y may be negative. On error
    // the old viewport stays whole.
    if (width < 0 || height < 0) {
        gl_error(c, GL_INVALID_VALUE);
        return;
    }
    c->viewport[0] = x;
    c->viewport[1] = y;
    c->viewport[2] = width;
    c->viewport[3] = height;
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile) {
            ListEntry& e = gl_record(c, ListOp::Viewport);
            // A list entry carries its numbers in the float array v, so the integers are
            // converted; a float holds whole numbers exactly up to 16777216.
            e.v[0] = static_cast<float>(x);
            e.v[1] = static_cast<float>(y);
            e.v[2] = static_cast<float>(width);
            e.v[3] = static_cast<float>(height);
        } else {
            gl_exec_viewport(c, x, y, width, height);
        }
    }
}

GLenum glGetError(void)
{
    // Reads gl_current directly instead of going through gl_outside_begin, so asking for the error
    // between glBegin and glEnd does not itself raise one.
    GlContext* c = gl_current;
    if (!c)
        return GL_NO_ERROR;
    const GLenum error = c->error;
    c->error = GL_NO_ERROR;
    return error;
}

void glGetDoublev(GLenum pname, GLdouble* params)
{
    GlContext* c = gl_outside_begin();
    if (!c)
        return;
    // Stays null for a name that is not handled, and params is then left unwritten.
    const Matrix4* m = nullptr;
    if (pname == GL_MODELVIEW_MATRIX)
        m = &c->modelview.back();
    else if (pname == GL_PROJECTION_MATRIX)
        m = &c->projection.back();
    if (!m) {
        gl_unsupported(c, "glGetDoublev", pname);
        return;
    }
    for (int i = 0; i < 16; ++i)
        params[i] = m->m[i];
}

void glGetIntegerv(GLenum pname, GLint* params)
{
    GlContext* c = gl_outside_begin();
    if (!c)
        return;
    switch (pname) {
    // The list being compiled can be asked for because queries run at once instead of being
    // recorded.
    case GL_LIST_INDEX: params[0] = static_cast<GLint>(c->compiling); break;
    case GL_MATRIX_MODE: params[0] = static_cast<GLint>(c->matrix_mode); break;
    case GL_VIEWPORT:
        for (int i = 0; i < 4; ++i)
            params[i] = c->viewport[i];
        break;
    default: gl_unsupported(c, "glGetIntegerv", pname); break;
    }
}

void glFlush(void)
{
    if (GlContext* c = gl_outside_begin()) {
        gl_flush_bitmaps(c);
        device_flush(c->device);
    }
}

// Matrices

void gl_exec_matrix_mode(GlContext* c, GLenum mode)
{
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION) {
        gl_unsupported(c, "glMatrixMode", mode);
        return;
    }
    c->matrix_mode = mode;
}

void glMatrixMode(GLenum mode)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile)
            gl_record(c, ListOp::MatrixMode).a = mode;
        else
            gl_exec_matrix_mode(c, mode);
    }
}

void gl_exec_load_identity(GlContext* c)
{
    gl_top_matrix(c) = identity_matrix4();
}

void glLoadIdentity(void)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile)
            gl_record(c, ListOp::LoadIdentity);
        else
            gl_exec_load_identity(c);
    }
}

// Both stacks hold 32 matrices, as Mesa's do.
constexpr size_t matrix_stack_depth = 32;

// Duplicates the top, so the matrix calls that follow change the copy and the matching pop brings
// the old one back. From a stack of one matrix, 31 pushes succeed and the next sets
// GL_STACK_OVERFLOW, leaving the stack unchanged.
void gl_exec_push_matrix(GlContext* c)
{
    std::vector<Matrix4>& stack = c->matrix_mode == GL_PROJECTION ? c->projection : c->modelview;
    if (stack.size() >= matrix_stack_depth) {
        gl_error(c, GL_STACK_OVERFLOW);
        return;
    }
    stack.push_back(stack.back());
}

void glPushMatrix(void)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile)
            gl_record(c, ListOp::PushMatrix);
        else
            gl_exec_push_matrix(c);
    }
}

void gl_exec_pop_matrix(GlContext* c)
{
    std::vector<Matrix4>& stack = c->matrix_mode == GL_PROJECTION ? c->projection : c->modelview;
    // The last matrix is never removed, since gl_top_matrix and the queries call back() without
    // checking for an empty stack.
    if (stack.size() <= 1) {
        gl_error(c, GL_STACK_UNDERFLOW);
        return;
    }
    stack.pop_back();
}

void glPopMatrix(void)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile)
            gl_record(c, ListOp::PopMatrix);
        else
            gl_exec_pop_matrix(c);
    }
}

// The current matrix is the left factor, so the transformation given last reaches a vertex first:
// after a translate and then a rotate, vertices are rotated and then moved.
void gl_exec_mult_matrix(GlContext* c, const Matrix4& m)
{
    Matrix4& top = gl_top_matrix(c);
    top = multiply_matrix4(top, m);
}

namespace {

// Shared by the multiply, translate, rotate and scale calls, so a list holds the finished matrix
// and not the arguments it was built from.
void mult_matrix(const Matrix4& m)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile) {
            ListEntry& e = gl_record(c, ListOp::MultMatrix);
            // Sixteen floats are kept in the list's own matrices array and the entry holds just
            // the index. It must be taken before the push: with two matrices stored, the new one
            // gets index 2.
            e.first = static_cast<uint32_t>(c->compile->matrices.size());
            c->compile->matrices.push_back(m);
        } else {
            gl_exec_mult_matrix(c, m);
        }
    }
}

}  // namespace

void glMultMatrixf(const GLfloat* m)
{
    Matrix4 f;
    std::memcpy(f.m, m, sizeof f.m);
    mult_matrix(f);
}

void glMultMatrixd(const GLdouble* m)
{
    Matrix4 f;
    // Matrices are kept in single precision, so the doubles are rounded before the multiplication.
    // The element order is unchanged, column after column as GL passes it.
    for (int i = 0; i < 16; ++i)
        f.m[i] = static_cast<float>(m[i]);
    mult_matrix(f);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    mult_matrix(translation_matrix4(x, y, z));
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    mult_matrix(translation_matrix4(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    mult_matrix(rotation_matrix4(angle, x, y, z));
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    mult_matrix(scaling_matrix4(x, y, z));
}

// Lights and materials

void gl_exec_light(GlContext* c, GLenum light, GLenum pname, const float* params)
{
    // Only the first light exists in this layer. A position recorded in a list is stored as given
    // and transformed when the entry is executed, by the modelview matrix in force then.
    if (light != GL_LIGHT0) {
        gl_unsupported(c, "glLightfv", light);
        return;
    }
    switch (pname) {
    case GL_AMBIENT: copy4(c->light0.ambient, params); break;
    case GL_DIFFUSE: copy4(c->light0.diffuse, params); break;
    case GL_SPECULAR: copy4(c->light0.specular, params); break;
    case GL_POSITION:
        // Kept in eye coordinates: the modelview matrix of this moment applies.
        transform_point4(c->modelview.back(), params, c->light0.position);
        break;
    default: gl_unsupported(c, "glLightfv", pname); break;
    }
}

void glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    if (GlContext* c = gl_outside_begin()) {
        if (c->compile) {
            ListEntry& e = gl_record(c, ListOp::Light);
            e.a = light;
            e.b = pname;
            // Four floats are read whatever pname is, so params must point to at least four.
            copy4(e.v, params);
        } else {
            gl_exec_light(c, light, pname, params);
        }
    }
}

void gl_exec_material(GlContext* c, GLenum face, GLenum pname, const float* params)
{
    // Lighting is one-sided: the front material lights both sides, so a
    // material given for the back alone would change nothing drawn.
    if (face != GL_FRONT_AND_BACK && face != GL_FRONT) {
        gl_unsupported(c, "glMaterial", face);
        return;
    }
    switch (pname) {
    case GL_AMBIENT: copy4(c->material.ambient, params); break;
    case GL_DIFFUSE: copy4(c->material.diffuse, params); break;
    case GL_SPECULAR: copy4(c->material.specular, params); break;
    case GL_EMISSION: copy4(c->material.emission, params); break;
    case GL_AMBIENT_AND_DIFFUSE:
        copy4(c->material.ambient, params);
        copy4(c->material.diffuse, params);
        break;
    case GL_SHININESS:
        // The exponent must lie in 0..128, both ends included; anything outside leaves the old one
        // in place.
        if (params[0] < 0 || params[0] > 128) {
            gl_error(c, GL_INVALID_VALUE);
            return;
        }
        c->material.shininess = params[0];
        break;
    default: gl_unsupported(c, "glMaterial", pname); return;
    }
    // Colour material keeps ambient and diffuse at the current colour.
    apply_color_material(c);
}

namespace {

// Materials may be given between glBegin and glEnd.
void material(GLenum face, GLenum pname, const float* params, int count)
{
    // Takes the context directly because gl_outside_begin would answer a call inside glBegin with
    // GL_INVALID_OPERATION; here that case is reported as unsupported, with its own message for a
    // list.
    GlContext* c = gl_current;
    if (!c)
        return;
    if (c->compile) {
        if (c->in_begin) {
            gl_unsupported(c, "glMaterial in a list's glBegin", pname);
            return;
        }
        ListEntry& e = gl_record(c, ListOp::Material);
        e.a = face;
        e.b = pname;
        // Copies only as many floats as the caller is known to supply. For shininess that is one,
        // and only v[0] is set here.
        std::memcpy(e.v, params, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    if (c->in_begin) {
        // The vertices so far keep the material they were given under.
        gl_unsupported(c, "glMaterial in glBegin", pname);
        return;
    }
    gl_exec_material(c, face, pname, params);
}

}  // namespace

void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    // Shininess is a single number, so the caller may point to just one float; reading four would
    // run past it.
    material(face, pname, params, pname == GL_SHININESS ? 1 : 4);
}

void glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    // A single value can only describe shininess. The other names need four floats, and passing
    // &param on for them would read beyond the parameter.
    if (pname != GL_SHININESS) {
        if (gl_current)
            gl_unsupported(gl_current, "glMaterialf", pname);
        return;
    }
    material(face, pname, &param, 1);
}

// With colour material on, this also overwrites the material's ambient and diffuse, so values set
// earlier by glMaterialfv are lost.
void gl_exec_color(GlContext* c, const float color[4])
{
    copy4(c->color, color);
    apply_color_material(c);
}

void gl_exec_normal(GlContext* c, const float normal[3])
{
    std::memcpy(c->normal, normal, sizeof c->normal);
}

void gl_exec_texcoord(GlContext* c, const float texcoord[4])
{
    copy4(c->texcoord, texcoord);
}
