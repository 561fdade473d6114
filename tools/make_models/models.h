// The seven sample models. Each builds its mesh in its own units; the
// caller centres it and writes it.
#pragma once

#include "tools/make_models/mesh.h"

Mesh make_soccerball();
Mesh make_figure();
Mesh make_jet();
Mesh make_dolphins();
Mesh make_flowers();
Mesh make_porsche();
Mesh make_rose();
