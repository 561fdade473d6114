// The screen-space view: the model through the eye's camera.
#pragma once

extern const float eye_position[3];   // (0, 0, 2)
extern const float look_at_point[3];  // (0, 0, 0)
extern const float up_vector[3];      // (0, 1, 0)
extern double projection_matrix[16];  // captured by on_screen_reshape
extern double modelview_matrix[16];   // camera followed by the argument transform

void on_screen_reshape(int width, int height);
void on_screen_display();
