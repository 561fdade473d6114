// The seven sample models and the writing of one.
#include "tools/make_models/sample_models.h"

#include "tools/make_models/models.h"

// Ties each model's file names to the function that builds it, and turns one such entry into files
// by building, centring and writing the mesh.
const SampleModel sample_models[7] = {
    {"soccerball", "soccerball.mtl", make_soccerball},
    {"figure", "figure.mtl", make_figure},
    {"f-16", "f-16.mtl", make_jet},
    {"dolphins", "dolphins.mtl", make_dolphins},
    {"flowers", "flowers.mtl", make_flowers},
    {"porsche", "porsche.mtl", make_porsche},
    {"rose+vase", "rose+vase.mtl", make_rose},
};

bool write_sample_model(const SampleModel& model, const std::string& dir, int* triangles, size_t* groups)
{
    Mesh mesh = model.make();
    centre_mesh(mesh);
    if (!write_mesh(mesh, dir, model.base, model.mtl_name))
        return false;
    // Filled in only after both files are written, so a failure leaves the caller's values as they
    // were.
    if (triangles)
        *triangles = triangle_count(mesh);
    if (groups)
        *groups = mesh.groups.size();
    return true;
}
