// The world-space view: the eye, its viewing volume and the model from outside.
#pragma once

extern double inverse_matrix[16];  // inverse of projection_matrix, recomputed at every display

void on_world_reshape(int width, int height);
void on_world_display();
