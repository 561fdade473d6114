// The per-input check both fuzz targets make. The OBJ text is read from
// memory twice: as the program reads a small file (one chunk, in the calling
// thread), and in small chunks on three threads, a chunk starting wherever
// one may within a few bytes. Both must end alike, a MoxFailure of status 1
// or the same model. The model is then prepared and drawn as the program
// does and must keep the records' shape; the chunked one, prepared in ranges
// of one element on three threads, must come out bit for bit the same.
#pragma once

#include "fuzz/model_compare.h"
#include "tests/reliability/model_pipeline.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {

// A copy of standard error, made at start-up before libFuzzer's
// -close_fd_mask closes it.
inline const int report_fd = dup(2);

// Reports a finding of the target's own checks and aborts, so that libFuzzer
// keeps the input.
[[noreturn]] inline void finding(const char* target, const std::string& what)
{
    dprintf(report_fd, "%s: %s\n", target, what.c_str());
    std::abort();
}

struct Read {
    std::unique_ptr<MoxModel> model;
    int status = 0;  // MoxFailure status, 0 when a model was read
};

// The OBJ text read as "model.obj", whose library "lib.mtl" is library.
inline Read read_text(const std::string& obj, const std::string& library)
{
    const MoxLibraryOpener open_library = [&library](const std::string& name, std::string* text) {
        if (name != "lib.mtl")
            return false;
        *text = library;
        return true;
    };
    Read r;
    try {
        r.model = moxReadOBJText("model.obj", obj, open_library);
    } catch (const MoxFailure& failure) {
        r.status = failure.status;
    }
    return r;
}

// Both reads must end alike: the same failure, or the same model.
inline void expect_same_read(const char* target, const Read& one, const Read& other, const std::string& how)
{
    if (one.status != other.status)
        finding(target, "the file reads differently" + how + ": one read fails");
    if (one.model && other.model) {
        const std::string difference = model_difference(*one.model, *other.model);
        if (!difference.empty())
            finding(target, "the file reads differently" + how + ": " + difference);
    }
}

inline void check_read(const char* target, const std::string& obj, const std::string& library, size_t input_size)
{
    const Read whole = read_text(obj, library);
    const size_t chunk_bytes = 1 + input_size % 23;
    MoxTunablesGuard guard;
    moxTunables.chunk_bytes = chunk_bytes;
    moxTunables.threads = 3;
    const Read chunked = read_text(obj, library);
    if (whole.status != 0 && whole.status != 1)
        finding(target, "MoxFailure with status " + std::to_string(whole.status));
    if (whole.status == 0 && !whole.model)
        finding(target, "moxReadOBJText returned no model");
    expect_same_read(target, whole, chunked, " in chunks of " + std::to_string(chunk_bytes) + " bytes");
    if (!whole.model)
        return;
    {
        MoxTunablesGuard one_range;
        moxTunables = MoxTunables{};
        moxTunables.threads = 1;
        prepare_and_draw(whole.model.get());
    }
    const std::string fault = model_shape_fault(*whole.model);
    if (!fault.empty())
        finding(target, fault);
    if (chunked.model) {
        moxTunables.range_elements = 1;
        moxPrepareModel(chunked.model.get());
        const std::string difference = model_difference(*whole.model, *chunked.model);
        if (!difference.empty())
            finding(target, "the model prepares differently in ranges on threads: " + difference);
    }
}

}  // namespace fuzz
