// The per-input check both fuzz targets make. The OBJ file at path is read
// three times: in one block; in small blocks of a size chosen from the
// input's size (so that tokens, numbers and line ends fall across block
// boundaries, and a finding replays alike); and in small chunks on several
// threads, a chunk starting wherever one may within a few bytes. All three
// must end alike, a MoxFailure of status 1 or the same model. The model is
// then prepared and drawn as the program does and must keep the records'
// shape; the chunked one, prepared in ranges of one element on several
// threads, must come out bit for bit the same.
#pragma once

#include "fuzz/fuzz_dir.h"
#include "fuzz/model_compare.h"
#include "model/parallel.h"
#include "model/reader.h"
#include "model/scan.h"
#include "tests/reliability/model_pipeline.h"

namespace fuzz {

struct Read {
    std::unique_ptr<MoxModel> model;
    int status = 0;  // MoxFailure status, 0 when a model was read
};

inline Read read_with_block(const char* path, size_t block)
{
    Read r;
    moxScanBlockSize = block;
    try {
        r.model = moxReadOBJ(path);
    } catch (const MoxFailure& failure) {
        r.status = failure.status;
    }
    return r;
}

// Reads with chunks of at least chunk_bytes on three threads.
inline Read read_in_chunks(const char* path, size_t block, size_t chunk_bytes)
{
    moxReadChunkBytes = chunk_bytes;
    moxThreads = 3;
    Read r = read_with_block(path, block);
    moxReadChunkBytes = 0;
    moxThreads = 0;
    return r;
}

// Prepares as the program does, split in ranges of one element on three threads.
inline void prepare_in_ranges(MoxModel* model)
{
    const size_t saved = moxRangeMinElements;
    moxRangeMinElements = 1;
    moxThreads = 3;
    moxFitUnitCube(model);
    moxFaceNormals(model);
    moxVertexNormals(model, 90.0f);
    moxRangeMinElements = saved;
    moxThreads = 0;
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

inline void check_read(const char* target, const char* path, size_t input_size)
{
    static const size_t library_block = moxScanBlockSize;
    // One block holds the input and the fixed file beside it (a library's
    // 1 MB block, allocated per read, would only slow the fuzzer down).
    const size_t one_block = input_size + 4096;
    const size_t small_block = 1 + input_size % 37;
    Read whole = read_with_block(path, one_block);
    Read pieces = read_with_block(path, small_block);
    const size_t chunk_bytes = 1 + input_size % 23;
    Read chunked = read_in_chunks(path, one_block, chunk_bytes);
    moxScanBlockSize = library_block;
    if (whole.status != 0 && whole.status != 1)
        finding(target, "MoxFailure with status " + std::to_string(whole.status));
    if (whole.status == 0 && !whole.model)
        finding(target, "moxReadOBJ returned no model");
    expect_same_read(target, whole, pieces, " with blocks of " + std::to_string(small_block) + " bytes");
    expect_same_read(target, whole, chunked, " in chunks of " + std::to_string(chunk_bytes) + " bytes");
    if (!whole.model)
        return;
    prepare_and_draw(whole.model.get());
    const std::string fault = model_shape_fault(*whole.model);
    if (!fault.empty())
        finding(target, fault);
    if (chunked.model) {
        prepare_in_ranges(chunked.model.get());
        const std::string difference = model_difference(*whole.model, *chunked.model);
        if (!difference.empty())
            finding(target, "the model prepares differently in ranges on threads: " + difference);
    }
}

}  // namespace fuzz
