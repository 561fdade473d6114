// Model drawing in immediate mode, group by group. Flags the model cannot
// honour are dropped for the call with a warning on standard output.
#include <GL/gl.h>

#include <cstdio>

#include "model/messages.h"
#include "model/mox.h"
#include "model/slots.h"

// Settles which render flags the model's arrays can support, then walks the linked list of groups
// and sends each group's triangles to OpenGL between its own glBegin and glEnd. The model is only
// read; what changes is the state of the current GL context, which must exist before the call.
// Colour or material is set once per group, normals per triangle or per corner. With no flags
// left, bare vertices are still drawn.
void moxDraw(const MoxModel* model, unsigned mode)
{
    const unsigned requested = mode;
    if ((mode & MOX_RENDER_FLAT) && model->facet_normals.empty()) {
        moxMessage(stdout, "moxDraw() warning: flat render mode requested with no facet normals defined.\n");
        mode &= ~MOX_RENDER_FLAT;
    }
    if ((mode & MOX_RENDER_SMOOTH) && model->normals.empty()) {
        moxMessage(stdout, "moxDraw() warning: smooth render mode requested with no normals defined.\n");
        mode &= ~MOX_RENDER_SMOOTH;
    }
    if ((mode & MOX_RENDER_TEXTURE) && model->texcoords.empty()) {
        moxMessage(stdout, "moxDraw() warning: texture render mode requested with no texture coordinates defined.\n");
        mode &= ~MOX_RENDER_TEXTURE;
    }
    // Comes after the checks for missing arrays, so smooth wins only when it can be drawn: flat
    // and smooth requested without normals has already lost smooth and stays flat.
    if ((mode & MOX_RENDER_FLAT) && (mode & MOX_RENDER_SMOOTH)) {
        moxMessage(stdout, "moxDraw() warning: flat render mode requested and smooth render mode requested (using smooth).\n");
        mode &= ~MOX_RENDER_FLAT;
    }
    if ((mode & MOX_RENDER_COLOR) && model->materials.empty()) {
        moxMessage(stdout, "moxDraw() warning: color render mode requested with no materials defined.\n");
        mode &= ~MOX_RENDER_COLOR;
    }
    if ((mode & MOX_RENDER_MATERIAL) && model->materials.empty()) {
        moxMessage(stdout, "moxDraw() warning: material render mode requested with no materials defined.\n");
        mode &= ~MOX_RENDER_MATERIAL;
    }
    if ((mode & MOX_RENDER_COLOR) && (mode & MOX_RENDER_MATERIAL)) {
        moxMessage(stdout, "moxDraw() warning: color and material render mode requested using only material mode.\n");
        mode &= ~MOX_RENDER_COLOR;
    }
    // A warning is seen before any drawing, also when standard output is a file.
    if (mode != requested) std::fflush(stdout);

    const bool flat = mode & MOX_RENDER_FLAT, smooth = mode & MOX_RENDER_SMOOTH;
    const bool texture = mode & MOX_RENDER_TEXTURE;
    const bool color = mode & MOX_RENDER_COLOR, material = mode & MOX_RENDER_MATERIAL;

    // With neither flag the caller's setting stays as it was. Material mode turns colour tracking
    // off, since the current colour would otherwise override the tracked material values.
    if (color)
        glEnable(GL_COLOR_MATERIAL);
    else if (material)
        glDisable(GL_COLOR_MATERIAL);

    const std::vector<MoxTriangle>& triangles = model->triangles;
    for (const MoxGroup* group = model->groups.get(); group; group = group->next.get()) {
        if (material || color) {
            // A material number beyond the array falls back to material 0.
            const uint32_t index = group->material_index < model->materials.size() ? group->material_index : 0;
            // Index 0 is valid here because both flags were cleared above if materials is empty.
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
        // The smaller of the two sizes bounds the loop: a count of 5 with 3 listed entries draws
        // 3.
        const size_t entries =
            group->triangle_count < group->triangle_list.size() ? group->triangle_count : group->triangle_list.size();
        for (size_t e = 0; e < entries; ++e) {
            const uint32_t t = group->triangle_list[e];
            // Skipping the whole triangle keeps the vertices in threes, so later triangles stay
            // aligned.
            if (t >= triangles.size()) continue;
            const MoxTriangle& triangle = triangles[t];
            // One normal before the three vertices serves them all, as GL keeps the current normal
            // until it is changed.
            if (flat) glNormal3fv(mox_slot(model->facet_normals, 3, triangle.facet_index));
            for (int k = 0; k < 3; ++k) {
                // Normal and texture coordinate must precede glVertex3fv, which emits the corner
                // with the values current at that moment.
                if (smooth) glNormal3fv(mox_slot(model->normals, 3, triangle.normal_index[k]));
                if (texture) glTexCoord2fv(mox_slot(model->texcoords, 2, triangle.texcoord_index[k]));
                glVertex3fv(mox_slot(model->vertices, 3, triangle.vertex_index[k]));
            }
        }
        glEnd();
    }
}
