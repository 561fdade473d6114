// mox: the model library. Reads Wavefront OBJ files with MTL material
// libraries, fits a model into the cube from -1 to 1, computes facet and
// vertex normals and draws the model with OpenGL in immediate mode.
//
// Numbering follows OBJ: vertices, normals, texture coordinates and facet
// normals are numbered from 1; each such array holds (count + 1) slots and
// slot 0 holds nothing. Triangles, materials and group triangle lists are
// numbered from 0. An absent array is an empty vector with a count of 0.
//
// Every diagnostic is one line. A condition the library cannot go on from
// prints its line and throws MoxFailure; the program turns that into the
// process exit, tests and fuzz targets catch it.
//
// Threads. moxReadOBJ, moxReadOBJText, moxPrepareModel, moxFitUnitCube,
// moxFaceNormals and moxVertexNormals may split their work over several
// threads: the calling thread and helpers that the library starts when a
// large file or model first needs them and keeps, asleep, for the rest of
// the process. The call returns when all of its work is done; its results
// and messages are the same, byte for byte, on any number of threads, and
// the messages are printed on the calling thread in the order one thread
// would print them. A file under 4 MiB is read, and a model of fewer than
// moxTunables.range_elements vertices and triangles is prepared, by the
// calling thread alone. The number of threads is moxThreadCount(): one per
// processor the process may run on, or moxTunables.threads; always 1 while
// the process's address space is limited (RLIMIT_AS) and in the child of a
// fork. moxDraw, the lookups and moxReadMTL use the calling thread alone.
//
// One model is used from one thread at a time: the library locks nothing
// of a model's. Two threads may read or prepare two models at once; the
// second step to ask for the helpers while another step has them runs on
// its own calling thread alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Render-mode flags for moxDraw, combined with bitwise or.
constexpr unsigned MOX_RENDER_FLAT = 1;      // one normal per triangle: its facet normal
constexpr unsigned MOX_RENDER_SMOOTH = 2;    // one normal per corner, from normals
constexpr unsigned MOX_RENDER_TEXTURE = 4;   // one texture coordinate per corner
constexpr unsigned MOX_RENDER_COLOR = 8;     // per group, glColor from the material's diffuse colour
constexpr unsigned MOX_RENDER_MATERIAL = 16; // per group, the whole material, front and back

// The allocator of the model's arrays: sizing an array gives its elements
// no value (default initialisation, where std::vector would write zeros), so
// that the step that fills a large array writes each element once, in the
// task that owns it, and a fresh page is first touched by the thread that
// fills it. Everything else is as std::allocator.
template <class T>
struct MoxUnwrittenAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = MoxUnwrittenAllocator<U>;
    };
    MoxUnwrittenAllocator() = default;
    template <class U>
    MoxUnwrittenAllocator(const MoxUnwrittenAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A model's array: a std::vector whose resize leaves new elements unwritten.
template <class T>
using MoxArray = std::vector<T, MoxUnwrittenAllocator<T>>;

// Thrown after a fatal diagnostic has been printed; the caller ends the
// process with `status` (always 1 for the library's own conditions).
struct MoxFailure {
    int status;
};

// One material of an MTL library. Colours are red, green, blue, alpha;
// shininess is on OpenGL's scale of 0 to 128.
struct MoxMaterial {
    std::string name;
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float shininess;
};

// One triangle: slot numbers (from 1) of its corners' position, normal and
// texture coordinate, and of its facet normal.
struct MoxTriangle {
    uint32_t vertex_index[3];
    uint32_t normal_index[3];
    uint32_t texcoord_index[3];
    uint32_t facet_index;
};

// A named set of triangles drawn with one material; groups form a singly
// linked list owned by the model, each group owning the rest of the list.
struct MoxGroup {
    std::string name;
    uint32_t triangle_count = 0;
    MoxArray<uint32_t> triangle_list;      // indices into MoxModel::triangles
    uint32_t material_index = 0;          // index into MoxModel::materials
    std::unique_ptr<MoxGroup> next;
};

// A whole model. It owns every array, text, group and material; releasing
// the model (dropping its unique_ptr) releases all of them.
struct MoxModel {
    std::string path;                // the path given to moxReadOBJ
    std::string material_library;    // last mtllib name; empty when the file has none
    uint32_t vertex_count = 0;
    MoxArray<float> vertices;       // 3 floats per slot, (vertex_count + 1) slots, always present
    uint32_t normal_count = 0;
    MoxArray<float> normals;        // 3 floats per slot, (normal_count + 1) slots, or empty
    uint32_t texcoord_count = 0;
    MoxArray<float> texcoords;      // 2 floats per slot, (texcoord_count + 1) slots, or empty
    uint32_t facet_normal_count = 0;
    MoxArray<float> facet_normals;    // 3 floats per slot, (triangle_count + 1) slots, or empty
    uint32_t triangle_count = 0;
    MoxArray<MoxTriangle> triangles;      // triangle_count entries, in file order
    uint32_t material_count = 0;
    std::vector<MoxMaterial> materials;  // material_count entries; 0 is "default"; empty without a library
    uint32_t group_count = 0;
    std::unique_ptr<MoxGroup> groups;    // head of the group list

    MoxModel() = default;
    MoxModel(const MoxModel&) = delete;
    MoxModel& operator=(const MoxModel&) = delete;
    ~MoxModel();  // releases the group list one group at a time (no deep recursion)
};

// The library's tunables, in one record: benchmarks and tests set them; the
// program leaves them as they are.
struct MoxTunables {
    unsigned threads = 0;          // threads at most; 0: one per processor the process may run on
    size_t chunk_bytes = 0;        // a large file's chunks hold at least this many bytes; 0: two chunks per
                                   // thread, so that a thread held up elsewhere delays half a share (tests
                                   // set 1: a chunk starts at every line where one may)
    size_t range_elements = 32768; // a preparation step's ranges hold at least this many elements, so
                                   // that small models are prepared in the calling thread alone
};
extern MoxTunables moxTunables;

// Keeps the tunables as they are when it is made and puts them back when it
// goes: a test or benchmark sets what it needs in between.
struct MoxTunablesGuard {
    MoxTunables saved = moxTunables;
    MoxTunablesGuard() = default;
    MoxTunablesGuard(const MoxTunablesGuard&) = delete;
    MoxTunablesGuard& operator=(const MoxTunablesGuard&) = delete;
    ~MoxTunablesGuard() { moxTunables = saved; }
};

// The number of threads a step may use now: at least 1, at most 32.
unsigned moxThreadCount();

// Lookups used while a model is built.
MoxGroup* moxLookupGroup(MoxModel* model, const char* name);   // the group named name, or nullptr
MoxGroup* moxEnsureGroup(MoxModel* model, const char* name);   // that group, added at the head if missing
uint32_t moxFindMaterial(MoxModel* model, const char* name);   // lowest index with that name; else prints and gives 0

// Readers. moxReadOBJ never returns without a model: an unreadable file
// prints its line and throws MoxFailure. A UTF-8 byte-order mark at the
// start of an OBJ or MTL file is skipped, and a backslash at the end of a
// line joins it with the next.
std::unique_ptr<MoxModel> moxReadOBJ(const char* path);
void moxReadMTL(MoxModel* model, const char* name);  // library name relative to the directory of model->path

// Gives the text of the material library file_name, as moxReadMTL composes
// it; false when there is no such file (it cannot be opened).
using MoxLibraryOpener = std::function<bool(const std::string& file_name, std::string* text)>;

// Reads an OBJ model from text in memory as moxReadOBJ reads the file at
// path, with the same results and messages: path names it in messages and
// in the model, and its material libraries come from open_library.
std::unique_ptr<MoxModel> moxReadOBJText(const char* path, std::string_view text,
                                         const MoxLibraryOpener& open_library);

// The crease angle in degrees at which the program prepares every model:
// at a vertex, facets that meet at a smaller angle share one averaged normal.
constexpr float mox_crease_angle = 90.0f;

// Preparation. moxPrepareModel is what the program does to every model it
// reads: moxFitUnitCube, moxFaceNormals, moxVertexNormals at mox_crease_angle.
// Coordinates beyond half the largest float, infinities and NaNs are left
// out of the fit (with them the cube's extent would overflow); the OBJ
// reader warns of the first vertex that has one.
void moxPrepareModel(MoxModel* model);
float moxFitUnitCube(MoxModel* model);   // centre on the origin, scale into -1..1; returns the factor
void moxFaceNormals(MoxModel* model);    // one unit facet normal per triangle
void moxVertexNormals(MoxModel* model, float angle);  // averaged corner normals within a crease angle (degrees)

// Small vector operations on three consecutive floats.
float moxAbsOf(float x);
float moxMaxOf(float a, float b);
void moxCross3(const float* a, const float* b, float* r);  // r = a x b; r distinct from a and b
void moxNormalize3(float* v);                             // v /= |v|, in place
double moxDot3(const float* a, const float* b);

// Drawing: sends the model to the current OpenGL context, group by group.
// Must be called outside glBegin/glEnd. Flags the model cannot honour are
// dropped for this call with a warning.
void moxDraw(const MoxModel* model, unsigned mode);
