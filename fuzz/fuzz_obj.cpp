// Fuzz target: the input is an OBJ file, read, prepared and drawn as the
// program does. Its material library "lib.mtl" is the fixed one, so inputs
// with "mtllib lib.mtl" reach materials too. The library's own fatal
// conditions (MoxFailure, status 1) are outcomes, not findings.
#include "fuzz/fixed_files.h"
#include "fuzz/read_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::check_read("fuzz_obj", std::string(reinterpret_cast<const char*>(data), size), fuzz::fixed_library,
                     size);
    return 0;
}
