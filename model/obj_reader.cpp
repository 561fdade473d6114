// OBJ reader: a counting pass sizes every array once, a filling pass fills them.
#include "model/reader.h"
#include "model/large_arrays.h"

#include <cstdio>
#include <new>

namespace {

// The four face syntaxes, named by the values a corner gives.
enum class FaceSyntax { vertex, vertex_texcoord, vertex_texcoord_normal, vertex_normal };

// One corner's scratch values as scanned: vertex, texture coordinate, normal.
struct Corner {
    int64_t v = 0;
    int64_t t = 0;
    int64_t n = 0;
};

struct Counts {
    uint64_t vertices = 0;
    uint64_t normals = 0;
    uint64_t texcoords = 0;
    uint64_t triangles = 0;
};

// What the filling pass carries from statement to statement.
struct FillState {
    MoxGroup* group = nullptr;
    uint32_t material = 0;
    uint32_t next_vertex = 1;
    uint32_t next_normal = 1;
    uint32_t next_texcoord = 1;
    uint32_t next_triangle = 0;
    std::string_view word;  // the statement's keyword
    std::string spill;      // holds a token that crossed the end of the buffer
    std::string text;
    // Material name to its lowest index, so usemtl finds what moxFindMaterial
    // would in constant time; names it lacks still go to moxFindMaterial.
    std::unordered_map<std::string, uint32_t> material_by_name;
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

// The filling pass met something the counting pass did not count.
[[noreturn]] void unexpected_statement(const MoxScanner* file, uint32_t line)
{
    std::fprintf(stderr, "moxFillPass(): unexpected statement in \"%s\" line %u.\n",
                 file->path.c_str(), line);
    throw MoxFailure{1};
}

// Makes a relative (negative) index absolute and checks it addresses an element.
void check_index(int64_t* index, uint32_t read_so_far, uint32_t count, const char* kind,
                 const MoxScanner* file)
{
    int64_t i = *index;
    if (i < 0)
        i += int64_t(read_so_far) + 1;
    if (i < 1 || i > int64_t(count)) {
        std::fprintf(stderr, "moxFillPass(): %s index out of range in \"%s\" line %u.\n", kind,
                     file->path.c_str(), file->line);
        throw MoxFailure{1};
    }
    *index = i;
}

void check_corner(const MoxModel* model, const MoxScanner* file, const FillState* state,
                  FaceSyntax syntax, Corner* corner)
{
    check_index(&corner->v, state->next_vertex - 1, model->vertex_count, "vertex", file);
    if (gives_texcoord(syntax))
        check_index(&corner->t, state->next_texcoord - 1, model->texcoord_count,
                    "texture coordinate", file);
    if (gives_normal(syntax))
        check_index(&corner->n, state->next_normal - 1, model->normal_count, "normal", file);
}

void store_triangle(MoxModel* model, const MoxScanner* file, FillState* state, FaceSyntax syntax,
                    const Corner& a, const Corner& b, const Corner& c)
{
    MoxGroup* group = state->group;
    if (state->next_triangle >= model->triangle_count ||
        group->triangle_count >= group->triangle_list.size())
        unexpected_statement(file, file->line);
    MoxTriangle& triangle = model->triangles[state->next_triangle];
    const Corner* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        triangle.vertex_index[k] = uint32_t(corners[k]->v);
        if (gives_texcoord(syntax))
            triangle.texcoord_index[k] = uint32_t(corners[k]->t);
        if (gives_normal(syntax))
            triangle.normal_index[k] = uint32_t(corners[k]->n);
    }
    group->triangle_list[group->triangle_count++] = state->next_triangle++;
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

void count_vertex(MoxScanner* file, std::string_view token, Counts* counts)
{
    char second = token.size() > 1 ? token[1] : '\0';
    if (token.size() == 1) {
        ++counts->vertices;
    } else if (second == 'n') {
        ++counts->normals;
    } else if (second == 't') {
        ++counts->texcoords;
    } else {
        std::printf("moxFirstPass(): Unknown token \"%s\".\n", std::string(token).c_str());
        throw MoxFailure{1};
    }
    moxScanSkipLine(file);
}

void count_face(MoxScanner* file, MoxGroup* group, Counts* counts, std::string* spill)
{
    PlainFace plain;
    if (plain_face<false>(file, &plain)) {
        counts->triangles += uint64_t(plain.corners - 2);
        group->triangle_count += uint32_t(plain.corners - 2);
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
    counts->triangles += triangles;
    group->triangle_count += uint32_t(triangles);
}

void count_library(MoxModel* model, MoxScanner* file, std::string* name)
{
    moxScanName(file, name);
    model->material_library = *name;
    moxReadMTL(model, name->c_str());
}

// --- Filling pass --------------------------------------------------------

// Scans up to width floats into the next free slot; the slot moves on regardless.
void fill_slot(MoxScanner* file, std::vector<float>* array, uint32_t* next, uint32_t count,
               int width)
{
    if (*next > count)
        unexpected_statement(file, file->line);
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
        fill_slot(file, &model->vertices, &state->next_vertex, model->vertex_count, 3);
    else if (token[1] == 'n')
        fill_slot(file, &model->normals, &state->next_normal, model->normal_count, 3);
    else if (token[1] == 't')
        fill_slot(file, &model->texcoords, &state->next_texcoord, model->texcoord_count, 2);
    else
        unexpected_statement(file, file->line);
}

// Stores a plain face's fan when every index addresses an element and every
// triangle has room; false, with nothing stored, otherwise.
bool fill_plain_face(MoxModel* model, MoxScanner* file, FillState* state, const PlainFace& face)
{
    const uint32_t triangles = uint32_t(face.corners - 2);
    MoxGroup* group = state->group;
    if (model->triangle_count - state->next_triangle < triangles ||
        group->triangle_list.size() - group->triangle_count < triangles)
        return false;
    const uint32_t limits[3] = {model->vertex_count, model->texcoord_count, model->normal_count};
    for (int i = 0; i < face.corners; ++i)
        for (int k = 0; k < face.per_corner; ++k)
            if (face.value[i][k] - 1 >= limits[k])
                return false;
    MoxTriangle* triangle = model->triangles.data() + state->next_triangle;
    uint32_t* list = group->triangle_list.data() + group->triangle_count;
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
    group->triangle_count += triangles;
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

void fill_group(MoxScanner* file, const MoxGroupIndex* index, FillState* state)
{
    uint32_t line = file->line;
    moxScanLine(file, &state->text);
    auto found = index->by_name.find(state->text);
    if (found == index->by_name.end())
        unexpected_statement(file, line);
    state->group = found->second;
    state->group->material_index = state->material;
}

void fill_material(MoxModel* model, MoxScanner* file, FillState* state)
{
    moxScanName(file, &state->text);
    auto found = state->material_by_name.find(state->text.c_str());
    state->material = found != state->material_by_name.end() ? found->second
                                                             : moxFindMaterial(model, state->text.c_str());
    state->group->material_index = state->material;
}

// True when the filling pass filled exactly what the counting pass counted.
bool filled_as_counted(const MoxModel* model, const FillState* state)
{
    if (state->next_vertex - 1 != model->vertex_count || state->next_normal - 1 != model->normal_count ||
        state->next_texcoord - 1 != model->texcoord_count ||
        state->next_triangle != model->triangle_count)
        return false;
    for (const MoxGroup* group = model->groups.get(); group; group = group->next.get())
        if (group->triangle_count != group->triangle_list.size())
            return false;
    return true;
}

}  // namespace

void moxFirstPass(MoxModel* model, MoxScanner* file, MoxGroupIndex* index)
{
    Counts counts;
    std::string spill;
    std::string text;
    MoxGroup* group = ensure_group(model, index, "default");
    for (;;) {
        std::string_view token = moxScanWord(file, &spill);
        if (token.empty())
            break;
        switch (token[0]) {
        case 'v':
            count_vertex(file, token, &counts);
            break;
        case 'f':
            count_face(file, group, &counts, &spill);
            break;
        case 'g':
            moxScanLine(file, &text);
            group = ensure_group(model, index, text);
            break;
        case 'm':
            count_library(model, file, &text);
            break;
        default:
            moxScanSkipLine(file);
            break;
        }
    }
    model->vertex_count = uint32_t(counts.vertices);
    model->normal_count = uint32_t(counts.normals);
    model->texcoord_count = uint32_t(counts.texcoords);
    model->triangle_count = uint32_t(counts.triangles);
    for (MoxGroup* g = model->groups.get(); g; g = g->next.get()) {
        mox_assign_large(g->triangle_list, g->triangle_count, 0u);
        g->triangle_count = 0;
    }
}

void moxFillPass(MoxModel* model, MoxScanner* file, const MoxGroupIndex* index)
{
    FillState state;
    state.group = index->by_name.at("default");
    for (uint32_t i = 0; i < model->material_count; ++i)
        state.material_by_name.emplace(model->materials[i].name.c_str(), i);  // keeps the first of duplicates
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
            fill_group(file, index, &state);
            break;
        case 'u':
            fill_material(model, file, &state);
            break;
        default:
            moxScanSkipLine(file);
            break;
        }
    }
    if (!filled_as_counted(model, &state))
        unexpected_statement(file, file->line);
}

std::unique_ptr<MoxModel> moxReadOBJ(const char* path)
{
    MoxScanner file;
    if (!moxScanOpen(&file, path, "moxReadOBJ() failed: can't read data file \"%s\".\n")) {
        std::fprintf(stderr, "moxReadOBJ() failed: can't open data file \"%s\".\n", path);
        throw MoxFailure{1};
    }
    try {
        auto model = std::make_unique<MoxModel>();
        model->path = path;
        MoxGroupIndex index;
        moxFirstPass(model.get(), &file, &index);
        mox_assign_large(model->vertices, (size_t(model->vertex_count) + 1) * 3, 0.0f);
        mox_assign_large(model->triangles, model->triangle_count, MoxTriangle{});
        if (model->normal_count > 0)
            mox_assign_large(model->normals, (size_t(model->normal_count) + 1) * 3, 0.0f);
        if (model->texcoord_count > 0)
            mox_assign_large(model->texcoords, (size_t(model->texcoord_count) + 1) * 2, 0.0f);
        moxScanRewind(&file);
        moxFillPass(model.get(), &file, &index);
        return model;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "moxReadOBJ() failed: out of memory reading \"%s\".\n", path);
        throw MoxFailure{1};
    }
}
