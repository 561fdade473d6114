// The world-space view: the eye, its viewing volume and the model from outside.
#pragma once

extern double inverse_matrix[16];  // inverse of projection_matrix, recomputed at every display

// Sets up the world view's context: viewport, projection and the fixed
// observer 5 units away, 45 degrees round from +z; leaves modelview selected.
void on_world_reshape(int width, int height);
// Draws the model under modelview_matrix (if show_model), the eye arrow with
// its letter and axes, and the viewing volume under the inverse projection.
void on_world_display();
