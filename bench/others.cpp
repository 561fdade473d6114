// Wrappers over the other OBJ readers, each compiled only when found.
#include "bench/others.h"

#include <cstdio>
#include <string>
#include <thread>

#ifdef ORBILUX_HAVE_TINYOBJ
#include <tiny_obj_loader.h>
#endif
#ifdef ORBILUX_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif
#ifdef ORBILUX_HAVE_FAST_OBJ
#include <fast_obj.h>  // its implementation is compiled in fast_obj_impl.c
#endif
#ifdef ORBILUX_HAVE_RAPIDOBJ
#include <rapidobj.hpp>
#endif

// # does not expand its argument, so the second macro expands it first. Used directly, this one
// would give a version macro's name instead of its number.
#define ORBILUX_TEXT(x) #x
#define ORBILUX_VERSION_TEXT(x) ORBILUX_TEXT(x)

#ifdef ORBILUX_HAVE_TINYOBJ
namespace {
std::string directory_of(const char* path)
{
    // LoadObj gets this as the folder for material libraries, with its final slash; it is empty
    // for a bare file name.
    std::string text(path);
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}
}  // namespace

bool have_tinyobj() { return true; }
long tinyobj_read(const char* path)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    std::string base = directory_of(path);
    // Triangulation is LoadObj's default, so each entry of num_face_vertices counted below stands
    // for one triangle. Warnings do not make the read fail.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path, base.c_str()))
        return -1;
    long triangles = 0;
    for (const tinyobj::shape_t& shape : shapes)
        triangles += static_cast<long>(shape.mesh.num_face_vertices.size());
    return triangles;
}
#else
bool have_tinyobj() { return false; }
long tinyobj_read(const char*) { return -1; }
#endif

#ifdef ORBILUX_HAVE_ASSIMP
bool have_assimp() { return true; }
long assimp_read(const char* path)
{
    // The importer owns the scene and frees it on return, so the counting has to happen while it
    // is alive.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
    if (!scene)
        return -1;
    long triangles = 0;
    // Counts the scene's mesh list directly, each mesh once, however often nodes refer to it.
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        triangles += static_cast<long>(scene->mMeshes[m]->mNumFaces);
    return triangles;
}
#else
bool have_assimp() { return false; }
long assimp_read(const char*) { return -1; }
#endif

#ifdef ORBILUX_HAVE_FAST_OBJ
bool have_fast_obj() { return true; }
const char* fast_obj_version()
{
    // Adjacent literals are joined by the compiler: 1 and 3 would give "1.3".
    return ORBILUX_VERSION_TEXT(FAST_OBJ_VERSION_MAJOR) "." ORBILUX_VERSION_TEXT(FAST_OBJ_VERSION_MINOR);
}
long fast_obj_read_count(const char* path)
{
    fastObjMesh* mesh = fast_obj_read(path);
    if (!mesh) {
        std::fprintf(stderr, "fast_obj: %s could not be read\n", path);
        return -1;
    }
    // Faces are kept as read; an "l" statement is a face flagged as a line.
    long triangles = 0;
    // A fan over n corners has n - 2 triangles, so a quad counts 2. Faces under 3 corners are
    // skipped, which also keeps the unsigned subtraction from wrapping. face_lines may be null and
    // is tested first.
    for (unsigned f = 0; f < mesh->face_count; ++f)
        if (mesh->face_vertices[f] >= 3 && !(mesh->face_lines && mesh->face_lines[f]))
            triangles += mesh->face_vertices[f] - 2;
    // The mesh belongs to this function and is released only after its arrays have been counted.
    fast_obj_destroy(mesh);
    return triangles;
}
#else
bool have_fast_obj() { return false; }
const char* fast_obj_version() { return ""; }
long fast_obj_read_count(const char*) { return -1; }
#endif

#ifdef ORBILUX_HAVE_RAPIDOBJ
bool have_rapidobj() { return true; }
const char* rapidobj_version()
{
    return ORBILUX_VERSION_TEXT(RAPIDOBJ_VERSION_MAJOR) "." ORBILUX_VERSION_TEXT(
        RAPIDOBJ_VERSION_MINOR) "." ORBILUX_VERSION_TEXT(RAPIDOBJ_VERSION_PATCH);
}
unsigned rapidobj_threads(long file_bytes)
{
    // Compares with the header's own limit, so the answer follows the version built in. A file of
    // exactly that size still counts as small.
    if (file_bytes <= static_cast<long>(rapidobj::detail::kSingleThreadCutoff))
        return 1;
    return std::thread::hardware_concurrency();
}
long rapidobj_read(const char* path, bool triangulate)
{
    // Its defaults: every hardware thread, the material library loaded from
    // the file's folder and required when the file names one.
    rapidobj::Result result = rapidobj::ParseFile(path);
    // Runs only after a successful parse; its own failure then falls into the same check as a
    // parse error.
    if (!result.error && triangulate)
        rapidobj::Triangulate(result);  // sets result.error when it fails
    if (result.error) {
        // The line number and text are printed only when the error carries a line.
        if (result.error.line_num > 0)
            std::fprintf(stderr, "rapidobj: %s: %s (line %zu: %s)\n", path, result.error.code.message().c_str(),
                         result.error.line_num, result.error.line.c_str());
        else
            std::fprintf(stderr, "rapidobj: %s: %s\n", path, result.error.code.message().c_str());
        return -1;
    }
    // Untriangulated, a face keeps its corner count; triangulated, every face has 3.
    long triangles = 0;
    // Both modes give the same total for a quad: 4 - 2 = 2 as read, or 1 + 1 once split. Faces
    // under 3 corners add nothing.
    for (const rapidobj::Shape& shape : result.shapes)
        for (uint8_t corners : shape.mesh.num_face_vertices)
            if (corners >= 3)
                triangles += corners - 2;
    return triangles;
}
#else
bool have_rapidobj() { return false; }
const char* rapidobj_version() { return ""; }
// Zero here means the reader is not built in.
unsigned rapidobj_threads(long) { return 0; }
long rapidobj_read(const char*, bool) { return -1; }
#endif
