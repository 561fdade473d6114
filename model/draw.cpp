// Model drawing in immediate mode, group by group. Flags the model cannot
// honour are dropped for the call with a warning on standard output.
#include <GL/gl.h>

#include <cstdio>

#include "model/messages.h"
#include "model/mox.h"
#include "model/slots.h"

namespace {

// What a render-mode flag needs of the model.
enum class Needs { facet_normals, normals, texcoords, materials, not_smooth, not_material };

// The checks, in the order they are made: each tests the mode as the checks
// before it have left it, and drops its flag with its warning when the
// model or the mode lacks what the flag needs.
struct DrawCheck {
    unsigned flag;
    Needs needs;
    const char* warning;
};

constexpr DrawCheck draw_checks[] = {
    {MOX_RENDER_FLAT, Needs::facet_normals,
     "moxDraw() warning: flat render mode requested with no facet normals defined.\n"},
    {MOX_RENDER_SMOOTH, Needs::normals, "moxDraw() warning: smooth render mode requested with no normals defined.\n"},
    {MOX_RENDER_TEXTURE, Needs::texcoords,
     "moxDraw() warning: texture render mode requested with no texture coordinates defined.\n"},
    {MOX_RENDER_FLAT, Needs::not_smooth,
     "moxDraw() warning: flat render mode requested and smooth render mode requested (using smooth).\n"},
    {MOX_RENDER_COLOR, Needs::materials, "moxDraw() warning: color render mode requested with no materials defined.\n"},
    {MOX_RENDER_MATERIAL, Needs::materials,
     "moxDraw() warning: material render mode requested with no materials defined.\n"},
    {MOX_RENDER_COLOR, Needs::not_material,
     "moxDraw() warning: color and material render mode requested using only material mode.\n"},
};

bool has(const MoxModel* model, unsigned mode, Needs needs)
{
    switch (needs) {
    case Needs::facet_normals: return !model->facet_normals.empty();
    case Needs::normals: return !model->normals.empty();
    case Needs::texcoords: return !model->texcoords.empty();
    case Needs::materials: return !model->materials.empty();
    case Needs::not_smooth: return !(mode & MOX_RENDER_SMOOTH);
    case Needs::not_material: return !(mode & MOX_RENDER_MATERIAL);
    }
    return true;
}

}  // namespace

void moxDraw(const MoxModel* model, unsigned mode)
{
    const unsigned requested = mode;
    for (const DrawCheck& check : draw_checks) {
        if ((mode & check.flag) && !has(model, mode, check.needs)) {
            mox_message(stdout, "%s", check.warning);
            mode &= ~check.flag;
        }
    }
    // A warning is seen before any drawing, also when standard output is a file.
    if (mode != requested) std::fflush(stdout);

    const bool flat = mode & MOX_RENDER_FLAT, smooth = mode & MOX_RENDER_SMOOTH;
    const bool texture = mode & MOX_RENDER_TEXTURE;
    const bool color = mode & MOX_RENDER_COLOR, material = mode & MOX_RENDER_MATERIAL;

    if (color)
        glEnable(GL_COLOR_MATERIAL);
    else if (material)
        glDisable(GL_COLOR_MATERIAL);

    const MoxArray<MoxTriangle>& triangles = model->triangles;
    for (const MoxGroup* group = model->groups.get(); group; group = group->next.get()) {
        if (material || color) {
            // A material number beyond the array falls back to material 0.
            const uint32_t index = group->material_index < model->materials.size() ? group->material_index : 0;
            const MoxMaterial& m = model->materials[index];
            if (material) {
                glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.ambient);
                glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse);
                glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular);
                glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
            }
            if (color) glColor3fv(m.diffuse);
        }

        glBegin(GL_TRIANGLES);
        const size_t entries =
            group->triangle_count < group->triangle_list.size() ? group->triangle_count : group->triangle_list.size();
        for (size_t e = 0; e < entries; ++e) {
            const uint32_t t = group->triangle_list[e];
            if (t >= triangles.size()) continue;
            const MoxTriangle& triangle = triangles[t];
            if (flat) glNormal3fv(mox_slot(model->facet_normals, 3, triangle.facet_index));
            for (int k = 0; k < 3; ++k) {
                if (smooth) glNormal3fv(mox_slot(model->normals, 3, triangle.normal_index[k]));
                if (texture) glTexCoord2fv(mox_slot(model->texcoords, 2, triangle.texcoord_index[k]));
                glVertex3fv(mox_slot(model->vertices, 3, triangle.vertex_index[k]));
            }
        }
        glEnd();
    }
}
