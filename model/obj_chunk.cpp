// The two passes over one chunk of an OBJ file: counting, which sizes the
// arrays, and filling, which writes them.
#include "model/obj_chunk.h"

#include "model/face_grammar.h"
#include "model/file.h"
#include "model/reader.h"
#include "model/scan.h"
#include "model/slots.h"

#include <algorithm>
#include <cmath>

void ObjTry::disagree(const char* path, uint32_t line) const
{
    if (!exact)
        throw CountsDisagree{};
    mox_message(stderr, "moxFillPass(): unexpected statement in \"%s\" line %u.\n", path, line);
    throw MoxFailure{1};
}

namespace {

// The chunk's entry for the group a g statement names, added at its first.
uint32_t chunk_group(Chunk* chunk, const std::string& name)
{
    auto found = chunk->group_by_name.find(name);
    if (found != chunk->group_by_name.end())
        return found->second;
    const uint32_t entry = uint32_t(chunk->groups.size());
    chunk->groups.push_back(ChunkGroup{name});
    chunk->group_by_name.emplace(name, entry);
    return entry;
}

// --- Counting pass -------------------------------------------------------

// Counts the face after the keyword at p: a plain line by its runs when
// by_runs, else corner by corner.
const char* count_face(const char* p, const char* end, bool by_runs, uint32_t* group_count, Chunk* chunk)
{
    // The first two corners make no triangle, each further one makes one.
    int64_t corners = 0;
    const char* after = by_runs ? plain_face_corners(p, &corners) : nullptr;
    if (after) {
        corners = std::max<int64_t>(corners, 3);
        p = after;
    } else {
        p = read_face<false>(p, end, [&](auto, auto, const Corner&, const char*) { ++corners; });
    }
    chunk->triangles += uint64_t(corners - 2);
    *group_count += uint32_t(corners - 2);
    return p;
}

// The simple statement a line starts with: 'v', 'n' or 't' for "v ", "vn "
// and "vt ", 'f' for "f ", 0 for any other line.
inline char simple_statement(const char* line)
{
    if (line[0] == 'f')
        return line[1] == ' ' ? 'f' : 0;
    if (line[0] != 'v')
        return 0;
    if (line[1] == ' ')
        return 'v';
    return (line[1] == 'n' || line[1] == 't') && line[2] == ' ' ? line[1] : 0;
}

// Counts the lines from line, a line start, on, while they are simple
// statements: vertex, normal and texture coordinate lines not joined to the
// next one, whose line feeds are found 64 bytes at a time, and face lines
// that plain_face_corners takes. Gives the start of the first other line, or
// end: moxFirstPass reads that one statement by statement.
const char* count_simple_lines(const char* line, const char* end, Chunk* chunk, uint32_t* group_count)
{
    for (;;) {
        const char statement = line < end ? simple_statement(line) : 0;
        if (statement == 'f') {
            int64_t corners = 0;
            const char* after = plain_face_corners(line + 1, &corners);
            if (!after)
                return line;
            const uint32_t triangles = uint32_t(std::max<int64_t>(corners, 3) - 2);
            chunk->triangles += triangles;
            *group_count += triangles;
            line = after;
            continue;
        }
        if (!statement)
            return line;
        // A run of vertex lines, until a line of another statement.
        for (const char* block = line;; block += 64) {
            uint64_t feeds = face_bits(block).line_feed;
            for (; feeds; feeds &= feeds - 1) {
                const char* line_feed = block + __builtin_ctzll(feeds);
                if (line_feed[-1] == '\\' || (line_feed[-1] == '\r' && line_feed[-2] == '\\'))
                    return line;
                ++(statement == 'v' ? chunk->vertices : statement == 'n' ? chunk->normals : chunk->texcoords);
                line = line_feed + 1;
                if (line >= end || simple_statement(line) != statement)
                    break;
            }
            if (feeds)
                break;
            if (block + 64 >= end)
                return line;
        }
    }
}

}  // namespace

void moxFirstPass(const ObjText& text, Chunk* chunk)
{
    const bool by_runs = !text.attempt->exact;
    const std::string prefix = moxPathPrefix(text.path);
    std::string name;
    chunk->groups.assign(1, ChunkGroup{});
    uint32_t group = 0;
    mox_populate_pages(chunk->begin, size_t(chunk->end - chunk->begin));
    const char* p = chunk->begin;
    for (;;) {
        if (by_runs)
            p = count_simple_lines(p, chunk->end, chunk, &chunk->groups[group].count);
        p = mox_skip_space(p);
        if (p >= chunk->end)
            break;
        const char* word_end = mox_token_end(p, text.end);
        switch (*p) {
        case 'v':
            if (word_end - p == 1) {
                ++chunk->vertices;
            } else if (p[1] == 'n') {
                ++chunk->normals;
            } else if (p[1] == 't') {
                ++chunk->texcoords;
            } else {
                mox_message(stdout, "moxFirstPass(): Unknown token \"%s\".\n", std::string(p, word_end).c_str());
                throw MoxFailure{1};
            }
            p = mox_skip_line(word_end, text.end);
            break;
        case 'f':
            p = count_face(word_end, text.end, by_runs, &chunk->groups[group].count, chunk);
            break;
        case 'g':
            p = mox_rest_of_line(word_end, text.end, &name);
            group = chunk_group(chunk, name);
            break;
        case 'm':
            p = mox_rest_of_line_name(word_end, text.end, &chunk->library);
            chunk->materials = mox_read_library(prefix + chunk->library, text.open_library);
            chunk->has_library = true;
            break;
        case 'u':
            // Only the chunk's last material matters here: the next chunk starts with it.
            p = mox_rest_of_line_name(word_end, text.end, &chunk->counted_end.material);
            chunk->counted_end.has_material = true;
            break;
        default:
            p = mox_skip_line(word_end, text.end);
            break;
        }
    }
    chunk->counted_end.group = group;
}

namespace {


// --- Filling pass --------------------------------------------------------

struct FillState {
    const ObjText* text = nullptr;
    MoxModel* model = nullptr;
    Chunk* chunk = nullptr;
    uint32_t group = 0;  // entry of chunk->groups
    uint32_t material = 0;
    FaceSyntax face_shape = FaceSyntax::vertex;  // of the last plain face line
    // Next free slot, and one past the chunk's last, of each array.
    uint32_t next_vertex = 1, end_vertex = 1;
    uint32_t next_normal = 1, end_normal = 1;
    uint32_t next_texcoord = 1, end_texcoord = 1;
    uint32_t next_triangle = 0, end_triangle = 0;
    // The counting pass skips the rest of a vertex line after its keyword;
    // the filling pass reads on after the numbers. A statement met before
    // counted_to, the end of the last vertex line read, was not counted: the
    // first such (hidden) is what makes the counts disagree, if they do.
    const char* counted_to = nullptr;
    const char* hidden = nullptr;
    const MaterialIndex* material_by_name = nullptr;  // names it lacks still go to moxFindMaterial
    std::string name;
};

// The filling pass met something the counting pass did not count: said at
// the statement that made the counts disagree, when one was hidden.
[[noreturn]] void unexpected_statement(FillState* state, const char* at)
{
    const ObjText& text = *state->text;
    text.attempt->disagree(text.path, mox_line_at(text.begin, state->hidden ? state->hidden : at));
}

[[noreturn]] void index_out_of_range(FillState* state, const char* kind, const char* at)
{
    mox_message(stderr, "moxFillPass(): %s index out of range in \"%s\" line %u.\n", kind, state->text->path,
               mox_line_at(state->text->begin, at));
    throw MoxFailure{1};
}

// Where one face's triangles go and what its indices are checked against,
// held apart from the fill state so that its stores of indices cannot be
// taken to change it.
struct FaceTarget {
    int64_t vertices_read, texcoords_read, normals_read;  // what relative indices count back from
    PlainLimits limits;
    MoxTriangle* triangles;  // the next free triangle, and how many the chunk has left
    uint32_t triangles_left;
    uint32_t* list;          // the next place in the group's list, and how many the group has left
    uint32_t list_left;
    uint32_t next_index;     // the next triangle's index
};

// Makes a relative (negative) index absolute and checks it addresses an element.
inline __attribute__((always_inline)) void check_index(FillState* state, int64_t* index, int64_t read_so_far,
                                                      int64_t count, const char* kind, const char* at)
{
    int64_t i = *index;
    if (i < 0)
        i += read_so_far + 1;
    if (i < 1 || i > count)
        index_out_of_range(state, kind, at);
    *index = i;
}

template <FaceSyntax S>
inline __attribute__((always_inline)) void check_corner(FillState* state, const FaceTarget& target,
                                                       Corner* corner, const char* at)
{
    check_index(state, &corner->v, target.vertices_read, target.limits.vertex_count, "vertex", at);
    if constexpr (gives_texcoord(S))
        check_index(state, &corner->t, target.texcoords_read, target.limits.texcoord_count, "texture coordinate",
                    at);
    if constexpr (gives_normal(S))
        check_index(state, &corner->n, target.normals_read, target.limits.normal_count, "normal", at);
}

// Stores triangle (a, b, c): every index, those the syntax does not give 0.
template <FaceSyntax S, class C>
inline __attribute__((always_inline)) void put_triangle(MoxTriangle* triangle, const C& a, const C& b, const C& c)
{
    const C* at[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        // Field by field where it goes: a whole triangle put together first
        // is copied with a slow string instruction.
        triangle->vertex_index[k] = uint32_t(at[k]->v);
        triangle->normal_index[k] = gives_normal(S) ? uint32_t(at[k]->n) : 0;
        triangle->texcoord_index[k] = gives_texcoord(S) ? uint32_t(at[k]->t) : 0;
    }
    triangle->facet_index = 0;
}

template <FaceSyntax S>
inline __attribute__((always_inline)) void store_triangle(FillState* state, FaceTarget* target, const Corner& a,
                                                         const Corner& b, const Corner& c, const char* at)
{
    if (target->triangles_left == 0 || target->list_left == 0)
        unexpected_statement(state, at);
    put_triangle<S>(target->triangles++, a, b, c);
    --target->triangles_left;
    *target->list++ = target->next_index++;
    --target->list_left;
}

// Fills a plain face line whose corners all have shape S: its fan of
// triangles around the first corner, stored as its corners are read. The
// start of the next line, or nullptr (nothing is taken: the general grammar
// reads the line, and says what is wrong where).
template <FaceSyntax S>
const char* fill_plain_corners(FaceTarget* target, const char* p)
{
    const uint32_t room = std::min(target->triangles_left, target->list_left);
    PlainCorner first, last;
    uint32_t corners = 0;
    p = plain_corners<S>(target->limits, p, &corners, [&](uint32_t k, const PlainCorner& corner) {
        if (k >= 2) {
            if (k - 2 >= room)
                return false;
            put_triangle<S>(target->triangles + (k - 2), first, last, corner);
            target->list[k - 2] = target->next_index + k - 2;
        } else if (k == 0) {
            first = corner;
        }
        last = corner;
        return true;
    });
    if (!p)
        return nullptr;
    const uint32_t triangles = corners - 2;
    target->triangles += triangles;
    target->triangles_left -= triangles;
    target->list += triangles;
    target->list_left -= triangles;
    target->next_index += triangles;
    return p;
}

const char* fill_plain_corners(FaceSyntax shape, FaceTarget* target, const char* p)
{
    switch (shape) {
    case FaceSyntax::vertex:
        return fill_plain_corners<FaceSyntax::vertex>(target, p);
    case FaceSyntax::vertex_texcoord:
        return fill_plain_corners<FaceSyntax::vertex_texcoord>(target, p);
    case FaceSyntax::vertex_texcoord_normal:
        return fill_plain_corners<FaceSyntax::vertex_texcoord_normal>(target, p);
    case FaceSyntax::vertex_normal:
        break;
    }
    return fill_plain_corners<FaceSyntax::vertex_normal>(target, p);
}

// A plain face line after its keyword, at p. *shape, the shape of the face
// line before, is tried first: a line whose first corner has another shape
// fails in it at once, and is then tried in its own, which *shape becomes.
const char* fill_plain_face(FaceTarget* target, const char* p, FaceSyntax* shape)
{
    if (*p != ' ')
        return nullptr;
    if (const char* after = fill_plain_corners(*shape, target, p))
        return after;
    const FaceSyntax own = first_corner_shape(p);
    if (own == *shape)
        return nullptr;
    *shape = own;
    return fill_plain_corners(own, target, p);
}

// Stores the face after the keyword at p, and the plain face lines that
// directly follow it, each corner's indices checked as it is read.
const char* fill_face(FillState* state, const char* p)
{
    MoxModel* model = state->model;
    ChunkGroup& group = state->chunk->groups[state->group];
    FaceTarget target{state->next_vertex - 1,
                      state->next_texcoord - 1,
                      state->next_normal - 1,
                      PlainLimits{model->vertex_count, model->texcoord_count, model->normal_count},
                      model->triangles.data() + state->next_triangle,
                      state->end_triangle - state->next_triangle,
                      group.list + group.start + group.filled,
                      group.count - group.filled,
                      state->next_triangle};
    Corner first, last;
    if (const char* after = fill_plain_face(&target, p, &state->face_shape)) {
        do
            p = after;
        while (p < state->chunk->end && *p == 'f' && (after = fill_plain_face(&target, p + 1, &state->face_shape)));
    } else {
        // A plain line the first try counted by its runs must give as many
        // triangles as it was counted for, or the counts do not hold.
        int64_t runs = 0;
        const bool by_runs = !state->text->attempt->exact && plain_face_corners(p, &runs);
        const uint32_t before = target.next_index;
        p = read_face<true>(p, state->text->end, [&](auto tag, auto place, const Corner& scanned, const char* at)
                                                     __attribute__((always_inline)) {
            constexpr FaceSyntax syntax = decltype(tag)::value;
            Corner corner = scanned;
            check_corner<syntax>(state, target, &corner, at);
            if constexpr (decltype(place)::value >= 2)
                store_triangle<syntax>(state, &target, first, last, corner, at);
            if constexpr (decltype(place)::value == 0)
                first = corner;
            last = corner;
        });
        if (by_runs && target.next_index - before != uint32_t(std::max<int64_t>(runs, 3) - 2))
            unexpected_statement(state, p);
    }
    group.filled += target.next_index - state->next_triangle;
    state->next_triangle = target.next_index;
    return p;
}

// Scans up to width floats into the next free slot; the slot moves on
// regardless, and components that do not scan are zero.
const char* fill_slot(FillState* state, const char* p, MoxArray<float>* array, uint32_t* next, uint32_t end,
                      int width)
{
    if (*next >= end)
        unexpected_statement(state, p);
    float* slot = array->data() + size_t(*next) * size_t(width);
    int i = 0;
    while (i < width && mox_scan_float(&p, state->text->end, &slot[i]))
        ++i;
    for (; i < width; ++i)
        slot[i] = 0.0f;
    ++*next;
    return p;
}

const char* fill_one_vertex(FillState* state, const char* keyword, const char* p)
{
    MoxModel* model = state->model;
    if (p - keyword == 1) {
        const uint32_t slot = state->next_vertex;
        p = fill_slot(state, p, &model->vertices, &state->next_vertex, state->end_vertex, 3);
        const float* v = model->vertices.data() + 3 * size_t(slot);
        for (int i = 0; i < 3 && !state->chunk->unfitted; ++i)
            if (!(std::fabs(v[i]) <= mox_largest_fitted_coordinate))
                state->chunk->unfitted = keyword;
        return p;
    }
    if (keyword[1] == 'n')
        return fill_slot(state, p, &model->normals, &state->next_normal, state->end_normal, 3);
    if (keyword[1] == 't')
        return fill_slot(state, p, &model->texcoords, &state->next_texcoord, state->end_texcoord, 2);
    unexpected_statement(state, p);
}

// A v, vn or vt statement, and those that directly follow it on the next
// lines (LF), without a turn of the loop over statements for each.
const char* fill_vertex(FillState* state, const char* keyword, const char* p)
{
    for (;;) {
        p = fill_one_vertex(state, keyword, p);
        if (p[0] != '\n' || p + 1 >= state->chunk->end || p[1] != 'v') {
            // Something after the numbers on their line: up to the line's
            // end it is what the counting pass skipped.
            if (p[0] != '\n' && !(p[0] == '\r' && p[1] == '\n'))
                state->counted_to = mox_skip_line(p, state->text->end);
            return p;
        }
        const char* word_end = p[2] == ' ' ? p + 2 : (p[2] == 'n' || p[2] == 't') && p[3] == ' ' ? p + 3 : nullptr;
        if (!word_end)
            return p;
        keyword = p + 1;
        p = word_end;
    }
}

void set_group_material(FillState* state)
{
    ChunkGroup& group = state->chunk->groups[state->group];
    group.material = state->material;
    group.material_set = true;
}

const char* fill_group(FillState* state, const char* p)
{
    const char* after = mox_rest_of_line(p, state->text->end, &state->name);
    auto found = state->chunk->group_by_name.find(state->name);
    if (found == state->chunk->group_by_name.end())
        unexpected_statement(state, p);
    state->group = found->second;
    set_group_material(state);
    return after;
}

const char* fill_material(FillState* state, const char* p)
{
    ChunkEnd& end = state->chunk->filled_end;
    p = mox_rest_of_line_name(p, state->text->end, &end.material);
    end.has_material = true;
    auto found = state->material_by_name->find(end.material);
    state->material = found != state->material_by_name->end() ? found->second
                                                              : moxFindMaterial(state->model, end.material.c_str());
    set_group_material(state);
    return p;
}

// The fill state for chunk, from the slots and state merging the counts gave it.
FillState fill_state(const ObjText& text, MoxModel* model, Chunk* chunk, const MaterialIndex* material_by_name)
{
    FillState state;
    state.text = &text;
    state.model = model;
    state.chunk = chunk;
    state.material_by_name = material_by_name;
    state.material = chunk->material;
    state.next_vertex = chunk->first_vertex;
    state.end_vertex = uint32_t(chunk->first_vertex + chunk->vertices);
    state.next_normal = chunk->first_normal;
    state.end_normal = uint32_t(chunk->first_normal + chunk->normals);
    state.next_texcoord = chunk->first_texcoord;
    state.end_texcoord = uint32_t(chunk->first_texcoord + chunk->texcoords);
    state.next_triangle = chunk->first_triangle;
    state.end_triangle = uint32_t(chunk->first_triangle + chunk->triangles);
    return state;
}

// Whether the filling pass gave the chunk exactly what the counting pass
// counted, to its end.
bool filled_as_counted(const FillState& state)
{
    bool as_counted = state.next_vertex == state.end_vertex && state.next_normal == state.end_normal &&
                      state.next_texcoord == state.end_texcoord && state.next_triangle == state.end_triangle;
    for (const ChunkGroup& group : state.chunk->groups)
        as_counted = as_counted && group.filled == group.count;
    return as_counted;
}

}  // namespace

void moxFillPass(const ObjText& text, MoxModel* model, Chunk* chunk, bool last_chunk,
                 const MaterialIndex* material_by_name)
{
    FillState state = fill_state(text, model, chunk, material_by_name);
    chunk->filled_end = ChunkEnd{};
    chunk->unfitted = nullptr;
    for (ChunkGroup& group : chunk->groups) {
        group.filled = 0;
        group.material_set = false;
    }
    const char* p = chunk->begin;
    for (;;) {
        p = mox_skip_space(p);
        if (p >= chunk->end)
            break;
        if (p < state.counted_to && !state.hidden && (*p == 'v' || *p == 'f' || *p == 'g'))
            state.hidden = p;
        const char* word_end = mox_token_end(p, text.end);
        switch (*p) {
        case 'v':
            p = fill_vertex(&state, p, word_end);
            break;
        case 'f':
            p = fill_face(&state, word_end);
            break;
        case 'g':
            p = fill_group(&state, word_end);
            break;
        case 'u':
            p = fill_material(&state, word_end);
            break;
        default:
            p = mox_skip_line(word_end, text.end);
            break;
        }
    }
    if (!filled_as_counted(state))
        unexpected_statement(&state, p);
    // The next chunk starts from the group and material the counting pass saw last.
    chunk->filled_end.group = state.group;
    if (!last_chunk && !(chunk->filled_end == chunk->counted_end))
        unexpected_statement(&state, p);
}
