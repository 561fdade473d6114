// OBJ reader (not yet written).
#include "model/mox.h"

#include <cstdio>

std::unique_ptr<MoxModel> moxReadOBJ(const char* path)
{
    std::fprintf(stderr, "moxReadOBJ() failed: can't open data file \"%s\".\n", path);
    throw MoxFailure{1};
}
