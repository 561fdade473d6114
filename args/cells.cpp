// The ten argument cells (not yet written).
#include "args/cells.h"

ArgumentCell translate_args[3] = {};
ArgumentCell rotate_args[4] = {};
ArgumentCell scale_args[3] = {};
int selected_cell = 0;
int last_drag_y = 0;

ArgumentCell* const all_cells[10] = {
    &translate_args[0], &translate_args[1], &translate_args[2],
    &rotate_args[0], &rotate_args[1], &rotate_args[2], &rotate_args[3],
    &scale_args[0], &scale_args[1], &scale_args[2],
};

void draw_cell(const ArgumentCell&) {}
int hit_cell(const ArgumentCell&, int, int) { return 0; }
void drag_cell(ArgumentCell&, int) {}
void reset_cell_values() {}
void layout_cell_rows(bool) {}
