// moxinfo PATH: reads and prepares an OBJ model as the program does and
// prints what the model library made of it, one fact per line.
#include "model/mox.h"
#include "platform/platform.h"

#include <cstdio>
#include <new>

static void print_model(const MoxModel* model, uint32_t normals_read)
{
    std::printf("vertices: %u\n", model->vertex_count);
    std::printf("normals: %u\n", normals_read);
    std::printf("texcoords: %u\n", model->texcoord_count);
    std::printf("triangles: %u\n", model->triangle_count);
    std::printf("groups: %u\n", model->group_count);
    std::printf("materials: %u\n", model->material_count);
    for (const MoxGroup* group = model->groups.get(); group; group = group->next.get())
        std::printf("group \"%s\": triangles=%u material=%u\n", group->name.c_str(),
                    group->triangle_count, group->material_index);
    for (uint32_t i = 0; i < model->material_count; ++i) {
        const MoxMaterial& m = model->materials[i];
        std::printf("material %u \"%s\": diffuse=%g %g %g ambient=%g %g %g specular=%g %g %g "
                    "shininess=%g\n",
                    i, m.name.c_str(), m.diffuse[0], m.diffuse[1], m.diffuse[2], m.ambient[0],
                    m.ambient[1], m.ambient[2], m.specular[0], m.specular[1], m.specular[2],
                    m.shininess);
    }
    // Bounds of vertices 1..vertex_count; all zero for a model without vertices.
    float low[3] = {0, 0, 0};
    float high[3] = {0, 0, 0};
    for (uint32_t v = 1; v <= model->vertex_count; ++v) {
        for (int k = 0; k < 3; ++k) {
            float x = model->vertices[3 * size_t(v) + k];
            if (v == 1 || x < low[k])
                low[k] = x;
            if (v == 1 || x > high[k])
                high[k] = x;
        }
    }
    std::printf("bounds: %g %g %g %g %g %g\n", low[0], low[1], low[2], high[0], high[1], high[2]);
    std::printf("vertex normals: %u\n", model->normal_count);
}

int main(int argc, char** argv)
{
    // Lines reach a pipe or file as they are written, in order with standard
    // error's, with \n line ends on every system.
    line_by_line_output();
    if (argc != 2) {
        std::fprintf(stderr, "usage: moxinfo PATH\n");
        return 2;
    }
    const char* stage = "reading";
    try {
        std::unique_ptr<MoxModel> model = moxReadOBJ(argv[1]);
        uint32_t normals_read = model->normal_count;
        stage = "preparing";
        moxPrepareModel(model.get());
        print_model(model.get(), normals_read);
    } catch (const MoxFailure& failure) {
        return failure.status;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "moxinfo: out of memory %s \"%s\".\n", stage, argv[1]);
        return 1;
    }
    return 0;
}
