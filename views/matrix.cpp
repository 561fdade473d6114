// Matrix and vector helpers (not yet written).
#include "views/matrix.h"

void load_identity_matrix(double m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}
bool invert_matrix(const double[16], double destination[16])
{
    load_identity_matrix(destination);
    return false;
}
double normalize_vector(float[3]) { return 0.0; }
void draw_axis_triad() {}
