/*
 * Drives the running program with real pointer and key input and repeats each press, move and key
 * on this process's cells and the Session, so the expected window contents are known here.
 * set_up_exercise resets the program, drags the values, types the keys and compares the command
 * window's pixels with reference text in between. Both sides must get the same input in the same
 * order, or later drags start from wrong values. The picture helpers grab the views, store and
 * load them as PNG and count differing pixels.
 */
#include "tests/lessons/session.h"

#include "args/cells.h"
#include "windows/grid.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lessons {

namespace {

using e2e::Rgb;

const Rgb value_green{0, 255, 128};
const Rgb black{0, 0, 0};
const Rgb screen_background{51, 51, 51};

// The command window at the top-level window's start-up size.
const WindowRect command = compute_grid_layout(587, 587).command;
int screen_x(int x) { return e2e::toplevel_x + command.x + x; }
int screen_y(int y) { return e2e::toplevel_y + command.y + y; }

// Where the pointer rests while keys are typed: blank command-window space.
constexpr int rest_x = 450, rest_y = 200;

// One press-move-release covers at most this many pixels, so the pointer
// stays on the screen whatever the value's row.
constexpr int longest_stroke = 300;

// Values are compared as this text rather than as floats, because the printed form is what the
// command window can confirm.
std::string printed(const ArgumentCell& cell)
{
    char text[32];
    format_cell_value(cell, text, sizeof text);
    return text;
}

void type(char key)
{
    e2e::move_pointer(screen_x(rest_x), screen_y(rest_y));
    const char name[2] = {key, '\0'};
    e2e::type_key(name);
}

// The key's effect on this process's copies of the cells and on the order.
void replay_key(Session& session, char key)
{
    if (key == 'r')
        reset_cell_values();
    else if (key == 's')
        session.rotate_first = !session.rotate_first;
}

// Drags the cell's value by dy pixels upwards, in strokes: press on the
// value, one move, release.
void drag_value(const ArgumentCell& cell, int dy)
{
    // The press point lies inside the box around the value that prints_values inspects.
    const int x = cell.x + 30, y = cell.y - 10;
    while (dy != 0) {
        // A dy of 700 is split into strokes of 300, 300 and 100; a dy of -450 into -300 and -150.
        // Each stroke presses at the value again.
        const int stroke = dy > 0 ? std::min(dy, longest_stroke) : std::max(dy, -longest_stroke);
        e2e::move_pointer(screen_x(x), screen_y(y));
        e2e::button_down(1);
        // The local cells get the same window coordinates as the program, so both compute the same
        // new value from the stroke.
        cells_mouse_event(true, x, y);
        e2e::move_pointer(screen_x(x), screen_y(y - stroke));
        cells_motion_event(y - stroke);
        e2e::button_up(1);
        cells_mouse_event(false, x, y - stroke);
        dy -= stroke;
    }
}

e2e::Image grab_command_window() { return e2e::grab(screen_x(0), screen_y(0), command.width, command.height); }

// Whether the green pixels around each value are exactly those of the value
// drawn alone by the program's own text routine.
bool prints_values(const e2e::Image& shown, const std::vector<e2e::Image>& references)
{
    for (int i = 0; i < 10; ++i) {
        const ArgumentCell& cell = *all_cells[i];
        // In this box of 58 by 39 pixels a pixel has to be exactly value_green where the reference
        // is not black, and anything else where it is black.
        for (int y = cell.y - 29; y <= cell.y + 9; ++y)
            for (int x = cell.x; x < cell.x + 58; ++x)
                if ((shown.at(x, y) == value_green) != !(references[i].at(x, y) == black))
                    return false;
    }
    return true;
}

// Waits until the command window prints the values of this process's cells
// in their rows. Hit tests use the rows of the latest display, so a drag
// after an 's' waits for this first.
bool shows_values()
{
    // The references are drawn once, since the local cells stay as they are during the wait; only
    // the command window is grabbed again on each try.
    std::vector<e2e::Image> references;
    for (const ArgumentCell* cell : all_cells)
        references.push_back(e2e::reference_text(command.width, command.height, "helvetica", 18, value_green,
                                                 cell->x, cell->y, printed(*cell).c_str()));
    return e2e::wait_until([&] { return prints_values(grab_command_window(), references); });
}

}  // namespace

bool set_up_exercise(Session& session, const Exercise& exercise, std::string& error)
{
    const std::string where = "exercise " + exercise.name + ": ";
    type('r');
    replay_key(session, 'r');
    // 's' toggles the order and 'r' leaves it alone, so a swapped order left by the previous
    // exercise needs its own key.
    if (session.rotate_first) {
        type('s');
        replay_key(session, 's');
    }
    // The rows depend on the order. The local cells need their new positions before the pixel
    // comparison and before drag_value takes its press point from them.
    layout_cell_rows(session.rotate_first);
    if (!shows_values()) {
        error = where + "the command window never printed the start values";
        return false;
    }

    for (int i = 0; i < 10; ++i) {
        ArgumentCell& cell = *all_cells[i];
        const float target = std::strtof(exercise.values[i].c_str(), nullptr);
        // Written as a negated test so that a NaN target is rejected too.
        if (!(target >= cell.min_value && target <= cell.max_value)) {
            error = where + "value " + std::to_string(i + 1) + " \"" + exercise.values[i] + "\" lies outside its range";
            return false;
        }
        if (printed(cell) == exercise.values[i])
            continue;
        // The distance is the change in value divided by the change per pixel: from 0 to 0.5 at a
        // rate of 0.01 it is 50 pixels. Rounding to whole pixels can miss the target, so the
        // printed text is checked afterwards.
        drag_value(cell, static_cast<int>(std::lround((target - cell.value) / cell.drag_rate)));
        if (printed(cell) != exercise.values[i]) {
            error = where + "value " + std::to_string(i + 1) + " \"" + exercise.values[i] +
                    "\" is not what the command window prints after a drag (it prints \"" + printed(cell) + "\")";
            return false;
        }
    }
    // Keys follow the drags because 'r' would undo the dragged values and 's' changes the rows the
    // drags aim at.
    for (char key : exercise.keys) {
        type(key);
        replay_key(session, key);
    }
    layout_cell_rows(session.rotate_first);

    if (!shows_values()) {
        error = where + "the command window never printed the exercise's values";
        return false;
    }
    // Cleared before the wait, so only the first exercise of a session that gets this far looks
    // for the model. One pixel that differs from the background in the 256 x 256 area is enough.
    if (session.first) {
        session.first = false;
        const bool model_shown = e2e::wait_until([] {
            const e2e::Image views = grab_views();
            for (int y = 19; y < 19 + 256; ++y)
                for (int x = 293; x < 293 + 256; ++x)
                    if (!(views.at(x, y) == screen_background))
                        return true;
            return false;
        });
        if (!model_shown) {
            error = where + "the default model never showed in the screen view";
            return false;
        }
    }
    e2e::Image views;
    if (testing::AssertionResult still = e2e::wait_until_still(grab_views, views); !still) {
        error = where + "the views never held still: " + still.message();
        return false;
    }
    return true;
}

// Just below the descenders of the glScalef row.
int picture_height() { return command.y + scale_row_y + 20 - picture_y; }

e2e::Image grab_views()
{
    return e2e::grab(e2e::toplevel_x + picture_x, e2e::toplevel_y + picture_y, picture_width, picture_height());
}

// write_png and read_png hand the pixel array to libpng as plain bytes, so padding inside Rgb
// would shift the colours.
static_assert(sizeof(e2e::Rgb) == 3, "an Image's pixels are packed RGB");

bool write_png(const e2e::Image& image, const std::string& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows follow each other without gaps.
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

bool read_png(const std::string& path, e2e::Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, Rgb{0, 0, 0});
    const Rgb white{255, 255, 255};
    // The output format has no alpha channel, so libpng blends transparent pixels with this white.
    const png_color background{white.r, white.g, white.b};
    // The image already has its new size here, so a caller that gets false may find it changed.
    if (!png_image_finish_read(&png, &background, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

int count_differences(const e2e::Image& a, const e2e::Image& b, e2e::Image* diff)
{
    // The larger of the two areas is returned, and diff is left untouched.
    if (a.width != b.width || a.height != b.height)
        return std::max(a.width * a.height, b.width * b.height);
    if (diff)
        *diff = a;
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const Rgb p = a.pixels[i], q = b.pixels[i];
        // The channels are promoted to int before subtracting, so 10 - 250 gives -240 and not a
        // wrapped byte. A difference of 16 still passes; 17 counts.
        const bool differs = std::abs(p.r - q.r) > channel_tolerance || std::abs(p.g - q.g) > channel_tolerance ||
                             std::abs(p.b - q.b) > channel_tolerance;
        count += differs;
        if (diff)
            diff->pixels[i] = differs ? Rgb{255, 255, 255}
                                      : Rgb{static_cast<uint8_t>(p.r / 3), static_cast<uint8_t>(p.g / 3),
                                            static_cast<uint8_t>(p.b / 3)};
    }
    return count;
}

}  // namespace lessons
