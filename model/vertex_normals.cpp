// Vertex normals (not yet written).
#include "model/mox.h"

void moxVertexNormals(MoxModel*, float) {}
double moxDot3(const float*, const float*) { return 0.0; }
