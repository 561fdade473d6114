// Deterministic generator of the benchmark's input models: tori written as
// Wavefront OBJ text, the same bytes on every machine and every run.
#pragma once

#include <string>

// What one generated file holds.
struct TorusShape {
    int rings;          // steps around the main circle
    int sides;          // steps around the tube; triangles = 2 * rings * sides
    int groups;         // g statements, each over a band of rings
    bool full;          // v, vt, vn and "f a/b/c" triangles with usemtl/mtllib; else position-only quads
};

// Writes path (and, for full files, the .mtl library beside it named after
// the file). Returns false when a file cannot be written.
bool write_torus_obj(const std::string& path, const TorusShape& shape);

// Writes the file only when it is missing or its size differs from what the
// shape produces; returns false on a write failure.
bool ensure_torus_obj(const std::string& path, const TorusShape& shape);

// Number of triangles a shape yields.
long torus_triangles(const TorusShape& shape);
