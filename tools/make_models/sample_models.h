// The seven sample models: their file names and their makers, and the
// writing of one into a folder.
#pragma once

#include "tools/make_models/mesh.h"

#include <string>

struct SampleModel {
    const char* base;      // OBJ file name without ".obj"
    const char* mtl_name;  // its material library, beside it
    Mesh (*make)();
};

extern const SampleModel sample_models[7];

// Makes the model, centres it and writes DIR/BASE.obj and DIR/MTLNAME; on
// failure prints why on standard error and returns false. triangles and
// groups, when given, receive what was written.
bool write_sample_model(const SampleModel& model, const std::string& dir, int* triangles = nullptr,
                        size_t* groups = nullptr);
