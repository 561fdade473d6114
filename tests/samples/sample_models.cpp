/*
 * Gives the model tests their case names, and loads a model while descriptors 1 and 2 point at a
 * temporary file, so C stdio and iostream output are both caught.
 */
#include "tests/samples/sample_models.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <unistd.h>

void PrintTo(const ModelEntry& entry, std::ostream* os) { *os << entry.path; }

std::string sample_test_name(const testing::TestParamInfo<ModelEntry>& info)
{
    std::string name;
    // GoogleTest rejects spaces and punctuation in parameter names.
    for (const char* c = info.param.label; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

std::unique_ptr<MoxModel> load_prepared(const char* path, std::string& printed)
{
    std::string full = std::string(ORBILUX_SOURCE_DIR) + "/" + path;
    // Empties the buffers first, or text already pending would land in the capture.
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    FILE* capture = std::tmpfile();
    int saved_out = dup(1), saved_err = dup(2);
    dup2(fileno(capture), 1);
    dup2(fileno(capture), 2);
    std::unique_ptr<MoxModel> model;
    try {
        model = moxReadOBJ(full.c_str());
        moxPrepareModel(model.get());
    } catch (const MoxFailure&) {
        // A failed read or preparation returns null, with the diagnostics still in printed.
        model.reset();
    }
    // Must precede restoring the descriptors, or buffered library output would escape the capture.
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    std::rewind(capture);
    printed.clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, capture)) > 0)
        printed.append(buf, n);
    std::fclose(capture);
    return model;
}
