// The ten editable arguments of glTranslatef, glRotatef and glScalef.
#pragma once

#include <cstddef>

// One argument: identity, printed position, range, value, drag rate, texts.
// Positions are command-window pixels from the top-left corner, y down; y is
// the baseline of the printed value.
struct ArgumentCell {
    int id;                   // 1 to 10; 0 is never an id
    int x;                    // left end of the printed value
    int y;                    // baseline of the printed value
    float min_value;
    float max_value;
    float value;              // always within min_value .. max_value
    float drag_rate;          // change of value per pixel of vertical movement
    const char* help_text;    // shown while the cell is selected (not owned)
    const char* value_format; // printf format with one floating-point conversion (not owned)
};

extern ArgumentCell translate_args[3];  // ids 1-3: x, y, z
extern ArgumentCell rotate_args[4];     // ids 4-7: angle in degrees, axis x, y, z
extern ArgumentCell scale_args[3];      // ids 8-10: x, y, z
extern int selected_cell;               // id being edited, 0 for none
extern int last_drag_y;                 // y of the latest mouse event in the command window

// The ten cells in id order.
extern ArgumentCell* const all_cells[10];

// Draws the value (green, or red with its yellow help text when selected)
// in the current window with the current projection and font.
void draw_cell(const ArgumentCell& cell);

// Prints the value with the cell's format into text (size bytes, cut if
// longer); a value that prints as a negative zero ("-0.00") prints as zero.
void format_cell_value(const ArgumentCell& cell, char* text, size_t size);

// The cell's id when (x, y) lies strictly inside its hit rectangle, else 0.
int hit_cell(const ArgumentCell& cell, int x, int y);

// Adds dy * drag_rate to the value of the selected cell (dy > 0: pointer
// moved up), clamped to its range. Other cells are left unchanged.
void drag_cell(ArgumentCell& cell, int dy);

// Sets the ten values back to their start values (nothing else changes).
void reset_cell_values();

// Sets the y of the translate and rotate cells to their rows for the order.
void layout_cell_rows(bool rotate_first_order);

// Baselines of the translate and rotate rows for the order (rotate_first
// off: translate 40, rotate 80; on: swapped). The scale row is always 120.
int translate_row_y(bool rotate_first_order);
int rotate_row_y(bool rotate_first_order);
constexpr int scale_row_y = 120;

// Where the hint, or the selected cell's help text, is printed.
constexpr int help_line_x = 10;
constexpr int help_line_y = 240;

// Sum of hit_cell over the ten cells: the id of the cell under (x, y), or 0.
int cell_at(int x, int y);

// The command window's mouse event without the window: clears the
// selection, on a press selects the cell under (x, y), records y.
void cells_mouse_event(bool pressed, int x, int y);

// The command window's drag event without the window: hands every cell the
// upward movement since the last event, then records y.
void cells_motion_event(int y);
