#include "tools/make_models/models.h"
#include "tools/make_models/shapes.h"

Mesh make_rose()
{
    Mesh mesh;
    mesh.title = "rose";
    add_material(mesh, "a", {0.8, 0.2, 0.2}, 0.8, 0.3, 100);
    add_material(mesh, "b", {0.2, 0.2, 0.8}, 0.8, 0.3, 100);
    add_ellipsoid(mesh, "one", "a", frame_at({0, 0, 0}), {1, 0.5, 0.7}, 24, 32);
    add_capsule(mesh, "two", "b", {-1, 0, 0}, {1, 1, 0}, 0.2, 16);
    add_lathe(mesh, "three", "b", frame_at({1, -1, 0}), {{0, 0}, {0.3, 0}, {0.4, 0.5}, {0.2, 0.8}}, 24);
    return mesh;
}
