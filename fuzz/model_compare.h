// Compares two models read (and prepared) from the same file, field by field
// and bit for bit (NaN coordinates included), for the checks that the
// readers' block size, chunks and threads never change what a file reads as.
#pragma once

#include "model/mox.h"

#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

template <typename Array>
bool same_bits(const Array& a, const Array& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

inline bool same_material(const MoxMaterial& a, const MoxMaterial& b)
{
    return a.name == b.name && std::memcmp(a.diffuse, b.diffuse, sizeof a.diffuse) == 0 &&
           std::memcmp(a.ambient, b.ambient, sizeof a.ambient) == 0 &&
           std::memcmp(a.specular, b.specular, sizeof a.specular) == 0 &&
           std::memcmp(&a.shininess, &b.shininess, sizeof a.shininess) == 0;
}

// The first field in which the two models differ, or "" when they are alike.
inline std::string model_difference(const MoxModel& a, const MoxModel& b)
{
    if (a.material_library != b.material_library)
        return "material_library";
    if (a.vertex_count != b.vertex_count || !same_bits(a.vertices, b.vertices))
        return "vertices";
    if (a.normal_count != b.normal_count || !same_bits(a.normals, b.normals))
        return "normals";
    if (a.texcoord_count != b.texcoord_count || !same_bits(a.texcoords, b.texcoords))
        return "texcoords";
    if (a.facet_normal_count != b.facet_normal_count || !same_bits(a.facet_normals, b.facet_normals))
        return "facet normals";
    if (a.triangle_count != b.triangle_count || !same_bits(a.triangles, b.triangles))
        return "triangles";
    if (a.material_count != b.material_count || a.materials.size() != b.materials.size())
        return "material count";
    for (size_t i = 0; i < a.materials.size(); ++i)
        if (!same_material(a.materials[i], b.materials[i]))
            return "material " + std::to_string(i);
    if (a.group_count != b.group_count)
        return "group_count";
    const MoxGroup* ga = a.groups.get();
    const MoxGroup* gb = b.groups.get();
    for (; ga && gb; ga = ga->next.get(), gb = gb->next.get())
        if (ga->name != gb->name || ga->triangle_count != gb->triangle_count ||
            ga->material_index != gb->material_index || !same_bits(ga->triangle_list, gb->triangle_list))
            return "group '" + ga->name + "'";
    if (ga || gb)
        return "group list";
    return "";
}

}  // namespace fuzz
