// MTL reader (not yet written).
#include "model/mox.h"

void moxReadMTL(MoxModel*, const char*) {}
std::string moxPathPrefix(const char*) { return std::string(); }
