// OBJ reader: a counting pass sizes every array once, a filling pass fills
// them; each pass works chunk by chunk, side by side for a large file.
#include "model/reader.h"
#include "model/large_arrays.h"
#include "model/parallel.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <unistd.h>

namespace {

// The four face syntaxes, named by the values a corner gives.
enum class FaceSyntax { vertex, vertex_texcoord, vertex_texcoord_normal, vertex_normal };

// One corner's scratch values as scanned: vertex, texture coordinate, normal.
struct Corner {
    int64_t v = 0;
    int64_t t = 0;
    int64_t n = 0;
};

bool gives_texcoord(FaceSyntax syntax)
{
    return syntax == FaceSyntax::vertex_texcoord || syntax == FaceSyntax::vertex_texcoord_normal;
}

bool gives_normal(FaceSyntax syntax)
{
    return syntax == FaceSyntax::vertex_normal || syntax == FaceSyntax::vertex_texcoord_normal;
}

// Scans a corner from a token with the syntax's pattern; the number of values assigned.
int scan_corner_text(std::string_view token, FaceSyntax syntax, Corner* corner)
{
    const char* p = token.data();
    const char* e = p + token.size();
    int64_t x = 0;
    const char* q = moxParseInt(p, e, &x);
    if (q == p)
        return 0;
    corner->v = x;
    p = q;
    if (syntax == FaceSyntax::vertex)
        return 1;
    if (syntax == FaceSyntax::vertex_normal) {
        if (e - p < 2 || p[0] != '/' || p[1] != '/')
            return 1;
        q = moxParseInt(p + 2, e, &x);
        if (q == p + 2)
            return 1;
        corner->n = x;
        return 2;
    }
    if (p == e || *p != '/')
        return 1;
    q = moxParseInt(p + 1, e, &x);
    if (q == p + 1)
        return 1;
    corner->t = x;
    p = q;
    if (syntax == FaceSyntax::vertex_texcoord)
        return 2;
    if (p == e || *p != '/')
        return 2;
    q = moxParseInt(p + 1, e, &x);
    if (q == p + 1)
        return 2;
    corner->n = x;
    return 3;
}

// An integer as moxParseInt reads it; the counting pass only needs where it ends.
template <bool keep>
const char* integer_at(const char* p, const char* end, int64_t* value)
{
    if constexpr (keep) {
        return moxParseInt(p, end, value);
    } else {
        const char* s = p;
        if (s < end && (*s == '+' || *s == '-'))
            ++s;
        if (s == end || unsigned(*s - '0') >= 10)
            return p;
        while (end - s >= 8) {
            const int n = moxLeadingDigits(s);
            s += n;
            if (n < 8)
                return s;
        }
        while (s < end && unsigned(*s - '0') < 10)
            ++s;
        return s;
    }
}

// The corner scan done in place in the buffer: the values assigned, or -2
// (nothing consumed) when the corner comes near the end of the bytes read.
// Without keep the values are not stored, only counted.
template <bool keep>
int scan_corner_in_buffer(MoxScanner* file, FaceSyntax syntax, Corner* corner)
{
    const char* base = file->buffer.data();
    const char* limit = moxScanLimit(file);
    const char* end = base + file->end;
    uint32_t lines = 0;
    const char* p = moxFastSkip(base + file->pos, limit, &lines);
    if (!p)
        return -2;
    Corner c = *corner;
    int assigned = 0;
    int64_t x = 0;
    const char* q = integer_at<keep>(p, end, &x);
    if (q == end)
        return -2;
    if (q != p) {
        c.v = x;
        assigned = 1;
        p = q;
        // Each further value: a slash (two for vertex and normal), white space, an integer.
        int64_t* targets[2] = {&c.t, &c.n};
        int wanted = syntax == FaceSyntax::vertex_texcoord_normal ? 2
                     : syntax == FaceSyntax::vertex             ? 0
                                                                 : 1;
        if (syntax == FaceSyntax::vertex_normal)
            targets[0] = &c.n;
        for (int i = 0; i < wanted; ++i) {
            if (p >= limit)
                return -2;
            if (*p != '/')
                break;
            ++p;
            if (syntax == FaceSyntax::vertex_normal) {
                if (*p != '/')
                    break;
                ++p;
            }
            const char* r = moxFastSkip(p, limit, &lines);
            if (!r)
                return -2;
            p = r;
            q = integer_at<keep>(r, end, &x);
            if (q == end)
                return -2;
            if (q == r)
                break;
            *targets[i] = x;
            ++assigned;
            p = q;
        }
    }
    file->pos = size_t(p - base);
    file->line += lines;
    if constexpr (keep)
        *corner = c;
    return assigned;
}

// Scans a corner from the file; the values assigned, or -1 at the end of the file.
template <bool keep = true>
int scan_corner_file(MoxScanner* file, FaceSyntax syntax, Corner* corner)
{
    int in_buffer = scan_corner_in_buffer<keep>(file, syntax, corner);
    if (in_buffer != -2)
        return in_buffer;
    int64_t x = 0;
    int result = moxScanIntFast(file, &x);
    if (result != 1)
        return result;
    corner->v = x;
    switch (syntax) {
    case FaceSyntax::vertex:
        return 1;
    case FaceSyntax::vertex_normal:
        if (!moxScanCharFast(file, '/') || !moxScanCharFast(file, '/') || moxScanIntFast(file, &x) != 1)
            return 1;
        corner->n = x;
        return 2;
    case FaceSyntax::vertex_texcoord:
    case FaceSyntax::vertex_texcoord_normal:
        if (!moxScanCharFast(file, '/') || moxScanIntFast(file, &x) != 1)
            return 1;
        corner->t = x;
        if (syntax == FaceSyntax::vertex_texcoord)
            return 2;
        if (!moxScanCharFast(file, '/') || moxScanIntFast(file, &x) != 1)
            return 2;
        corner->n = x;
        return 3;
    }
    return 1;
}

// The syntax of a face, chosen from its first corner's token, and that
// corner's values. A "%d/%d/%d" scan assigning two values is what "%d/%d"
// assigns, and one value what "%d" assigns, so one scan serves every test.
FaceSyntax first_corner(std::string_view token, Corner* corner)
{
    if (token.find("//") != std::string_view::npos) {
        scan_corner_text(token, FaceSyntax::vertex_normal, corner);
        return FaceSyntax::vertex_normal;
    }
    int assigned = scan_corner_text(token, FaceSyntax::vertex_texcoord_normal, corner);
    if (assigned == 3)
        return FaceSyntax::vertex_texcoord_normal;
    if (assigned == 2)
        return FaceSyntax::vertex_texcoord;
    return FaceSyntax::vertex;
}

// --- A face line in its plainest form, read in place ----------------------
//
// After the keyword: blanks or tabs, then corners of one to three unsigned
// indices joined by single slashes (as many in each corner as in the first),
// separated by blanks or tabs; the line ends with LF and the next line starts
// with a byte that cannot begin a corner. All of it lies in the bytes read.
// On such a line the general corner scans find exactly these corners and
// stop at the next line's first byte; anything else takes the general path.

constexpr int plain_face_corners = 32;  // longer faces take the general path

struct PlainFace {
    int corners = 0;
    int per_corner = 0;                             // 1: v, 2: v/t, 3: v/t/n
    uint32_t value[plain_face_corners][3];          // filled for the corners found
    const char* next = nullptr;                     // the next line's first byte
};

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// One to seven digits at p, eight bytes of which are read, into *value; the
// position after them, or nullptr.
const char* plain_index(const char* p, const char* end, uint32_t* value)
{
    if (end - p < 8)
        return nullptr;
    const int n = moxLeadingDigits(p);
    if (n == 0 || n == 8)
        return nullptr;
    *value = moxShortDigitsValue(p, n);
    return p + n;
}

// True when the face from the scanner's position is plain; with keep, its values are kept.
template <bool keep>
bool plain_face(const MoxScanner* file, PlainFace* face)
{
    const char* p = file->buffer.data() + file->pos;
    const char* end = file->buffer.data() + file->end;
    if (p == end || !is_blank(*p))
        return false;
    int corners = 0;
    int per_corner = 0;
    for (;;) {
        while (p < end && is_blank(*p))
            ++p;
        if (corners == plain_face_corners)
            return false;
        uint32_t scratch[3];
        uint32_t* slot = keep ? face->value[corners] : scratch;
        int n = 0;
        for (;;) {
            p = plain_index(p, end, &slot[n]);
            if (!p || p == end)
                return false;
            ++n;
            if (*p != '/' || n == 3 || (per_corner && n == per_corner))
                break;
            ++p;
        }
        if (!per_corner)
            per_corner = n;
        else if (n != per_corner)
            return false;
        ++corners;
        if (*p == '\n')
            break;
        if (!is_blank(*p))
            return false;
    }
    ++p;
    if (p == end || corners < 3)
        return false;
    const char c = *p;
    if (is_blank(c) || c == '\n' || c == '\r' || c == '+' || c == '-' || unsigned(c - '0') < 10)
        return false;
    face->corners = corners;
    face->per_corner = per_corner;
    face->next = p;
    return true;
}

// --- Chunk notes ---------------------------------------------------------

// Raised inside a chunk once its fatal note is kept: the chunk's pass ends.
struct ChunkStop {};

// printf into a string.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

[[noreturn]] void stop_chunk(MoxChunk* chunk, FILE* stream, std::string line)
{
    chunk->notes.push_back({MoxChunkNote::fatal, stream, std::move(line)});
    chunk->stopped = true;
    throw ChunkStop{};
}

// The filling pass met something the counting pass did not count. Read as
// one chunk this is the file's fault; in a chunk of many, the chunks' slots
// are off and the file is read again as one chunk, which says where.
[[noreturn]] void unexpected_statement(MoxChunk* chunk, const MoxScanner* file, uint32_t line)
{
    chunk->disagrees = true;
    stop_chunk(chunk, stderr,
               formatted("moxFillPass(): unexpected statement in \"%s\" line %u.\n", file->path.c_str(), line));
}

// A chunk of many reads through a buffer small enough for malloc to take
// from and give back to its arenas, so that the threads' arenas keep no
// megabytes once the file is read.
constexpr size_t chunk_block = size_t{64} << 10;

// Runs one pass over one chunk through a scanner of its own, in the
// chunk's buffer when it keeps one. Whatever ends the pass early is kept in
// the chunk, never thrown out of it.
template <class Pass>
void run_chunk(MoxChunk* chunk, const MoxScanner* file, uint32_t first_line, Pass pass)
{
    try {
        MoxScanner part;
        part.buffer = std::move(chunk->buffer);
        if (!moxScanOpenRange(&part, file, chunk->begin, chunk->end,
                              chunk->keeps_buffer ? moxScanBlockSize : chunk_block))
            throw MoxFailure{1};
        part.line = first_line;
        pass(&part);
        if (chunk->keeps_buffer)
            chunk->buffer = std::move(part.buffer);
    } catch (const ChunkStop&) {
    } catch (const MoxFailure&) {
        // The chunk's scanner prints nothing when reading fails: its line is kept here.
        chunk->stopped = true;
        chunk->notes.push_back({MoxChunkNote::fatal, stderr, formatted(file->read_failure, file->path.c_str())});
    } catch (...) {
        chunk->failure = std::current_exception();
    }
}

// Acts on a chunk's notes in file order: reads its material libraries,
// prints its messages; a fatal note, or what the chunk threw, is thrown here.
void replay_notes(MoxModel* model, const MoxChunk& chunk)
{
    for (const MoxChunkNote& note : chunk.notes) {
        switch (note.kind) {
        case MoxChunkNote::library:
            model->material_library = note.text;
            moxReadMTL(model, note.text.c_str());
            break;
        case MoxChunkNote::missing_material:
            moxFindMaterial(model, note.text.c_str());  // prints its line
            break;
        case MoxChunkNote::fatal:
            std::fputs(note.text.c_str(), note.stream);
            throw MoxFailure{1};
        }
    }
    if (chunk.failure)
        std::rethrow_exception(chunk.failure);
}

// --- What the filling pass carries from statement to statement ------------

struct FillState {
    MoxChunk* chunk = nullptr;
    uint32_t group = 0;  // index into chunk->groups
    uint32_t material = 0;
    // Next free slot, and one past the chunk's last, of each array.
    uint32_t next_vertex = 1, end_vertex = 1;
    uint32_t next_normal = 1, end_normal = 1;
    uint32_t next_texcoord = 1, end_texcoord = 1;
    uint32_t next_triangle = 0, end_triangle = 0;
    std::string_view word;  // the statement's keyword
    std::string spill;      // holds a token that crossed the end of the buffer
    std::string text;
    // Material name to its lowest index, so usemtl finds what moxFindMaterial
    // would in constant time; names it lacks still go to moxFindMaterial.
    const std::unordered_map<std::string, uint32_t>* material_by_name = nullptr;
};

// Makes a relative (negative) index absolute and checks it addresses an element.
void check_index(int64_t* index, uint32_t read_so_far, uint32_t count, const char* kind,
                 const MoxScanner* file, MoxChunk* chunk)
{
    int64_t i = *index;
    if (i < 0)
        i += int64_t(read_so_far) + 1;
    if (i < 1 || i > int64_t(count))
        stop_chunk(chunk, stderr,
                   formatted("moxFillPass(): %s index out of range in \"%s\" line %u.\n", kind,
                             file->path.c_str(), file->line));
    *index = i;
}

void check_corner(const MoxModel* model, const MoxScanner* file, FillState* state, FaceSyntax syntax,
                  Corner* corner)
{
    check_index(&corner->v, state->next_vertex - 1, model->vertex_count, "vertex", file, state->chunk);
    if (gives_texcoord(syntax))
        check_index(&corner->t, state->next_texcoord - 1, model->texcoord_count, "texture coordinate", file,
                    state->chunk);
    if (gives_normal(syntax))
        check_index(&corner->n, state->next_normal - 1, model->normal_count, "normal", file, state->chunk);
}

void store_triangle(MoxModel* model, const MoxScanner* file, FillState* state, FaceSyntax syntax,
                    const Corner& a, const Corner& b, const Corner& c)
{
    MoxChunkGroup& group = state->chunk->groups[state->group];
    if (state->next_triangle >= state->end_triangle || group.filled >= group.count)
        unexpected_statement(state->chunk, file, file->line);
    MoxTriangle& triangle = model->triangles[state->next_triangle];
    const Corner* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        triangle.vertex_index[k] = uint32_t(corners[k]->v);
        if (gives_texcoord(syntax))
            triangle.texcoord_index[k] = uint32_t(corners[k]->t);
        if (gives_normal(syntax))
            triangle.normal_index[k] = uint32_t(corners[k]->n);
    }
    group.group->triangle_list[group.start + group.filled++] = state->next_triangle++;
}

// --- Counting pass -------------------------------------------------------

MoxGroup* ensure_group(MoxModel* model, MoxGroupIndex* index, const std::string& name)
{
    auto found = index->by_name.find(name);
    if (found != index->by_name.end())
        return found->second;
    MoxGroup* group = moxAddGroup(model, name.c_str());
    index->by_name.emplace(name, group);
    return group;
}

// The chunk's entry for the group a g statement names, added at its first.
uint32_t chunk_group(MoxChunk* chunk, const std::string& name)
{
    auto found = chunk->group_by_name.find(name);
    if (found != chunk->group_by_name.end())
        return found->second;
    const uint32_t entry = uint32_t(chunk->groups.size());
    chunk->groups.push_back(MoxChunkGroup{name});
    chunk->group_by_name.emplace(name, entry);
    return entry;
}

void count_vertex(MoxScanner* file, std::string_view token, MoxChunk* chunk)
{
    char second = token.size() > 1 ? token[1] : '\0';
    if (token.size() == 1) {
        ++chunk->vertices;
    } else if (second == 'n') {
        ++chunk->normals;
    } else if (second == 't') {
        ++chunk->texcoords;
    } else {
        stop_chunk(chunk, stdout, formatted("moxFirstPass(): Unknown token \"%s\".\n", std::string(token).c_str()));
    }
    moxScanSkipLine(file);
}

void count_face(MoxScanner* file, uint32_t* group_count, MoxChunk* chunk, std::string* spill)
{
    PlainFace plain;
    if (plain_face<false>(file, &plain)) {
        chunk->triangles += uint64_t(plain.corners - 2);
        *group_count += uint32_t(plain.corners - 2);
        file->pos = size_t(plain.next - file->buffer.data());
        ++file->line;
        return;
    }
    Corner corner;
    std::string_view token = moxScanWord(file, spill);
    FaceSyntax syntax = first_corner(token, &corner);
    scan_corner_file<false>(file, syntax, &corner);
    scan_corner_file<false>(file, syntax, &corner);
    uint64_t triangles = 1;
    while (scan_corner_file<false>(file, syntax, &corner) > 0)
        ++triangles;
    chunk->triangles += triangles;
    *group_count += uint32_t(triangles);
}

// Counts one chunk. Material libraries are only noted: they are read when
// the counts are merged, in file order.
void count_chunk(MoxChunk* chunk, MoxScanner* file)
{
    std::string spill;
    std::string text;
    chunk->groups.assign(1, MoxChunkGroup{});
    uint32_t group = 0;
    for (;;) {
        std::string_view token = moxScanWord(file, &spill);
        if (token.empty())
            break;
        switch (token[0]) {
        case 'v':
            count_vertex(file, token, chunk);
            break;
        case 'f':
            count_face(file, &chunk->groups[group].count, chunk, &spill);
            break;
        case 'g':
            moxScanLine(file, &text);
            group = chunk_group(chunk, text);
            break;
        case 'm':
            moxScanName(file, &text);
            chunk->notes.push_back({MoxChunkNote::library, nullptr, text});
            break;
        case 'u':
            // Only the chunk's last material matters here: the next chunk starts with it.
            moxScanName(file, &chunk->counted_end.material);
            chunk->counted_end.has_material = true;
            break;
        default:
            moxScanSkipLine(file);
            break;
        }
    }
    chunk->counted_end.group = group;
    chunk->lines = file->line - 1;
}

// --- Filling pass --------------------------------------------------------

// Scans up to width floats into the next free slot; the slot moves on regardless.
void fill_slot(MoxScanner* file, FillState* state, std::vector<float>* array, uint32_t* next, uint32_t end,
               int width)
{
    if (*next >= end)
        unexpected_statement(state->chunk, file, file->line);
    float* slot = array->data() + size_t(*next) * size_t(width);
    for (int i = 0; i < width; ++i)
        if (moxScanFloatFast(file, &slot[i]) != 1)
            break;
    ++*next;
}

void fill_vertex(MoxModel* model, MoxScanner* file, FillState* state)
{
    std::string_view token = state->word;
    if (token.size() == 1)
        fill_slot(file, state, &model->vertices, &state->next_vertex, state->end_vertex, 3);
    else if (token[1] == 'n')
        fill_slot(file, state, &model->normals, &state->next_normal, state->end_normal, 3);
    else if (token[1] == 't')
        fill_slot(file, state, &model->texcoords, &state->next_texcoord, state->end_texcoord, 2);
    else
        unexpected_statement(state->chunk, file, file->line);
}

// Stores a plain face's fan when every index addresses an element and every
// triangle has room; false, with nothing stored, otherwise.
bool fill_plain_face(MoxModel* model, MoxScanner* file, FillState* state, const PlainFace& face)
{
    const uint32_t triangles = uint32_t(face.corners - 2);
    MoxChunkGroup& group = state->chunk->groups[state->group];
    if (state->end_triangle - state->next_triangle < triangles || group.count - group.filled < triangles)
        return false;
    const uint32_t limits[3] = {model->vertex_count, model->texcoord_count, model->normal_count};
    for (int i = 0; i < face.corners; ++i)
        for (int k = 0; k < face.per_corner; ++k)
            if (face.value[i][k] - 1 >= limits[k])
                return false;
    MoxTriangle* triangle = model->triangles.data() + state->next_triangle;
    uint32_t* list = group.group->triangle_list.data() + group.start + group.filled;
    for (uint32_t j = 0; j < triangles; ++j) {
        const int at[3] = {0, int(j) + 1, int(j) + 2};  // the fan around the first corner
        for (int k = 0; k < 3; ++k) {
            const uint32_t* v = face.value[at[k]];
            triangle[j].vertex_index[k] = v[0];
            if (face.per_corner >= 2)
                triangle[j].texcoord_index[k] = v[1];
            if (face.per_corner == 3)
                triangle[j].normal_index[k] = v[2];
        }
        list[j] = state->next_triangle + j;
    }
    state->next_triangle += triangles;
    group.filled += triangles;
    file->pos = size_t(face.next - file->buffer.data());
    ++file->line;
    return true;
}

void fill_face(MoxModel* model, MoxScanner* file, FillState* state)
{
    PlainFace plain;
    if (plain_face<true>(file, &plain) && fill_plain_face(model, file, state, plain))
        return;
    Corner corner;
    std::string_view token = moxScanWord(file, &state->spill);
    FaceSyntax syntax = first_corner(token, &corner);
    check_corner(model, file, state, syntax, &corner);
    Corner first = corner;
    scan_corner_file(file, syntax, &corner);
    check_corner(model, file, state, syntax, &corner);
    Corner second = corner;
    scan_corner_file(file, syntax, &corner);
    check_corner(model, file, state, syntax, &corner);
    Corner last = corner;
    store_triangle(model, file, state, syntax, first, second, last);
    while (scan_corner_file(file, syntax, &corner) > 0) {
        check_corner(model, file, state, syntax, &corner);
        store_triangle(model, file, state, syntax, first, last, corner);
        last = corner;
    }
}

void set_group_material(FillState* state)
{
    MoxChunkGroup& group = state->chunk->groups[state->group];
    group.material = state->material;
    group.material_set = true;
}

void fill_group(MoxScanner* file, FillState* state)
{
    uint32_t line = file->line;
    moxScanLine(file, &state->text);
    auto found = state->chunk->group_by_name.find(state->text);
    if (found == state->chunk->group_by_name.end())
        unexpected_statement(state->chunk, file, line);
    state->group = found->second;
    set_group_material(state);
}

void fill_material(MoxScanner* file, FillState* state)
{
    MoxChunkEnd& end = state->chunk->filled_end;
    moxScanName(file, &end.material);
    end.has_material = true;
    auto found = state->material_by_name->find(end.material.c_str());
    if (found != state->material_by_name->end()) {
        state->material = found->second;
    } else {
        state->chunk->notes.push_back({MoxChunkNote::missing_material, nullptr, end.material});
        state->material = 0;  // what moxFindMaterial gives for a name it lacks
    }
    set_group_material(state);
}

// Fills one chunk from the slots and state that merging the counts gave it.
void fill_chunk(MoxModel* model, MoxChunk* chunk, MoxScanner* file, bool last_chunk,
                const std::unordered_map<std::string, uint32_t>* material_by_name)
{
    FillState state;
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
    for (;;) {
        state.word = moxScanWord(file, &state.spill);
        if (state.word.empty())
            break;
        switch (state.word[0]) {
        case 'v':
            fill_vertex(model, file, &state);
            break;
        case 'f':
            fill_face(model, file, &state);
            break;
        case 'g':
            fill_group(file, &state);
            break;
        case 'u':
            fill_material(file, &state);
            break;
        default:
            moxScanSkipLine(file);
            break;
        }
    }
    // Exactly what the counting pass counted, to the end of the chunk.
    bool as_counted = state.next_vertex == state.end_vertex && state.next_normal == state.end_normal &&
                      state.next_texcoord == state.end_texcoord && state.next_triangle == state.end_triangle;
    for (const MoxChunkGroup& group : chunk->groups)
        as_counted = as_counted && group.filled == group.count;
    if (!as_counted)
        unexpected_statement(chunk, file, file->line);
    // The next chunk starts from the group and material the counting pass saw last.
    chunk->filled_end.group = state.group;
    const MoxChunkEnd& counted = chunk->counted_end;
    const MoxChunkEnd& filled = chunk->filled_end;
    if (!last_chunk && (filled.group != counted.group || filled.has_material != counted.has_material ||
                        filled.material != counted.material))
        chunk->disagrees = true;
}

// --- Chunks --------------------------------------------------------------

// Whether a chunk may start at byte i of w, with the bytes before it back to
// the previous line end in w too. It may when no statement read from the
// bytes before can run on into it: i starts a line whose first byte is a
// letter that no number begins with (no integer or float scan reads on into
// it), and the line before is not blank and does not end with a run of
// bytes holding an 'f' (so no face can be waiting for its first corner,
// which is read as a token across line ends).
bool may_start_chunk(const char* w, size_t i)
{
    const char c = w[i];
    if (i < 2 || w[i - 1] != '\n' || !((c >= 'a' && c <= 'z' && c != 'i' && c != 'n') || c == '#'))
        return false;
    size_t q = i - 1;  // the line before ends at w[q - 1]
    if (w[q - 1] == '\r')
        --q;
    while (q > 0 && (w[q - 1] == ' ' || w[q - 1] == '\t'))
        --q;
    if (q == 0 || w[q - 1] == '\n')
        return false;  // blank, or not all of it in w
    for (; q > 0 && w[q - 1] != ' ' && w[q - 1] != '\t' && w[q - 1] != '\n'; --q)
        if (w[q - 1] == 'f')
            return false;
    return q > 0;
}

// The first byte at or after from where a chunk may start, or size. Reads
// a window from a little before from, widening it while nothing is found.
uint64_t next_chunk_start(int fd, uint64_t from, uint64_t size)
{
    constexpr size_t lookback = 1024;
    size_t span = 1024;
    std::vector<char> window;
    while (from < size) {
        const uint64_t low = from > lookback ? from - lookback : 0;
        window.resize(size_t(std::min<uint64_t>(from - low + span, size - low)));
        ssize_t n;
        do
            n = pread(fd, window.data(), window.size(), off_t(low));
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return size;  // the reading passes will say what is wrong
        for (uint64_t p = from; p < low + uint64_t(n); ++p)
            if (may_start_chunk(window.data(), size_t(p - low)))
                return p;
        from = low + uint64_t(n);
        span = std::min<size_t>(span * 2, 65536);
    }
    return size;
}

// Gives the model's arrays their counted sizes, every value zero. A large
// model's arrays have their pages first touched on every thread, array by
// array, and are then zeroed side by side, the triangles (the largest)
// alone; a small model's are made in the calling thread.
void size_arrays(MoxModel* model)
{
    const size_t vertices = (size_t(model->vertex_count) + 1) * 3;
    const size_t normals = model->normal_count > 0 ? (size_t(model->normal_count) + 1) * 3 : 0;
    const size_t texcoords = model->texcoord_count > 0 ? (size_t(model->texcoord_count) + 1) * 2 : 0;
    if (size_t(model->triangle_count) * sizeof(MoxTriangle) < mox_large_array_bytes) {
        mox_assign_large(model->vertices, vertices, 0.0f);
        mox_assign_large(model->triangles, model->triangle_count, MoxTriangle{});
        if (normals > 0)
            mox_assign_large(model->normals, normals, 0.0f);
        if (texcoords > 0)
            mox_assign_large(model->texcoords, texcoords, 0.0f);
        return;
    }
    mox_reserve_large(model->triangles, model->triangle_count);
    mox_reserve_large(model->vertices, vertices);
    mox_reserve_large(model->normals, normals);
    mox_reserve_large(model->texcoords, texcoords);
    mox_parallel_for(4, [&](size_t array) {
        if (array == 0) model->triangles.assign(model->triangle_count, MoxTriangle{});
        if (array == 1) model->vertices.assign(vertices, 0.0f);
        if (array == 2) model->normals.assign(normals, 0.0f);
        if (array == 3) model->texcoords.assign(texcoords, 0.0f);
    });
}

// The material index that usemtl gives name without printing: 0 for a name
// the library lacks.
uint32_t material_of(const std::unordered_map<std::string, uint32_t>& by_name, const std::string& name)
{
    auto found = by_name.find(name.c_str());
    return found != by_name.end() ? found->second : 0;
}

}  // namespace

size_t moxReadChunkBytes = 0;

std::vector<MoxChunk> moxPlanChunks(const MoxScanner* file)
{
    std::vector<MoxChunk> chunks(1);
    const uint64_t size = file->size;
    uint64_t chunk_bytes = moxReadChunkBytes;
    if (chunk_bytes == 0) {
        const unsigned threads = moxThreadCount();
        if (size < mox_parallel_read_bytes || threads == 1)
            return chunks;
        chunk_bytes = std::max<uint64_t>(size / (2 * uint64_t(threads)), uint64_t{1} << 20);
    }
    for (uint64_t start = next_chunk_start(file->fd, chunk_bytes, size); start < size;
         start = next_chunk_start(file->fd, start + chunk_bytes, size)) {
        chunks.back().end = start;
        chunks.emplace_back();
        chunks.back().begin = start;
    }
    return chunks;
}

void moxFirstPass(MoxModel* model, const MoxScanner* file, MoxGroupIndex* index, std::vector<MoxChunk>* chunks)
{
    mox_parallel_for(chunks->size(), [&](size_t i) {
        MoxChunk* chunk = &(*chunks)[i];
        run_chunk(chunk, file, 1, [chunk](MoxScanner* part) { count_chunk(chunk, part); });
    });
    // In file order: the groups as they first appear, the libraries as they
    // are named, each chunk's first slots and line, and the first fatal line.
    MoxGroup* current = ensure_group(model, index, "default");
    uint64_t vertices = 0, normals = 0, texcoords = 0, triangles = 0;
    uint32_t line = 1;
    for (MoxChunk& chunk : *chunks) {
        replay_notes(model, chunk);
        chunk.groups[0].group = current;
        for (size_t g = 1; g < chunk.groups.size(); ++g)
            chunk.groups[g].group = ensure_group(model, index, chunk.groups[g].name);
        for (MoxChunkGroup& group : chunk.groups) {
            group.start = group.group->triangle_count;
            group.group->triangle_count += group.count;
        }
        current = chunk.groups[chunk.counted_end.group].group;
        chunk.first_vertex = uint32_t(vertices + 1);
        chunk.first_normal = uint32_t(normals + 1);
        chunk.first_texcoord = uint32_t(texcoords + 1);
        chunk.first_triangle = uint32_t(triangles);
        chunk.first_line = line;
        vertices += chunk.vertices;
        normals += chunk.normals;
        texcoords += chunk.texcoords;
        triangles += chunk.triangles;
        line += chunk.lines;
    }
    model->vertex_count = uint32_t(vertices);
    model->normal_count = uint32_t(normals);
    model->texcoord_count = uint32_t(texcoords);
    model->triangle_count = uint32_t(triangles);
    for (MoxGroup* g = model->groups.get(); g; g = g->next.get())
        mox_assign_large(g->triangle_list, g->triangle_count, 0u);
}

bool moxFillPass(MoxModel* model, const MoxScanner* file, std::vector<MoxChunk>* chunks)
{
    std::unordered_map<std::string, uint32_t> material_by_name;
    for (uint32_t i = 0; i < model->material_count; ++i)
        material_by_name.emplace(model->materials[i].name.c_str(), i);  // keeps the first of duplicates
    uint32_t material = 0;
    for (MoxChunk& chunk : *chunks) {
        chunk.material = material;
        if (chunk.counted_end.has_material)
            material = material_of(material_by_name, chunk.counted_end.material);
        chunk.notes.clear();
    }
    const size_t count = chunks->size();
    mox_parallel_for(count, [&](size_t i) {
        MoxChunk* chunk = &(*chunks)[i];
        run_chunk(chunk, file, chunk->first_line, [&, chunk, i](MoxScanner* part) {
            fill_chunk(model, chunk, part, i + 1 == count, &material_by_name);
        });
    });
    // The first chunk that ends early decides: when its passes disagree,
    // the chunks' slots are off from there on.
    for (const MoxChunk& chunk : *chunks) {
        if (chunk.disagrees && count > 1)
            return false;
        if (chunk.stopped || chunk.failure)
            break;
    }
    for (const MoxChunk& chunk : *chunks)
        replay_notes(model, chunk);
    for (const MoxChunk& chunk : *chunks)
        for (const MoxChunkGroup& group : chunk.groups)
            if (group.material_set)
                group.group->material_index = group.material;
    return true;
}

std::unique_ptr<MoxModel> moxReadOBJ(const char* path)
{
    MoxScanner file;
    if (!moxScanOpen(&file, path, "moxReadOBJ() failed: can't read data file \"%s\".\n")) {
        std::fprintf(stderr, "moxReadOBJ() failed: can't open data file \"%s\".\n", path);
        throw MoxFailure{1};
    }
    try {
        std::vector<MoxChunk> chunks = moxPlanChunks(&file);
        for (;;) {
            // One chunk reads both passes through the file's own buffer.
            if (chunks.size() == 1) {
                chunks[0].keeps_buffer = true;
                chunks[0].buffer = std::move(file.buffer);
            }
            auto model = std::make_unique<MoxModel>();
            model->path = path;
            MoxGroupIndex index;
            moxFirstPass(model.get(), &file, &index, &chunks);
            size_arrays(model.get());
            if (moxFillPass(model.get(), &file, &chunks))
                return model;
            chunks.assign(1, MoxChunk{});  // the chunks disagree: once more as one chunk
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "moxReadOBJ() failed: out of memory reading \"%s\".\n", path);
        throw MoxFailure{1};
    }
}
