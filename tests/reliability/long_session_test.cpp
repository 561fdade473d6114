// Long sessions as a user has them: hundreds of real input events (drags of
// every argument, swaps, resets, every model chosen twice, the top-level
// window resized small and large) must leave the program alive and clean,
// and switching models a hundred times must not make it grow. Built in the
// sanitizer build, the program under test carries the sanitizers too.
#include "windows/grid.h"
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using e2e::Rgb;

namespace {

const int width = 587, height = 587;  // the top-level window's start size

// Screen position of a point of the top-level window.
int sx(int x) { return e2e::toplevel_x + x; }
int sy(int y) { return e2e::toplevel_y + y; }

// The sanitizers' settings for the program, added to what the caller gave.
// Mesa's driver is unloaded at exit, so what it keeps can be told from the
// program's own leaks neither by library nor by stack (every callback runs
// inside glutMainLoop): leak detection is off for this process only, while
// AddressSanitizer and UndefinedBehaviorSanitizer stay on. The model
// library's leaks are found by the unit tests and the fuzz targets. To
// measure memory, freed blocks are reused at once rather than quarantined.
void sanitizer_settings(bool measuring_memory)
{
    static const std::string given = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    std::string options = given + (given.empty() ? "" : ":") + "detect_leaks=0";
    if (measuring_memory)
        options += ":quarantine_size_mb=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", 0);
}

// A cell of the command window: its left end and baseline, in command-window pixels.
struct Cell {
    int x, y;
};

// The ten cells in id order, for the order of the calls that is in force.
std::vector<Cell> cells(bool rotate_first)
{
    const int translate_y = rotate_first ? 80 : 40, rotate_y = rotate_first ? 40 : 80;
    return {{120, translate_y}, {180, translate_y}, {240, translate_y}, {120, rotate_y}, {180, rotate_y},
            {240, rotate_y},    {300, rotate_y},    {120, 120},         {180, 120},      {240, 120}};
}

e2e::Image grab_window_part(const WindowRect& r, int x, int y, int w, int h)
{
    return e2e::grab(sx(r.x + x), sy(r.y + y), w, h);
}

// The printed value of a cell, as it stands on the screen.
e2e::Image cell_pixels(const Cell& c)
{
    return grab_window_part(compute_grid_layout(width, height).command, c.x, c.y - 18, 60, 24);
}

// The upper left of the screen-space view, away from where its menu opens.
e2e::Image screen_view_pixels()
{
    const WindowRect r = compute_grid_layout(width, height).screen;
    return grab_window_part(r, 0, 0, r.width * 3 / 4, r.height * 3 / 4);
}

// Drags a cell up by 50 pixels, then down by 20, and waits until its value
// has changed on the screen (every cell changes by a net 30 pixels).
testing::AssertionResult drag_cell_on_screen(const Cell& c)
{
    const WindowRect command = compute_grid_layout(width, height).command;
    const e2e::Image before = cell_pixels(c);
    const int x = sx(command.x + c.x + 20), y = sy(command.y + c.y - 5);
    e2e::move_pointer(x, y);
    e2e::button_down(1);
    for (int i = 1; i <= 10; ++i)
        e2e::move_pointer(x, y - 5 * i);
    for (int i = 1; i <= 4; ++i)
        e2e::move_pointer(x, y - 50 + 5 * i);
    e2e::button_up(1);
    e2e::Image after;
    return e2e::wait_for_change([&] { return cell_pixels(c); }, before, after);
}

// Types a key with the pointer in the command window.
void type_in_command_window(const char* key)
{
    const WindowRect command = compute_grid_layout(width, height).command;
    e2e::move_pointer(sx(command.x + command.width - 20), sy(command.y + command.height - 20));
    e2e::type_key(key);
}

// Chooses model `k` (0 to 6, model-menu order) and waits until the
// screen-space view shows a different picture.
testing::AssertionResult choose_model(int k)
{
    const WindowRect screen = compute_grid_layout(width, height).screen;
    const e2e::Image before = screen_view_pixels();
    if (testing::AssertionResult chosen =
            e2e::choose_menu_entry(sx(screen.x + screen.width - 6), sy(screen.y + screen.height - 6), 2 + k, 9);
        !chosen)
        return chosen;
    e2e::Image after;
    return e2e::wait_for_change(screen_view_pixels, before, after);
}

// A command-menu entry (6 entries), chosen with the pointer in the command window.
testing::AssertionResult choose_command_entry(int index)
{
    const WindowRect command = compute_grid_layout(width, height).command;
    return e2e::choose_menu_entry(sx(command.x + command.width - 120), sy(command.y + 20), index, 6);
}

long resident_kb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Resident size once it has stopped changing between a few readings.
long settled_resident_kb(pid_t pid)
{
    long last = -1, now = -1;
    int stable = 0;
    e2e::wait_until([&] {
        now = resident_kb(pid);
        stable = now == last ? stable + 1 : 0;
        last = now;
        return stable >= 3;
    }, 10.0);
    return now;
}

// Nothing the sanitizers or the library's fatal paths would write.
void expect_clean(const std::string& err)
{
    for (const char* mark : {"Sanitizer", "runtime error", "failed:"})
        EXPECT_EQ(err.find(mark), std::string::npos) << err.substr(0, 6000);
}

// The top-level window of width x height shows its grey margin and the
// command window's black background at the corners of the new grid.
bool grid_drawn(int w, int h)
{
    const WindowRect c = compute_grid_layout(w, h).command;
    return e2e::pixel(sx(1), sy(1)) == Rgb{204, 204, 204} && e2e::pixel(sx(w - 1), sy(h - 1)) == Rgb{204, 204, 204} &&
           e2e::pixel(sx(c.x + c.width - 1), sy(c.y + c.height - 1)) == Rgb{0, 0, 0};
}

bool screen_view_shows_a_model()
{
    const e2e::Image view = screen_view_pixels();
    return view.count(Rgb{51, 51, 51}) < view.width * view.height;
}

}  // namespace

TEST(LongSession, HundredsOfEventsLeaveTheProgramAliveAndClean)
{
    sanitizer_settings(false);
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    ASSERT_TRUE(e2e::wait_until(screen_view_shows_a_model)) << e2e::read_file(program.err_path);

    bool rotate_first = false;
    for (int round = 0; round < 2; ++round) {
        for (const Cell& c : cells(rotate_first))
            EXPECT_TRUE(drag_cell_on_screen(c)) << "cell at " << c.x << ", " << c.y << ", round " << round;
        ASSERT_TRUE(e2e::running(program)) << e2e::read_file(program.err_path);
        type_in_command_window("s");
        type_in_command_window("r");
        ASSERT_TRUE(choose_command_entry(2));  // swap
        ASSERT_TRUE(choose_command_entry(3));  // reset
        type_in_command_window("s");
        rotate_first = !rotate_first;
        for (int k = 0; k < 7; ++k)
            EXPECT_TRUE(choose_model((k + round * 3) % 7)) << "model " << k << ", round " << round;
        const WindowRect world = compute_grid_layout(width, height).world;
        ASSERT_TRUE(e2e::choose_menu_entry(sx(world.x + world.width - 6), sy(world.y + world.height - 6), 0, 1));
        ASSERT_TRUE(e2e::running(program)) << e2e::read_file(program.err_path);
    }

    for (const auto& size : {std::pair{120, 90}, std::pair{1200, 950}, std::pair{40, 30}, std::pair{width, height}}) {
        e2e::resize_toplevel(size.first, size.second);
        EXPECT_TRUE(e2e::wait_until([&] { return grid_drawn(size.first, size.second); }))
            << size.first << " x " << size.second;
        ASSERT_TRUE(e2e::running(program)) << e2e::read_file(program.err_path);
    }
    // Back at the start size: the first cell's value stands where it did.
    const Cell first = cells(rotate_first)[0];
    EXPECT_TRUE(e2e::wait_until([&] { return cell_pixels(first).count(Rgb{0, 255, 128}) > 0; }));
    EXPECT_TRUE(drag_cell_on_screen(first));
    EXPECT_TRUE(choose_model(5));

    type_in_command_window("Escape");
    ASSERT_TRUE(e2e::wait_exit(program, 60.0));
    EXPECT_EQ(program.status, 0) << e2e::read_file(program.err_path);
    expect_clean(e2e::read_file(program.err_path));
}

TEST(LongSession, HundredModelSwitchesDoNotGrowTheProgram)
{
    sanitizer_settings(true);
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    ASSERT_TRUE(e2e::wait_until(screen_view_shows_a_model)) << e2e::read_file(program.err_path);

    long after_ten = 0;
    for (int n = 1; n <= 100; ++n) {
        ASSERT_TRUE(choose_model(n % 7)) << "switch " << n << ": " << e2e::read_file(program.err_path);
        if (n == 10)
            after_ten = settled_resident_kb(program.pid);
    }
    const long after_hundred = settled_resident_kb(program.pid);
    ASSERT_GT(after_ten, 0);
    std::printf("resident after 10 model switches: %ld kB, after 100: %ld kB\n", after_ten, after_hundred);
    // Allocator noise: a tenth of the size or 4 MB, whichever is larger.
    const long allowance = std::max(after_ten / 10, 4096L);
    EXPECT_LE(after_hundred, after_ten + allowance)
        << "resident after 10 switches " << after_ten << " kB, after 100 " << after_hundred << " kB";

    type_in_command_window("Escape");
    ASSERT_TRUE(e2e::wait_exit(program, 60.0));
    EXPECT_EQ(program.status, 0);
    expect_clean(e2e::read_file(program.err_path));
}
