// Model drawing (not yet written).
#include "model/mox.h"

void moxDraw(const MoxModel*, unsigned) {}
