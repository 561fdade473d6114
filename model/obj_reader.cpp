// OBJ reader: a counting pass sizes every array once, a filling pass fills
// them; each pass works chunk by chunk over the file's bytes, side by side
// for a large file.
#include "model/file.h"
#include "model/large_arrays.h"
#include "model/messages.h"
#include "model/parallel.h"
#include "model/reader.h"
#include "model/scan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <type_traits>
#include <unordered_map>

namespace {

// The file being read: its bytes and its path.
struct ObjText {
    const char* begin;  // where lines are counted from
    const char* end;
    const char* path;
    const MoxLibraryOpener* open_library;  // nullptr: libraries come from the file system
    // Whether every face is counted corner by corner. Else a face line in
    // its plainest form is counted by its runs of digits and slashes, and
    // the file is read again, exactly, when the filling pass finds its
    // counts do not hold.
    bool exact;
    bool mapped;  // the bytes are a file's mapping: each chunk lets its pages go once filled
};

uint32_t line_at(const ObjText& text, const char* p)
{
    return moxLineAt(text.begin, p);
}

// --- Faces ---------------------------------------------------------------

// The four face syntaxes, named by the values a corner gives.
enum class FaceSyntax { vertex, vertex_texcoord, vertex_texcoord_normal, vertex_normal };

// One corner's scratch values as scanned: vertex, texture coordinate, normal.
struct Corner {
    int64_t v = 0;
    int64_t t = 0;
    int64_t n = 0;
};

// A corner of a plain face line: indices already checked.
struct Corner32 {
    uint32_t v = 0;
    uint32_t t = 0;
    uint32_t n = 0;
};

constexpr bool gives_texcoord(FaceSyntax syntax)
{
    return syntax == FaceSyntax::vertex_texcoord || syntax == FaceSyntax::vertex_texcoord_normal;
}

constexpr bool gives_normal(FaceSyntax syntax)
{
    return syntax == FaceSyntax::vertex_normal || syntax == FaceSyntax::vertex_texcoord_normal;
}

// Scans a corner of syntax S ("%d", "%d/%d", "%d/%d/%d" or "%d//%d") from
// *at: the number of values assigned; *at moves past what was read. The
// slashes must follow the integer before them directly; an integer may
// follow white space, except inside a token (in_token), which holds none.
// Without keep, only where the values end is found (the counting pass).
template <FaceSyntax S, bool in_token, bool keep>
inline __attribute__((always_inline)) int scan_corner(const char** at, Corner* corner)
{
    auto skip = [](const char* p) { return in_token ? p : moxSkipSpace(p); };
    auto integer = [](const char* p, int64_t* value) { return keep ? moxParseInt(p, value) : moxSkipInt(p); };
    const char* p = skip(*at);
    int64_t x = 0;
    const char* q = integer(p, &x);
    *at = q;
    if (q == p)
        return 0;
    corner->v = x;
    if constexpr (S == FaceSyntax::vertex) {
        return 1;
    } else if constexpr (S == FaceSyntax::vertex_normal) {
        if (q[0] != '/')
            return 1;
        if (q[1] != '/') {
            *at = q + 1;
            return 1;
        }
        p = skip(q + 2);
        *at = q = integer(p, &x);
        if (q == p)
            return 1;
        corner->n = x;
        return 2;
    } else {
        if (q[0] != '/')
            return 1;
        p = skip(q + 1);
        *at = q = integer(p, &x);
        if (q == p)
            return 1;
        corner->t = x;
        if constexpr (S == FaceSyntax::vertex_texcoord) {
            return 2;
        } else {
            if (q[0] != '/')
                return 2;
            p = skip(q + 1);
            *at = q = integer(p, &x);
            if (q == p)
                return 2;
            corner->n = x;
            return 3;
        }
    }
}

// Reads a face's first corner as a token (skipping white space and line
// ends), chooses the face's syntax from it and takes its values: a token
// holding "//" gives "%d//%d"; otherwise a "%d/%d/%d" scan of it that
// assigns three values gives that syntax, two "%d/%d" and fewer "%d", and
// its values are what that pattern assigns.
template <bool keep>
FaceSyntax first_corner(const char** at, const char* end, Corner* corner)
{
    const char* p = moxSkipSpace(*at);
    const char* q = p;
    const int assigned = scan_corner<FaceSyntax::vertex_texcoord_normal, true, keep>(&q, corner);
    // The usual token ends where the scan stopped, at a blank or line end;
    // what the scan read holds no "//", since after a slash it takes digits
    // or stops.
    const char* e = (*q == ' ' || *q == '\n') && q[-1] != '/' ? q : moxTokenEnd(q, end);
    *at = e;
    const bool double_slash = (q > p && q[-1] == '/' && q[0] == '/') ||
                              std::string_view(q, size_t(e - q)).find("//") != std::string_view::npos;
    if (double_slash) {
        *corner = Corner{};
        scan_corner<FaceSyntax::vertex_normal, true, keep>(&p, corner);
        return FaceSyntax::vertex_normal;
    }
    return assigned == 3   ? FaceSyntax::vertex_texcoord_normal
           : assigned == 2 ? FaceSyntax::vertex_texcoord
                           : FaceSyntax::vertex;
}

// Reads a face, both passes alike: its first corner, the second and the
// third (a missing one keeps the values of the corner before it), then
// corners while a scan assigns a value. on_corner(syntax, k, corner, after)
// is called for each, with the syntax and the corner's place k (0, 1, 2, and
// 3 for every later one) as types (std::integral_constant), and the
// position after the corner.
template <bool keep, class OnCorner>
inline __attribute__((always_inline)) const char* read_face(const char* p, const char* end, OnCorner on_corner)
{
    Corner corner;
    const FaceSyntax syntax = first_corner<keep>(&p, end, &corner);
    auto rest = [&](auto tag) __attribute__((always_inline)) {
        constexpr FaceSyntax S = decltype(tag)::value;
        on_corner(tag, std::integral_constant<int, 0>(), corner, p);
        scan_corner<S, false, keep>(&p, &corner);
        on_corner(tag, std::integral_constant<int, 1>(), corner, p);
        scan_corner<S, false, keep>(&p, &corner);
        on_corner(tag, std::integral_constant<int, 2>(), corner, p);
        while (scan_corner<S, false, keep>(&p, &corner) > 0)
            on_corner(tag, std::integral_constant<int, 3>(), corner, p);
    };
    switch (syntax) {
    case FaceSyntax::vertex:
        rest(std::integral_constant<FaceSyntax, FaceSyntax::vertex>());
        break;
    case FaceSyntax::vertex_texcoord:
        rest(std::integral_constant<FaceSyntax, FaceSyntax::vertex_texcoord>());
        break;
    case FaceSyntax::vertex_texcoord_normal:
        rest(std::integral_constant<FaceSyntax, FaceSyntax::vertex_texcoord_normal>());
        break;
    case FaceSyntax::vertex_normal:
        rest(std::integral_constant<FaceSyntax, FaceSyntax::vertex_normal>());
        break;
    }
    return p;
}

// --- Chunks --------------------------------------------------------------

// The filling pass of a read that was not exact did not meet its counts: a
// face line counted in its plainest form whose corners change shape, or a
// statement hidden after a vertex's numbers (which the counting pass takes
// as part of that line) in a chunk of many, or it met a fatal condition.
// The file is read again, exactly, as one chunk: that read decides.
struct CountsDisagree {};

// A group as one chunk meets it. Entry 0 is the group current where the
// chunk starts; the others follow in order of their first g statement.
struct ChunkGroup {
    std::string name;
    MoxGroup* group = nullptr;  // set when the counts are merged
    uint32_t count = 0;         // triangles counted into it in this chunk
    uint32_t start = 0;         // where this chunk's triangles go in its triangle_list
    uint32_t* list = nullptr;   // that list's storage, taken before the filling pass gives it values
    uint32_t filled = 0;        // triangles filled into it
    uint32_t material = 0;      // the last material the chunk gave it, when material_set
    bool material_set = false;
};

// Where a pass leaves the state that the next chunk starts from.
struct ChunkEnd {
    uint32_t group = 0;         // entry of Chunk::groups
    bool has_material = false;  // a usemtl statement was met
    std::string material;       // the name of the last one
    bool operator==(const ChunkEnd& other) const
    {
        return group == other.group && has_material == other.has_material && material == other.material;
    }
};

struct Chunk {
    const char* begin = nullptr;  // a line start
    const char* end = nullptr;
    // Counting pass.
    uint64_t vertices = 0, normals = 0, texcoords = 0, triangles = 0;
    std::vector<ChunkGroup> groups;
    std::unordered_map<std::string, uint32_t> group_by_name;  // g names to entries of groups
    ChunkEnd counted_end;
    bool has_library = false;           // an mtllib statement was met: its library, read
    std::string library;
    std::vector<MoxMaterial> materials;
    // From merging the counts: the first slot of each array, and the material current at the start.
    uint32_t first_vertex = 1, first_normal = 1, first_texcoord = 1, first_triangle = 0;
    uint32_t material = 0;
    // Filling pass.
    ChunkEnd filled_end;
    const char* unfitted = nullptr;  // the first vertex statement with a coordinate the fit leaves out
};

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

// Line feeds, blanks and the bytes of a plain face's corners ('/' to '9':
// '/' comes right before '0') among the 64 bytes at p, one bit per byte.
struct FaceBits {
    uint64_t line_feed = 0, blank = 0, run = 0;
};

inline FaceBits face_bits(const char* p)
{
    typedef signed char Signed16 __attribute__((vector_size(16)));
    FaceBits bits;
    for (int i = 0; i < 4; ++i) {
        const MoxBytes16 x = moxLoad16(p + 16 * i);
        bits.line_feed |= uint64_t(moxBits16(x == '\n')) << (16 * i);
        bits.blank |= uint64_t(moxBits16(x == ' ')) << (16 * i);
        // '/' to '9' moved to the bottom of the signed bytes: one comparison.
        const Signed16 shifted = reinterpret_cast<Signed16>(x + static_cast<unsigned char>(128 - '/'));
        bits.run |= uint64_t(moxBits16(reinterpret_cast<MoxBytes16>(shifted < -128 + 11))) << (16 * i);
    }
    return bits;
}

// The corners of a face line in its plainest form, counted 64 bytes at a
// time: after the keyword, nothing but digits, slashes and blanks to the
// line end (LF or CR LF), and a next line that starts with a letter or '#',
// which no corner reads on into. Its corners are then its runs of digits
// and slashes, unless they change shape along the line (a malformed file,
// which the filling pass finds out). nullptr for any other line.
const char* count_plain_face(const char* p, int64_t* corners)
{
    int64_t runs = 0;
    uint64_t blank_before = 0;  // bit 0: the byte before these 64 is a blank
    for (;; p += 64) {
        const FaceBits bits = face_bits(p);
        // The line's bytes among these: all, or those before its line feed.
        const uint64_t line = bits.line_feed ? (bits.line_feed & (0 - bits.line_feed)) - 1 : ~uint64_t(0);
        const int last = bits.line_feed ? __builtin_ctzll(bits.line_feed) - 1 : 63;
        uint64_t plain = bits.run | bits.blank;
        if (last >= 0 && p[last] == '\r' && p[last + 1] == '\n')
            plain |= uint64_t(1) << last;  // a CR directly before the LF ends the line with it
        if ((plain & line) != line)
            return nullptr;
        runs += moxCountBits(bits.run & line & ((bits.blank << 1) | blank_before));
        if (bits.line_feed) {
            const char* next = p + last + 2;
            const char c = *next;
            if (runs == 0 || !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#'))
                return nullptr;
            *corners = runs;
            return next;
        }
        blank_before = bits.blank >> 63;
    }
}

const char* count_face(const char* p, const char* end, bool exact, uint32_t* group_count, Chunk* chunk)
{
    // The first two corners make no triangle, each further one makes one.
    int64_t corners = 0;
    const char* after = exact ? nullptr : count_plain_face(p, &corners);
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
// that count_plain_face takes. Gives the start of the first other line, or
// end: moxFirstPass reads that one statement by statement.
const char* count_simple_lines(const char* line, const char* end, Chunk* chunk, uint32_t* group_count)
{
    for (;;) {
        const char statement = line < end ? simple_statement(line) : 0;
        if (statement == 'f') {
            int64_t corners = 0;
            const char* after = count_plain_face(line + 1, &corners);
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

// Counts one chunk. A material library is read where it is named; the
// counts merged in file order keep the last one read.
void moxFirstPass(const ObjText& text, Chunk* chunk)
{
    const std::string prefix = moxPathPrefix(text.path);
    std::string name;
    chunk->groups.assign(1, ChunkGroup{});
    uint32_t group = 0;
    moxPreparePages(chunk->begin, size_t(chunk->end - chunk->begin));
    const char* p = chunk->begin;
    for (;;) {
        if (!text.exact)
            p = count_simple_lines(p, chunk->end, chunk, &chunk->groups[group].count);
        p = moxSkipSpace(p);
        if (p >= chunk->end)
            break;
        const char* word_end = moxTokenEnd(p, text.end);
        switch (*p) {
        case 'v':
            if (word_end - p == 1) {
                ++chunk->vertices;
            } else if (p[1] == 'n') {
                ++chunk->normals;
            } else if (p[1] == 't') {
                ++chunk->texcoords;
            } else {
                moxMessage(stdout, "moxFirstPass(): Unknown token \"%s\".\n", std::string(p, word_end).c_str());
                throw MoxFailure{1};
            }
            p = moxSkipLine(word_end, text.end);
            break;
        case 'f':
            p = count_face(word_end, text.end, text.exact, &chunk->groups[group].count, chunk);
            break;
        case 'g':
            p = moxRestOfLine(word_end, text.end, &name);
            group = chunk_group(chunk, name);
            break;
        case 'm':
            p = moxRestOfLineName(word_end, text.end, &chunk->library);
            chunk->materials = moxReadLibrary(prefix + chunk->library, text.open_library);
            chunk->has_library = true;
            break;
        case 'u':
            // Only the chunk's last material matters here: the next chunk starts with it.
            p = moxRestOfLineName(word_end, text.end, &chunk->counted_end.material);
            chunk->counted_end.has_material = true;
            break;
        default:
            p = moxSkipLine(word_end, text.end);
            break;
        }
    }
    chunk->counted_end.group = group;
}

// --- Filling pass --------------------------------------------------------

struct FillState {
    const ObjText* text = nullptr;
    MoxModel* model = nullptr;
    MoxTriangle* triangles = nullptr;  // the model's, taken before the filling pass gives them values
    Chunk* chunk = nullptr;
    uint32_t group = 0;  // entry of chunk->groups
    uint32_t material = 0;
    FaceSyntax face_shape = FaceSyntax::vertex;  // of the last plain face line
    // Next free slot, and one past the chunk's last, of each array.
    uint32_t next_vertex = 1, end_vertex = 1;
    uint32_t next_normal = 1, end_normal = 1;
    uint32_t next_texcoord = 1, end_texcoord = 1;
    uint32_t next_triangle = 0, end_triangle = 0;
    // Material name to its lowest index, so usemtl finds what moxFindMaterial
    // would in constant time; names it lacks still go to moxFindMaterial.
    const std::unordered_map<std::string, uint32_t>* material_by_name = nullptr;
    std::string name;
};

// The filling pass met something the counting pass did not count. Read
// exactly, this is the file's fault.
[[noreturn]] void unexpected_statement(FillState* state, const char* at)
{
    if (!state->text->exact)
        throw CountsDisagree{};
    moxMessage(stderr, "moxFillPass(): unexpected statement in \"%s\" line %u.\n", state->text->path,
               line_at(*state->text, at));
    throw MoxFailure{1};
}

[[noreturn]] void index_out_of_range(FillState* state, const char* kind, const char* at)
{
    moxMessage(stderr, "moxFillPass(): %s index out of range in \"%s\" line %u.\n", kind, state->text->path,
               line_at(*state->text, at));
    throw MoxFailure{1};
}

// What filling one face needs, held apart from the fill state so that its
// stores of indices cannot be taken to change it: the bounds its indices are
// checked against and where its triangles go.
struct FaceRoom {
    int64_t vertices_read, texcoords_read, normals_read;  // what relative indices count back from
    int64_t vertex_count, texcoord_count, normal_count;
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
inline __attribute__((always_inline)) void check_corner(FillState* state, const FaceRoom& room, Corner* corner,
                                                       const char* at)
{
    check_index(state, &corner->v, room.vertices_read, room.vertex_count, "vertex", at);
    if constexpr (gives_texcoord(S))
        check_index(state, &corner->t, room.texcoords_read, room.texcoord_count, "texture coordinate", at);
    if constexpr (gives_normal(S))
        check_index(state, &corner->n, room.normals_read, room.normal_count, "normal", at);
}

template <FaceSyntax S>
inline __attribute__((always_inline)) void store_triangle(FillState* state, FaceRoom* room, const Corner& a,
                                                         const Corner& b, const Corner& c, const char* at)
{
    if (room->triangles_left == 0 || room->list_left == 0)
        unexpected_statement(state, at);
    MoxTriangle triangle{};
    const Corner* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        triangle.vertex_index[k] = uint32_t(corners[k]->v);
        if constexpr (gives_texcoord(S))
            triangle.texcoord_index[k] = uint32_t(corners[k]->t);
        if constexpr (gives_normal(S))
            triangle.normal_index[k] = uint32_t(corners[k]->n);
    }
    *room->triangles++ = triangle;
    --room->triangles_left;
    *room->list++ = room->next_index++;
    --room->list_left;
}

// A face line in its plainest form, filled at once: after the keyword,
// corners that all have the first one's shape (v, v/t, v/t/n or v//n) of
// unsigned indices of up to seven digits, between blanks, to the line end
// (LF or CR LF), and a next line that starts with a letter or '#'. Such a
// line reads corner by corner to exactly these corners. When its indices all
// address elements and its triangles have room, they are stored and the
// position after the line is given; otherwise nothing is taken and nullptr
// is given: the corner-by-corner reading takes the line, and says what is
// wrong where.

// An index of one to seven digits at p that addresses one of count
// elements: the position after it, or nullptr.
inline __attribute__((always_inline)) const char* plain_index(const char* p, int64_t count, uint32_t* index)
{
    uint32_t value = 0;  // wraps past nine digits, and is then not taken
    const char* q = moxAppendDigits(p, &value);
    *index = value;
    return q != p && q - p <= 7 && uint64_t(value) - 1 < uint64_t(count) ? q : nullptr;
}

template <FaceSyntax S>
inline __attribute__((always_inline)) const char* plain_corner(const FaceRoom& room, const char* p, Corner32* c)
{
    p = plain_index(p, room.vertex_count, &c->v);
    if constexpr (S == FaceSyntax::vertex_normal) {
        if (!p || p[0] != '/' || p[1] != '/')
            return nullptr;
        p = plain_index(p + 2, room.normal_count, &c->n);
    } else if constexpr (gives_texcoord(S)) {
        if (!p || *p != '/')
            return nullptr;
        p = plain_index(p + 1, room.texcoord_count, &c->t);
        if constexpr (gives_normal(S)) {
            if (!p || *p != '/')
                return nullptr;
            p = plain_index(p + 1, room.normal_count, &c->n);
        }
    }
    // A corner ends at a blank or the line end.
    return p && (*p == ' ' || *p == '\n' || (*p == '\r' && p[1] == '\n')) ? p : nullptr;
}

template <FaceSyntax S>
const char* fill_plain_corners(FaceRoom* room, const char* p)
{
    auto line_end = [](const char* q) { return *q == '\n' || (*q == '\r' && q[1] == '\n'); };
    const uint32_t room_left = std::min(room->triangles_left, room->list_left);
    Corner32 first, last, corner;
    uint32_t corners = 0;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (line_end(p))
            break;
        p = plain_corner<S>(*room, p, &corner);
        if (!p)
            return nullptr;
        if (corners >= 2) {
            if (corners - 2 >= room_left)
                return nullptr;
            // Stored field by field where it goes: a whole triangle put
            // together first is copied with a slow string instruction.
            MoxTriangle* triangle = room->triangles + (corners - 2);
            const Corner32* at[3] = {&first, &last, &corner};  // the fan around the first corner
            for (int k = 0; k < 3; ++k) {
                triangle->vertex_index[k] = at[k]->v;
                triangle->normal_index[k] = gives_normal(S) ? at[k]->n : 0;
                triangle->texcoord_index[k] = gives_texcoord(S) ? at[k]->t : 0;
            }
            triangle->facet_index = 0;
            room->list[corners - 2] = room->next_index + corners - 2;
        } else if (corners == 0) {
            first = corner;
        }
        last = corner;
        ++corners;
    }
    const char* next = p + (*p == '\r' ? 2 : 1);
    const char c = *next;
    if (corners < 3 || !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#'))
        return nullptr;
    const uint32_t triangles = corners - 2;
    room->triangles += triangles;
    room->triangles_left -= triangles;
    room->list += triangles;
    room->list_left -= triangles;
    room->next_index += triangles;
    return next;
}

// The shape of the first corner of the face line at p, after its keyword.
FaceSyntax first_corner_shape(const char* p)
{
    while (*p == ' ')
        ++p;
    p = moxDigitsEnd(p);
    if (*p != '/')
        return FaceSyntax::vertex;
    if (p[1] == '/')
        return FaceSyntax::vertex_normal;
    p = moxDigitsEnd(p + 1);
    return *p == '/' ? FaceSyntax::vertex_texcoord_normal : FaceSyntax::vertex_texcoord;
}

const char* fill_plain_corners(FaceSyntax shape, FaceRoom* room, const char* p)
{
    switch (shape) {
    case FaceSyntax::vertex:
        return fill_plain_corners<FaceSyntax::vertex>(room, p);
    case FaceSyntax::vertex_texcoord:
        return fill_plain_corners<FaceSyntax::vertex_texcoord>(room, p);
    case FaceSyntax::vertex_texcoord_normal:
        return fill_plain_corners<FaceSyntax::vertex_texcoord_normal>(room, p);
    case FaceSyntax::vertex_normal:
        break;
    }
    return fill_plain_corners<FaceSyntax::vertex_normal>(room, p);
}

// The shape of the line's first corner decides which of the four is tried.
// *shape, the shape of the face line before, is tried first: a line whose
// first corner has another shape fails in it, and is then tried in its own,
// which *shape becomes.
const char* fill_plain_face(FaceRoom* room, const char* p, FaceSyntax* shape)
{
    if (*p != ' ')
        return nullptr;
    if (const char* after = fill_plain_corners(*shape, room, p))
        return after;
    const FaceSyntax own = first_corner_shape(p);
    if (own == *shape)
        return nullptr;
    *shape = own;
    return fill_plain_corners(own, room, p);
}

// Stores a face's fan of triangles around its first corner: (c1, c2, c3),
// (c1, c3, c4), ..., each corner's indices checked as it is read.
const char* fill_face(FillState* state, const char* p)
{
    const MoxModel* model = state->model;
    ChunkGroup& group = state->chunk->groups[state->group];
    FaceRoom room{state->next_vertex - 1,
                  state->next_texcoord - 1,
                  state->next_normal - 1,
                  model->vertex_count,
                  model->texcoord_count,
                  model->normal_count,
                  state->triangles + state->next_triangle,
                  state->end_triangle - state->next_triangle,
                  group.list + group.start + group.filled,
                  group.count - group.filled,
                  state->next_triangle};
    Corner first, last;
    if (const char* after = fill_plain_face(&room, p, &state->face_shape)) {
        // The plain face lines that follow it go into the same room, without
        // a turn of the loop over statements for each.
        do
            p = after;
        while (p < state->chunk->end && *p == 'f' && (after = fill_plain_face(&room, p + 1, &state->face_shape)));
    } else {
        // A line the counting pass counted in its plainest form must give
        // as many triangles as it was counted for, or the counts do not hold.
        int64_t runs = 0;
        const bool estimated = !state->text->exact && count_plain_face(p, &runs);
        const uint32_t before = room.next_index;
        p = read_face<true>(p, state->text->end, [&](auto tag, auto place, const Corner& scanned, const char* at)
                                                     __attribute__((always_inline)) {
            constexpr FaceSyntax syntax = decltype(tag)::value;
            Corner corner = scanned;
            check_corner<syntax>(state, room, &corner, at);
            if constexpr (decltype(place)::value >= 2)
                store_triangle<syntax>(state, &room, first, last, corner, at);
            if constexpr (decltype(place)::value == 0)
                first = corner;
            last = corner;
        });
        if (estimated && room.next_index - before != uint32_t(std::max<int64_t>(runs, 3) - 2))
            unexpected_statement(state, p);
    }
    group.filled += room.next_index - state->next_triangle;
    state->next_triangle = room.next_index;
    return p;
}

// Scans up to width floats into the next free slot; the slot moves on
// regardless, and components that do not scan are zero.
const char* fill_slot(FillState* state, const char* p, MoxArray<float>* array, uint32_t* next, uint32_t end,
                      int width)
{
    if (*next >= end)
        unexpected_statement(state, p);
    float values[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < width; ++i)
        if (!moxScanFloat(&p, state->text->end, &values[i]))
            break;
    std::copy_n(values, width, array->data() + size_t(*next) * size_t(width));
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
        if (p[0] != '\n' || p + 1 >= state->chunk->end || p[1] != 'v')
            return p;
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
    const char* after = moxRestOfLine(p, state->text->end, &state->name);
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
    p = moxRestOfLineName(p, state->text->end, &end.material);
    end.has_material = true;
    auto found = state->material_by_name->find(end.material);
    state->material = found != state->material_by_name->end() ? found->second
                                                              : moxFindMaterial(state->model, end.material.c_str());
    set_group_material(state);
    return p;
}

// Fills one chunk from the slots and state that merging the counts gave it.
void moxFillPass(const ObjText& text, MoxModel* model, MoxTriangle* triangles, Chunk* chunk, bool last_chunk,
                 const std::unordered_map<std::string, uint32_t>* material_by_name)
{
    FillState state;
    state.text = &text;
    state.model = model;
    state.triangles = triangles;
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
    chunk->filled_end = ChunkEnd{};
    chunk->unfitted = nullptr;
    for (ChunkGroup& group : chunk->groups) {
        group.filled = 0;
        group.material_set = false;
    }
    const char* p = chunk->begin;
    for (;;) {
        p = moxSkipSpace(p);
        if (p >= chunk->end)
            break;
        const char* word_end = moxTokenEnd(p, text.end);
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
            p = moxSkipLine(word_end, text.end);
            break;
        }
    }
    // Exactly what the counting pass counted, to the end of the chunk.
    bool as_counted = state.next_vertex == state.end_vertex && state.next_normal == state.end_normal &&
                      state.next_texcoord == state.end_texcoord && state.next_triangle == state.end_triangle;
    for (const ChunkGroup& group : chunk->groups)
        as_counted = as_counted && group.filled == group.count;
    if (!as_counted)
        unexpected_statement(&state, p);
    // The next chunk starts from the group and material the counting pass saw last.
    chunk->filled_end.group = state.group;
    if (!last_chunk && !(chunk->filled_end == chunk->counted_end))
        unexpected_statement(&state, p);
}

// --- Merging and sizing ----------------------------------------------------

// The reader's index from group name to group: always the same answer as
// moxLookupGroup, in constant time. Points into the model's list.
using GroupIndex = std::unordered_map<std::string, MoxGroup*>;

MoxGroup* ensure_group(MoxModel* model, GroupIndex* index, const std::string& name)
{
    auto found = index->find(name);
    if (found != index->end())
        return found->second;
    MoxGroup* group = moxAddGroup(model, name.c_str());
    index->emplace(name, group);
    return group;
}

// In file order: the groups as they first appear, the libraries as they
// are named, each chunk's first slots; then room for the group lists.
void merge_counts(MoxModel* model, std::vector<Chunk>* chunks)
{
    GroupIndex index;
    MoxGroup* current = ensure_group(model, &index, "default");
    uint64_t vertices = 0, normals = 0, texcoords = 0, triangles = 0;
    for (Chunk& chunk : *chunks) {
        if (chunk.has_library) {
            model->material_library = chunk.library;
            model->materials = std::move(chunk.materials);
            model->material_count = uint32_t(model->materials.size());
        }
        chunk.groups[0].group = current;
        for (size_t g = 1; g < chunk.groups.size(); ++g)
            chunk.groups[g].group = ensure_group(model, &index, chunk.groups[g].name);
        for (ChunkGroup& group : chunk.groups) {
            group.start = group.group->triangle_count;
            group.group->triangle_count += group.count;
        }
        current = chunk.groups[chunk.counted_end.group].group;
        chunk.first_vertex = uint32_t(vertices + 1);
        chunk.first_normal = uint32_t(normals + 1);
        chunk.first_texcoord = uint32_t(texcoords + 1);
        chunk.first_triangle = uint32_t(triangles);
        vertices += chunk.vertices;
        normals += chunk.normals;
        texcoords += chunk.texcoords;
        triangles += chunk.triangles;
    }
    model->vertex_count = uint32_t(vertices);
    model->normal_count = uint32_t(normals);
    model->texcoord_count = uint32_t(texcoords);
    model->triangle_count = uint32_t(triangles);
    for (MoxGroup* g = model->groups.get(); g; g = g->next.get())
        mox_size_unwritten(g->triangle_list, g->triangle_count);
}

// Gives the model's arrays their counted sizes, unwritten: the filling pass
// writes every slot but slot 0, whose zeros are written here.
void size_arrays(MoxModel* model)
{
    const size_t vertices = (size_t(model->vertex_count) + 1) * 3;
    const size_t normals = model->normal_count > 0 ? (size_t(model->normal_count) + 1) * 3 : 0;
    const size_t texcoords = model->texcoord_count > 0 ? (size_t(model->texcoord_count) + 1) * 2 : 0;
    mox_size_unwritten(model->vertices, vertices);
    mox_size_unwritten(model->normals, normals);
    mox_size_unwritten(model->texcoords, texcoords);
    mox_size_unwritten(model->triangles, model->triangle_count);
    for (MoxArray<float>* array : {&model->vertices, &model->normals, &model->texcoords})
        std::fill_n(array->data(), std::min<size_t>(array->size(), 3), 0.0f);
}

// The index usemtl gives name without printing: 0 for a name the library lacks.
uint32_t material_of(const std::unordered_map<std::string, uint32_t>& by_name, const std::string& name)
{
    auto found = by_name.find(name);
    return found != by_name.end() ? found->second : 0;
}

// Fills every chunk, each in a task of its own.
void fill_chunks(const ObjText& text, MoxModel* model, std::vector<Chunk>* chunks)
{
    std::unordered_map<std::string, uint32_t> material_by_name;
    for (uint32_t i = 0; i < model->material_count; ++i)
        material_by_name.emplace(model->materials[i].name, i);  // keeps the first of duplicates
    uint32_t material = 0;
    for (Chunk& chunk : *chunks) {
        chunk.material = material;
        if (chunk.counted_end.has_material)
            material = material_of(material_by_name, chunk.counted_end.material);
    }
    for (Chunk& chunk : *chunks)
        for (ChunkGroup& group : chunk.groups)
            group.list = group.group->triangle_list.data();
    MoxTriangle* triangles = model->triangles.data();
    mox_parallel_for(chunks->size(), [&](size_t c) {
        Chunk* chunk = &(*chunks)[c];
        moxFillPass(text, model, triangles, chunk, c + 1 == chunks->size(), &material_by_name);
        if (text.mapped)
            moxReleasePages(chunk->begin, size_t(chunk->end - chunk->begin));
    });
    for (const Chunk& chunk : *chunks)
        for (const ChunkGroup& group : chunk.groups)
            if (group.material_set)
                group.group->material_index = group.material;
}

// Warns of the first vertex with a coordinate the fit leaves out.
void warn_of_unfitted(const ObjText& text, const std::vector<Chunk>& chunks)
{
    for (const Chunk& chunk : chunks)
        if (chunk.unfitted) {
            moxMessage(stdout,
                       "moxFillPass() warning: vertex coordinate not finite or too large in \"%s\" line %u; "
                       "such vertices are left out of the fit.\n",
                       text.path, line_at(text, chunk.unfitted));
            return;
        }
}


// Reads the text in chunks (one when exact), both passes over every chunk.
std::unique_ptr<MoxModel> read_chunks(const ObjText& text)
{
    const char* first = moxSkipByteOrderMark(text.begin, text.end);
    const std::vector<const char*> starts =
        text.exact ? std::vector<const char*>(1, first) : moxChunkStarts(first, text.end);
    std::vector<Chunk> chunks(starts.size());
    for (size_t c = 0; c < starts.size(); ++c) {
        chunks[c].begin = starts[c];
        chunks[c].end = c + 1 < starts.size() ? starts[c + 1] : text.end;
    }
    auto model = std::make_unique<MoxModel>();
    model->path = text.path;
    mox_parallel_for(chunks.size(), [&](size_t c) { moxFirstPass(text, &chunks[c]); });
    merge_counts(model.get(), &chunks);
    size_arrays(model.get());
    // A read that is not exact holds the filling pass's messages until it
    // is known to stand.
    MoxMessageQueue held;
    MoxMessageQueue* before = text.exact ? nullptr : mox_queue_messages(&held);
    try {
        fill_chunks(text, model.get(), &chunks);
    } catch (const MoxFailure&) {
        if (text.exact)
            throw;
        mox_queue_messages(before);
        return nullptr;
    } catch (const CountsDisagree&) {
        mox_queue_messages(before);
        return nullptr;
    } catch (...) {
        // Out of memory: what was said before it is said.
        if (!text.exact) {
            mox_queue_messages(before);
            mox_print_messages(&held);
        }
        throw;
    }
    if (!text.exact) {
        mox_queue_messages(before);
        mox_print_messages(&held);
    }
    warn_of_unfitted(text, chunks);
    return model;
}

std::unique_ptr<MoxModel> read_obj(const char* path, const MoxFileBytes& bytes,
                                   const MoxLibraryOpener* open_library)
{
    try {
        ObjText text{bytes.data, bytes.data + bytes.size, path, open_library, false, bytes.mapping != nullptr};
        std::unique_ptr<MoxModel> model = read_chunks(text);
        if (!model) {
            text.exact = true;
            model = read_chunks(text);
        }
        return model;
    } catch (const std::bad_alloc&) {
        moxMessage(stderr, "moxReadOBJ() failed: out of memory reading \"%s\".\n", path);
        throw MoxFailure{1};
    }
}

}  // namespace

bool moxMayStartChunk(const char* begin, const char* p)
{
    const char c = *p;
    if (p - begin < 2 || p[-1] != '\n' || !((c >= 'a' && c <= 'z' && c != 'i' && c != 'n') || c == '#'))
        return false;
    const char* q = p - 1;  // the line before ends at q[-1]
    if (q[-1] == '\r')
        --q;
    if (q > begin && q[-1] == '\\')
        return false;  // joined to this line
    while (q > begin && (q[-1] == ' ' || q[-1] == '\t'))
        --q;
    if (q == begin || q[-1] == '\n')
        return false;  // blank
    for (; q > begin && q[-1] != ' ' && q[-1] != '\t' && q[-1] != '\n'; --q)
        if (q[-1] == 'f')
            return false;
    return true;
}

std::vector<const char*> moxChunkStarts(const char* begin, const char* end)
{
    std::vector<const char*> starts(1, begin);
    const uint64_t size = uint64_t(end - begin);
    uint64_t chunk_bytes = moxTunables.chunk_bytes;
    if (chunk_bytes == 0) {
        const unsigned threads = moxThreadCount();
        if (size < mox_parallel_read_bytes || threads == 1)
            return starts;
        // Two chunks for each thread, taken as threads come free, so that a
        // thread held up by other work on the machine delays half a share.
        chunk_bytes = std::max<uint64_t>(size / (2 * uint64_t(threads)), mox_least_chunk_bytes);
    }
    const char* p = begin;
    while (uint64_t(end - p) > chunk_bytes) {
        p += chunk_bytes;
        // The next line start from there where a chunk may start.
        if (p[-1] != '\n') {
            const void* nl = std::memchr(p, '\n', size_t(end - p));
            p = nl ? static_cast<const char*>(nl) + 1 : end;
        }
        while (p < end && !moxMayStartChunk(begin, p)) {
            const void* nl = std::memchr(p, '\n', size_t(end - p));
            p = nl ? static_cast<const char*>(nl) + 1 : end;
        }
        if (p >= end)
            break;
        starts.push_back(p);
    }
    return starts;
}

std::unique_ptr<MoxModel> moxReadOBJ(const char* path)
{
    MoxFileBytes bytes;
    switch (moxReadFileBytes(path, &bytes)) {
    case MoxFileResult::cannot_open:
        moxMessage(stderr, "moxReadOBJ() failed: can't open data file \"%s\".\n", path);
        throw MoxFailure{1};
    case MoxFileResult::cannot_read:
        moxMessage(stderr, "moxReadOBJ() failed: can't read data file \"%s\".\n", path);
        throw MoxFailure{1};
    case MoxFileResult::ok:
        break;
    }
    return read_obj(path, bytes, nullptr);
}

std::unique_ptr<MoxModel> moxReadOBJText(const char* path, std::string_view text,
                                         const MoxLibraryOpener& open_library)
{
    MoxFileBytes bytes;
    moxHoldText(text, &bytes);
    return read_obj(path, bytes, &open_library);
}
