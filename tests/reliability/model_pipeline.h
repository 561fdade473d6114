// What the program does with a model file, without a window: read it, fit it
// into the unit cube, give it facet and vertex normals and draw it. Without a
// current OpenGL context every GL call does nothing, so drawing exercises
// only the library's own array accesses. Shared by the fuzz targets and the
// bad-input tests.
#pragma once

#include "model/mox.h"

#include <memory>
#include <string>
#include <vector>

// Prepares a model that has been read and draws it.
inline void prepare_and_draw(MoxModel* model)
{
    moxPrepareModel(model);
    moxDraw(model, MOX_RENDER_SMOOTH | MOX_RENDER_MATERIAL);  // the program's mode
    moxDraw(model, MOX_RENDER_FLAT | MOX_RENDER_COLOR);
}

// Reads, prepares and draws the model at path. Throws MoxFailure as the reader does.
inline std::unique_ptr<MoxModel> run_model_pipeline(const char* path)
{
    std::unique_ptr<MoxModel> model = moxReadOBJ(path);
    if (model)
        prepare_and_draw(model.get());
    return model;
}

// Whether a slot array numbered from 1 holds exactly `count` entries of
// `width` floats (an array without entries may also be absent).
inline bool slots_match(const MoxArray<float>& array, uint32_t count, size_t width)
{
    return array.size() == (static_cast<size_t>(count) + 1) * width || (count == 0 && array.empty());
}

// The first way a prepared model breaks the shape of the records that the
// library's steps rely on (counts matching arrays, group list and indices
// within bounds), or "" when it has none.
inline std::string model_shape_fault(const MoxModel& m)
{
    if (m.vertices.size() != (static_cast<size_t>(m.vertex_count) + 1) * 3)
        return "vertices do not match vertex_count";
    if (!slots_match(m.normals, m.normal_count, 3))
        return "normals do not match normal_count";
    if (!slots_match(m.texcoords, m.texcoord_count, 2))
        return "texcoords do not match texcoord_count";
    if (!slots_match(m.facet_normals, m.facet_normal_count, 3))
        return "facet_normals do not match facet_normal_count";
    if (m.triangles.size() != m.triangle_count)
        return "triangles do not match triangle_count";
    if (m.materials.size() != m.material_count)
        return "materials do not match material_count";
    if (!m.groups)
        return "no group";
    uint32_t groups = 0;
    for (const MoxGroup* g = m.groups.get(); g; g = g->next.get()) {
        ++groups;
        if (g->triangle_count > g->triangle_list.size())
            return "group '" + g->name + "' counts more triangles than its list holds";
        for (uint32_t i = 0; i < g->triangle_count; ++i)
            if (g->triangle_list[i] >= m.triangle_count)
                return "group '" + g->name + "' lists a triangle past the end";
        if (m.material_count > 0 && g->material_index >= m.material_count)
            return "group '" + g->name + "' has a material past the end";
    }
    if (groups != m.group_count)
        return "group_count does not match the group list";
    return "";
}
