// Unit-cube fitting and facet normals (not yet written).
#include "model/mox.h"

float moxFitUnitCube(MoxModel*) { return 1.0f; }
void moxFaceNormals(MoxModel*) {}
float moxAbsOf(float x) { return x < 0 ? -x : x; }
float moxMaxOf(float a, float b) { return b > a ? b : a; }
void moxCross3(const float*, const float*, float*) {}
void moxNormalize3(float*) {}
