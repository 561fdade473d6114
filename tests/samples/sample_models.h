// The seven sample models of the model menu, and loading one the way the
// program prepares it, with everything the library prints captured.
#pragma once

#include "model/mox.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

struct SampleFile {
    const char* label;  // its model-menu label
    const char* path;   // relative to the project root
};
extern const SampleFile sample_files[7];
void PrintTo(const SampleFile& file, std::ostream* os);                        // its path, in test names and failures
std::string sample_test_name(const testing::TestParamInfo<SampleFile>& info);  // its label without punctuation

// Reads, fits, and computes facet and 90-degree vertex normals; `printed`
// receives all the library wrote to standard output and standard error.
std::unique_ptr<MoxModel> load_prepared(const char* path, std::string& printed);
