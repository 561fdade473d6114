// The ten argument cells: their table, drawing, hit test, drag, and the
// window-free halves of the command window's mouse handling.
#include "args/cells.h"

#include "text/text.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

namespace {

// Start values, also the reset values, in id order.
const float start_values[10] = {0, 0, 0, 0, 0, 1, 0, 1, 1, 1};

// The hit rectangle around a value's baseline and left end.
constexpr int hit_width = 60;
constexpr int hit_above = 30;
constexpr int hit_below = 10;

}  // namespace

ArgumentCell translate_args[3] = {
    {1, 120, 40, -5.0f, 5.0f, 0.0f, 0.01f, "Specifies X coordinate of translation vector.", "%.2f"},
    {2, 180, 40, -5.0f, 5.0f, 0.0f, 0.01f, "Specifies Y coordinate of translation vector.", "%.2f"},
    {3, 240, 40, -5.0f, 5.0f, 0.0f, 0.01f, "Specifies Z coordinate of translation vector.", "%.2f"},
};
ArgumentCell rotate_args[4] = {
    {4, 120, 80, -360.0f, 360.0f, 0.0f, 1.0f, "Specifies angle of rotation, in degrees.", "%.1f"},
    {5, 180, 80, -1.0f, 1.0f, 0.0f, 0.01f, "Specifies X coordinate of vector to rotate about.", "%.2f"},
    {6, 240, 80, -1.0f, 1.0f, 1.0f, 0.01f, "Specifies Y coordinate of vector to rotate about.", "%.2f"},
    {7, 300, 80, -1.0f, 1.0f, 0.0f, 0.01f, "Specifies Z coordinate of vector to rotate about.", "%.2f"},
};
ArgumentCell scale_args[3] = {
    {8, 120, 120, -5.0f, 5.0f, 1.0f, 0.01f, "Specifies scale factor along X axis.", "%.2f"},
    {9, 180, 120, -5.0f, 5.0f, 1.0f, 0.01f, "Specifies scale factor along Y axis.", "%.2f"},
    {10, 240, 120, -5.0f, 5.0f, 1.0f, 0.01f, "Specifies scale factor along Z axis.", "%.2f"},
};
int selected_cell = 0;
int last_drag_y = 0;

ArgumentCell* const all_cells[10] = {
    &translate_args[0], &translate_args[1], &translate_args[2],
    &rotate_args[0], &rotate_args[1], &rotate_args[2], &rotate_args[3],
    &scale_args[0], &scale_args[1], &scale_args[2],
};

void draw_cell(const ArgumentCell& cell)
{
    glColor3ub(0, 255, 128);
    if (selected_cell == cell.id) {
        glColor3ub(255, 255, 0);
        // The help text is printed as written, never read as a format.
        draw_text_at(help_line_x, help_line_y, "%s", cell.help_text);
        glColor3ub(255, 0, 0);
    }
    char text[64];
    format_cell_value(cell, text, sizeof text);
    draw_text_at(cell.x, cell.y, "%s", text);
}

void format_cell_value(const ArgumentCell& cell, char* text, size_t size)
{
    if (size == 0)
        return;
    std::snprintf(text, size, cell.value_format, static_cast<double>(cell.value));
    // Drags leave single-precision residues such as -1.5e-8 where the user
    // came back to zero; print those as zero, not as a negative zero.
    if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1))
        std::memmove(text, text + 1, std::strlen(text));
}

int hit_cell(const ArgumentCell& cell, int x, int y)
{
    // Strict on all four sides: shared edges between cells belong to none.
    if (x > cell.x && x < cell.x + hit_width && y > cell.y - hit_above && y < cell.y + hit_below)
        return cell.id;
    return 0;
}

void drag_cell(ArgumentCell& cell, int dy)
{
    if (selected_cell != cell.id)
        return;
    // Formed in double, rounded to single precision when stored, then clamped,
    // so no overshoot is kept beyond a bound.
    cell.value = static_cast<float>(static_cast<double>(cell.value) +
                                    static_cast<double>(dy) * static_cast<double>(cell.drag_rate));
    if (cell.value < cell.min_value)
        cell.value = cell.min_value;
    else if (cell.value > cell.max_value)
        cell.value = cell.max_value;
}

void reset_cell_values()
{
    for (int i = 0; i < 10; ++i)
        all_cells[i]->value = start_values[i];
}

int translate_row_y(bool rotate_first_order)
{
    return rotate_first_order ? 80 : 40;
}

int rotate_row_y(bool rotate_first_order)
{
    return rotate_first_order ? 40 : 80;
}

void layout_cell_rows(bool rotate_first_order)
{
    for (ArgumentCell& cell : translate_args)
        cell.y = translate_row_y(rotate_first_order);
    for (ArgumentCell& cell : rotate_args)
        cell.y = rotate_row_y(rotate_first_order);
}

int cell_at(int x, int y)
{
    // Any point hits at most one cell, so the sum is that cell's id or 0.
    int id = 0;
    for (const ArgumentCell* cell : all_cells)
        id += hit_cell(*cell, x, y);
    return id;
}

void cells_mouse_event(bool pressed, int x, int y)
{
    selected_cell = 0;
    if (pressed)
        selected_cell = cell_at(x, y);
    last_drag_y = y;
}

void cells_motion_event(int y)
{
    const int dy = last_drag_y - y;
    for (ArgumentCell* cell : all_cells)
        drag_cell(*cell, dy);
    last_drag_y = y;
}
