// How the bench prepares a model: as the program does, or, for a program
// built against an earlier revision's library (ORBILUX_BASELINE_CREASE_ANGLE
// set), as that revision's program did, step by step.
#pragma once

#include "model/mox.h"

inline void bench_prepare(MoxModel* model)
{
#ifdef ORBILUX_BASELINE_CREASE_ANGLE
    moxFitUnitCube(model);
    moxFaceNormals(model);
    moxVertexNormals(model, ORBILUX_BASELINE_CREASE_ANGLE);
#else
    moxPrepareModel(model);
#endif
}
