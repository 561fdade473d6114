// The matrices of an exercise as the program builds them: the screen-space
// view's own reshape routine, run in an OpenGL context of this process with
// the values and order the exercise leaves, and the view transform taken
// off again with the program's own matrix inversion.
#pragma once

#include "tests/lessons/exercises.h"

namespace lessons {

struct ExerciseMatrices {
    double view[16];      // V: the camera alone, as the start values leave it
    double modelview[16]; // V · T · R · S (or V · R · T · S), as the program captures it
    double model[16];     // V⁻¹ times that: T · R · S (or R · T · S)
    double centre[4];     // the modelview matrix times (0, 0, 0, 1)
};

// Needs a current OpenGL context (e2e::make_gl_window). Leaves the ten cells
// and rotate_first as the exercise leaves them.
ExerciseMatrices exercise_matrices(const Exercise& exercise);

}  // namespace lessons
