// The screen-space view: the model through the eye's camera.
#pragma once

extern const float eye_position[3];   // (0, 0, 2)
extern const float look_at_point[3];  // (0, 0, 0)
extern const float up_vector[3];      // (0, 1, 0)
extern double projection_matrix[16];  // captured by on_screen_reshape
extern double modelview_matrix[16];   // camera followed by the argument transform

// Sets up the screen view's context: viewport, the eye's perspective, the
// camera then the argument transform in the order rotate_first chooses;
// captures both matrices and leaves the modelview matrix selected.
void on_screen_reshape(int width, int height);
// Draws the current model under the matrix on_screen_reshape left.
void on_screen_display();
