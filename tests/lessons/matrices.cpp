/*
 * Runs the screen view's reshape routine twice, at the start values and at the exercise's outcome,
 * and copies the shared modelview_matrix after each run. Multiplying the second copy by the
 * inverse of the first leaves the model transform alone. The cells and rotate_first are globals
 * the routine works from, so they are set before each run.
 */
#include "tests/lessons/matrices.h"

#include "args/cells.h"
#include "scene/scene.h"
#include "views/matrix.h"
#include "views/screen_view.h"

#include <cstdlib>
#include <cstring>

namespace lessons {

namespace {

// The 256 x 256 views of the program's start-up size.
constexpr int view_size = 256;

// a times b, both in OpenGL's order.
void multiply(const double a[16], const double b[16], double product[16])
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            // Entry (row, column) sits at 4 * column + row, so stepping k by four floats walks
            // along one row of a.
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + row] * b[4 * column + k];
            product[4 * column + row] = sum;
        }
}

}  // namespace

ExerciseMatrices exercise_matrices(const Exercise& exercise)
{
    ExerciseMatrices m;
    reset_cell_values();
    rotate_first = false;
    on_screen_reshape(view_size, view_size);
    std::memcpy(m.view, modelview_matrix, sizeof m.view);

    const Outcome outcome = exercise_outcome(exercise);
    for (int i = 0; i < 10; ++i)
        all_cells[i]->value = std::strtof(outcome.values[i].c_str(), nullptr);
    rotate_first = outcome.rotate_first;
    on_screen_reshape(view_size, view_size);
    std::memcpy(m.modelview, modelview_matrix, sizeof m.modelview);

    double view_inverse[16];
    invert_matrix(m.view, view_inverse);
    multiply(view_inverse, m.modelview, m.model);
    for (int row = 0; row < 4; ++row)
        m.centre[row] = m.modelview[12 + row];
    return m;
}

}  // namespace lessons
