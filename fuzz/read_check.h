// The per-input check both fuzz targets make. The OBJ file at path is read
// twice, in one block and in small blocks of a size chosen from the input's
// size (so that tokens, numbers and line ends fall across block boundaries,
// and a finding replays alike): both reads must end alike, a MoxFailure of
// status 1 or the same model. The model is then prepared and drawn as the
// program does and must keep the records' shape.
#pragma once

#include "fuzz/fuzz_dir.h"
#include "fuzz/model_compare.h"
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

inline void check_read(const char* target, const char* path, size_t input_size)
{
    static const size_t library_block = moxScanBlockSize;
    // One block holds the input and the fixed file beside it (a library's
    // 1 MB block, allocated per read, would only slow the fuzzer down).
    const size_t one_block = input_size + 4096;
    const size_t small_block = 1 + input_size % 37;
    Read whole = read_with_block(path, one_block);
    Read pieces = read_with_block(path, small_block);
    moxScanBlockSize = library_block;
    if (whole.status != 0 && whole.status != 1)
        finding(target, "MoxFailure with status " + std::to_string(whole.status));
    if (whole.status == 0 && !whole.model)
        finding(target, "moxReadOBJ returned no model");
    const std::string blocks = " with blocks of " + std::to_string(small_block) + " bytes";
    if (whole.status != pieces.status)
        finding(target, "the file reads differently" + blocks + ": one read fails");
    if (whole.model && pieces.model) {
        const std::string difference = model_difference(*whole.model, *pieces.model);
        if (!difference.empty())
            finding(target, "the file reads differently" + blocks + ": " + difference);
    }
    if (!whole.model)
        return;
    prepare_and_draw(whole.model.get());
    const std::string fault = model_shape_fault(*whole.model);
    if (!fault.empty())
        finding(target, fault);
}

}  // namespace fuzz
