// The sample models of the program's model table, and loading one the way
// the program prepares it, with everything the library prints captured.
#pragma once

#include "model/mox.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

void PrintTo(const ModelEntry& entry, std::ostream* os);                       // its path, in failures
std::string sample_test_name(const testing::TestParamInfo<ModelEntry>& info);  // its label without punctuation

// Reads, fits, and computes facet and 90-degree vertex normals; `printed`
// receives all the library wrote to standard output and standard error.
std::unique_ptr<MoxModel> load_prepared(const char* path, std::string& printed);
