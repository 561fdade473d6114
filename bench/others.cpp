// Wrappers over tinyobjloader and assimp, each compiled only when found.
#include "bench/others.h"

#include <string>

#ifdef ORBILUX_HAVE_TINYOBJ
#include <tiny_obj_loader.h>
#endif
#ifdef ORBILUX_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

#ifdef ORBILUX_HAVE_TINYOBJ
namespace {
std::string directory_of(const char* path)
{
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
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
    if (!scene)
        return -1;
    long triangles = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        triangles += static_cast<long>(scene->mMeshes[m]->mNumFaces);
    return triangles;
}
#else
bool have_assimp() { return false; }
long assimp_read(const char*) { return -1; }
#endif
