// Display lists: the calls between glNewList and glEndList recorded, their
// vertices kept in one WebGL buffer per list, and replayed by glCallList
// through the same code the direct calls take.
#include "web/gl/context.h"

#include <cstring>

ListEntry& gl_record(GlContext* c, ListOp op)
{
    c->compile->entries.push_back(ListEntry{op});
    return c->compile->entries.back();
}

namespace {

void release_list(GlContext* c, GlList& list)
{
    if (list.buffer)
        device_release(c->device, list.buffer);
    list.buffer = 0;
}

// Lists calling lists stop at this depth, as Mesa's do.
constexpr int list_nesting_limit = 64;

void replay(GlContext* c, const GlList& list, const ListEntry& e)
{
    switch (e.op) {
    case ListOp::Enable: gl_exec_enable(c, e.a, true); break;
    case ListOp::Disable: gl_exec_enable(c, e.a, false); break;
    case ListOp::BlendFunc: gl_exec_blend_func(c, e.a, e.b); break;
    case ListOp::ClearColor: gl_exec_clear_color(c, e.v); break;
    case ListOp::Clear: gl_exec_clear(c, e.a); break;
    case ListOp::Viewport:
        gl_exec_viewport(c, static_cast<int>(e.v[0]), static_cast<int>(e.v[1]), static_cast<int>(e.v[2]),
                         static_cast<int>(e.v[3]));
        break;
    case ListOp::MatrixMode: gl_exec_matrix_mode(c, e.a); break;
    case ListOp::LoadIdentity: gl_exec_load_identity(c); break;
    case ListOp::PushMatrix: gl_exec_push_matrix(c); break;
    case ListOp::PopMatrix: gl_exec_pop_matrix(c); break;
    case ListOp::MultMatrix: gl_exec_mult_matrix(c, list.matrices[e.first]); break;
    case ListOp::Light: gl_exec_light(c, e.a, e.b, e.v); break;
    case ListOp::Material: gl_exec_material(c, e.a, e.b, e.v); break;
    case ListOp::Color: gl_exec_color(c, e.v); break;
    case ListOp::Normal: gl_exec_normal(c, e.v); break;
    case ListOp::TexCoord: gl_exec_texcoord(c, e.v); break;
    case ListOp::Geometry:
        gl_draw(c, e.a, nullptr, e.count, list.buffer, e.first, e.inherits_color, e.inherits_normal);
        break;
    case ListOp::CallList: gl_exec_call_list(c, e.a); break;
    }
}

}  // namespace

GLuint glGenLists(GLsizei range)
{
    GlContext* c = gl_current;
    if (!c)
        return 0;
    if (c->in_begin || range < 0) {
        gl_error(c, c->in_begin ? GL_INVALID_OPERATION : GL_INVALID_VALUE);
        return 0;
    }
    if (range == 0)
        return 0;
    // The first run of range names after the highest in use; names are
    // not given again while the context lives, so a run always exists.
    GLuint first = c->lists.empty() ? 1 : c->lists.rbegin()->first + 1;
    for (GLsizei i = 0; i < range; ++i)
        c->lists[first + static_cast<GLuint>(i)];
    return first;
}

void glNewList(GLuint list, GLenum mode)
{
    GlContext* c = gl_current;
    if (!c)
        return;
    if (c->in_begin || c->compile) {
        gl_error(c, GL_INVALID_OPERATION);
        return;
    }
    if (list == 0) {
        gl_error(c, GL_INVALID_VALUE);
        return;
    }
    if (mode != GL_COMPILE) {
        gl_unsupported(c, "glNewList", mode);
        return;
    }
    c->compiling = list;
    c->compile = new GlList;
    c->compile_color_given = c->compile_normal_given = false;
}

void glEndList(void)
{
    GlContext* c = gl_current;
    if (!c)
        return;
    if (c->in_begin || !c->compile) {
        gl_error(c, GL_INVALID_OPERATION);
        return;
    }
    GlList* compiled = c->compile;
    c->compile = nullptr;
    if (!compiled->vertices.empty()) {
        compiled->buffer = device_upload(c->device, compiled->vertices.data(), compiled->vertices.size());
        if (!compiled->buffer) {
            // The list is left as it was, and the caller hears why.
            gl_error(c, GL_OUT_OF_MEMORY);
            delete compiled;
            c->compiling = 0;
            return;
        }
        std::vector<DeviceVertex>().swap(compiled->vertices);
    }
    GlList& slot = c->lists[c->compiling];
    release_list(c, slot);
    slot = std::move(*compiled);
    delete compiled;
    c->compiling = 0;
}

void gl_exec_call_list(GlContext* c, GLuint name)
{
    const auto found = c->lists.find(name);
    if (found == c->lists.end() || c->list_depth >= list_nesting_limit)
        return;
    ++c->list_depth;
    const GlList& list = found->second;
    for (const ListEntry& e : list.entries)
        replay(c, list, e);
    --c->list_depth;
}

void glCallList(GLuint list)
{
    GlContext* c = gl_current;
    if (!c)
        return;
    if (c->in_begin) {
        gl_unsupported(c, "glCallList in glBegin", list);
        return;
    }
    if (c->compile) {
        gl_record(c, ListOp::CallList).a = list;
        // The called list may give a colour or normal of its own: the
        // vertices after it take whatever is current once it has run.
        c->compile_color_given = c->compile_normal_given = false;
        return;
    }
    gl_exec_call_list(c, list);
}

void glDeleteLists(GLuint list, GLsizei range)
{
    GlContext* c = gl_current;
    if (!c)
        return;
    if (range < 0) {
        gl_error(c, GL_INVALID_VALUE);
        return;
    }
    for (GLsizei i = 0; i < range; ++i) {
        const auto found = c->lists.find(list + static_cast<GLuint>(i));
        if (found == c->lists.end())
            continue;
        release_list(c, found->second);
        // The highest name stays reserved, so that glGenLists never hands
        // out a name twice.
        found->second = GlList{};
    }
}
