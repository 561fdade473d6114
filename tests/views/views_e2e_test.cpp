// The two 3D views and the commands, as a user meets them: the real program
// under Xvfb, real keys and right-button menus, pixels read back.
//
// Most cases run the program in a working directory of their own whose data/
// holds the fixture squares: each model is a square from (-1, -1) to (1, 1)
// in the plane z = 0, facing +z, in one flat colour (the default model,
// data/porsche.obj, is white). Its place on the screen follows from the
// cameras alone, so every expected pixel below is computed, not recorded.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using e2e::Image;
using e2e::Rgb;

namespace {

// Screen positions of the subwindows at the start-up size of 587 x 587,
// wherever the top-level window stands.
constexpr int view_size = 256;
int world_x() { return e2e::toplevel_x + 25; }
int world_y() { return e2e::toplevel_y + 25; }
int screen_x() { return e2e::toplevel_x + 306; }
int screen_y() { return e2e::toplevel_y + 25; }
int command_x() { return e2e::toplevel_x + 25; }
int command_y() { return e2e::toplevel_y + 306; }

const Rgb black{0, 0, 0};
const Rgb white{255, 255, 255};
const Rgb screen_background{51, 51, 51};
const Rgb blue{0, 0, 255};
const Rgb red{255, 0, 0};
const Rgb yellow{255, 255, 0};
const Rgb edge_green{128, 196, 128};
const Rgb far_grey{51, 51, 51};

const char* const fixture_models = ORBILUX_FIXTURES "/views/models";

// A working directory with data/ holding the fixture models, removed at the end.
struct Workdir {
    support::TempDir dir{"orbilux-views"};
    const fs::path& root = dir.path;
    explicit Workdir(const char* leave_out = nullptr)
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(fixture_models))
            if (!leave_out || entry.path().filename() != leave_out)
                dir.copy_in(entry.path(), "data/" + entry.path().filename().string());
    }
    std::string path() const { return dir.str(); }
};

Image grab_world() { return e2e::grab(world_x(), world_y(), view_size, view_size); }
Image grab_screen() { return e2e::grab(screen_x(), screen_y(), view_size, view_size); }

struct ViewPixel {
    int col, row;  // from the view's top-left corner
};

// Where a point of the world view's observer frame lands in that view: the
// observer stands 5 units from the origin, turned -45 degrees about y, and
// looks through gluPerspective(60, 1, ...).
ViewPixel world_pixel(double x, double y, double z)
{
    const double c = std::cos(-std::numbers::pi / 4), s = std::sin(-std::numbers::pi / 4);
    const double ex = c * x + s * z;
    const double ey = y;
    const double ez = -s * x + c * z - 5.0;
    const double f = 1.0 / std::tan(std::numbers::pi / 6);
    const double nx = f * ex / -ez, ny = f * ey / -ez;
    return {static_cast<int>(std::floor((nx + 1) * 0.5 * view_size)),
            static_cast<int>(std::floor((1 - ny) * 0.5 * view_size))};
}

// The eye frame is the observer frame moved by (0, 0, 2).
ViewPixel eye_frame_pixel(double x, double y, double z) { return world_pixel(x, y, z + 2.0); }

// Whether colour c shows within radius pixels of p (lines are one pixel wide
// and may fall on either side of an exact boundary).
bool shows_near(const Image& image, ViewPixel p, Rgb c, int radius = 2)
{
    for (int row = p.row - radius; row <= p.row + radius; ++row)
        for (int col = p.col - radius; col <= p.col + radius; ++col)
            if (col >= 0 && row >= 0 && col < image.width && row < image.height && image.at(col, row) == c)
                return true;
    return false;
}

// Leftmost and topmost lit pixel of the model in the screen view, along the
// middle row and the middle column; -1 when none.
int left_edge(const Image& screen)
{
    for (int col = 0; col < view_size; ++col)
        if (!(screen.at(col, view_size / 2) == screen_background))
            return col;
    return -1;
}

int top_edge(const Image& screen, int col)
{
    for (int row = 0; row < view_size; ++row)
        if (!(screen.at(col, row) == screen_background))
            return row;
    return -1;
}

bool same_image(const Image& a, const Image& b) { return a.pixels == b.pixels; }

// A view without its lower right corner of 16 x 16 pixels, where its menu
// opens (painted black).
Image without_menu_corner(Image view)
{
    for (int row = view_size - 16; row < view_size; ++row)
        for (int col = view_size - 16; col < view_size; ++col)
            view.pixels[static_cast<size_t>(row) * view_size + col] = black;
    return view;
}
Image grab_world_but_corner() { return without_menu_corner(grab_world()); }
Image grab_screen_but_corner() { return without_menu_corner(grab_screen()); }

// Starts the program and waits until both views show the default model.
void start_with_square(e2e::Program& program, const Workdir& dir)
{
    ASSERT_TRUE(e2e::start_orbilux(program, dir.path()));
    ASSERT_TRUE(e2e::wait_until([] {
        return grab_screen().at(view_size / 2, view_size / 2) == white &&
               grab_world().at(world_pixel(0.5, -0.5, 0).col, world_pixel(0.5, -0.5, 0).row) == white;
    })) << "the default model never showed";
}

// Waits until the view's image differs from before and holds still (so it
// shows the last of the input, not a step of a drag), and returns it. A
// view that never settles on a new picture fails the test.
Image wait_for_change(Image (*grab)(), const Image& before)
{
    Image now;
    EXPECT_TRUE(e2e::wait_for_change(grab, before, now));
    return now;
}

bool wait_for_image(Image (*grab)(), const Image& expected)
{
    return e2e::wait_until([&] { return same_image(grab(), expected); });
}

// Presses on a cell of the command window (its value's left end and baseline)
// and drags the pointer up by dy pixels in one move, so the views change once.
void drag_cell_up(int cell_x, int cell_y, int dy)
{
    const int x = command_x() + cell_x + 30, y = command_y() + cell_y - 10;
    e2e::drag(x, y, x, y - dy, 1, true, 1);
}

void type_in_screen_view(const char* key, bool shift = false)
{
    e2e::move_pointer(screen_x() + 200, screen_y() + 200);
    e2e::type_key(key, shift);
}

// The program on the fixture squares, started before each test and shown
// with the default model in both views; a test whose start failed does not
// run.
class ViewsEndToEnd : public testing::Test {
protected:
    void SetUp() override { start_with_square(program, dir); }
    Workdir dir;
    e2e::Program program;
};

}  // namespace

TEST_F(ViewsEndToEnd, WorldViewPlacesEyeVolumeAndModel)
{
    const Image world = grab_world();

    // The model, centred on the origin, where the observer sees it.
    for (ViewPixel p : {world_pixel(0.5, -0.5, 0), world_pixel(-0.5, 0.5, 0), world_pixel(0.8, 0.8, 0)})
        EXPECT_EQ(world.at(p.col, p.row), white) << p.col << ", " << p.row;

    // The blue arrow from the eye at (0, 0, 2) to the origin, its barbs at 0.2.
    for (double z : {1.75, 1.0, 0.5})
        EXPECT_TRUE(shows_near(world, world_pixel(0, 0, z), blue)) << "shaft at z " << z;
    EXPECT_TRUE(shows_near(world, world_pixel(0, 0.05, 0.2), blue)) << "barb";

    // The eye's axes at the eye, 0.4 long, with yellow letters at 0.44.
    EXPECT_TRUE(shows_near(world, world_pixel(0.2, 0, 2), red)) << "x axis";
    EXPECT_TRUE(shows_near(world, world_pixel(0, 0.2, 2), red)) << "y axis";
    EXPECT_TRUE(shows_near(world, world_pixel(0, 0, 2.2), red)) << "z axis";
    for (ViewPixel letter : {world_pixel(0.44, 0, 2), world_pixel(0, 0.44, 2), world_pixel(0, 0, 2.44)}) {
        // A letter stands above and to the right of its raster position.
        const ViewPixel inside{letter.col + 3, letter.row - 4};
        EXPECT_TRUE(shows_near(world, inside, yellow, 4)) << "letter at " << letter.col << ", " << letter.row;
    }

    // The four side edges, sampled 3 units from the eye on the rays through
    // the volume's corners.
    const double k = 3.0 * std::tan(std::numbers::pi / 6);
    for (double sx : {1.0, -1.0})
        for (double sy : {1.0, -1.0})
            EXPECT_TRUE(shows_near(world, eye_frame_pixel(sx * k, sy * k, -3.0), edge_green))
                << "edge " << sx << ", " << sy;

    // The opaque far face at 8 from the eye (half-width 4.62) and the
    // background beyond it.
    for (ViewPixel p : {eye_frame_pixel(0, 3, -8), eye_frame_pixel(-3, -3, -8)})
        EXPECT_EQ(world.at(p.col, p.row), far_grey) << "far face at " << p.col << ", " << p.row;
    const ViewPixel beyond = eye_frame_pixel(-6, 3.5, -8);
    EXPECT_EQ(world.at(beyond.col, beyond.row), black) << "beyond the far face";

    // The near face at 0.5 from the eye (half-width 0.29): half of its
    // (0.2, 0.2, 0.4) blended over the black background behind it.
    const ViewPixel near_face = eye_frame_pixel(0.1, -0.2, -0.5);
    const Rgb blended = world.at(near_face.col, near_face.row);
    EXPECT_NEAR(blended.r, 25.5, 1.0) << e2e::to_string(blended);
    EXPECT_NEAR(blended.g, 25.5, 1.0) << e2e::to_string(blended);
    EXPECT_NEAR(blended.b, 51, 1.0) << e2e::to_string(blended);
    const ViewPixel beside_near_face = eye_frame_pixel(0.1, -0.45, -0.5);
    EXPECT_EQ(world.at(beside_near_face.col, beside_near_face.row), black) << "beside the near face";
}

TEST_F(ViewsEndToEnd, ToggleModelHidesTheModelInTheWorldViewOnly)
{
    const Image world_shown = grab_world();
    const Image screen_shown = grab_screen();

    ASSERT_TRUE(e2e::choose_menu_entry(world_x() + 20, world_y() + 230, 0, 1));
    ASSERT_TRUE(e2e::wait_until([] { return grab_world().count(white) == 0; })) << "the model stayed";
    const Image world_hidden = grab_world();
    // The arrow, the volume and now the letter e, which the model hid before.
    EXPECT_TRUE(shows_near(world_hidden, world_pixel(0, 0, 1.0), blue));
    EXPECT_TRUE(shows_near(world_hidden, eye_frame_pixel(0, 3, -8), far_grey, 0));
    const ViewPixel e = world_pixel(0, 0, -0.2);
    EXPECT_TRUE(shows_near(world_hidden, {e.col + 3, e.row - 4}, yellow, 4)) << "letter e";
    EXPECT_FALSE(shows_near(world_shown, {e.col + 3, e.row - 4}, yellow, 4)) << "letter e behind the model";
    EXPECT_TRUE(wait_for_image(grab_screen, screen_shown)) << "the screen view changed";

    ASSERT_TRUE(e2e::choose_menu_entry(world_x() + 20, world_y() + 230, 0, 1));
    EXPECT_TRUE(wait_for_image(grab_world, world_shown)) << "the model did not come back";
    EXPECT_TRUE(e2e::running(program));
}

TEST_F(ViewsEndToEnd, DraggingTheFirstTranslateValueMovesTheModelOnce)
{
    const Image screen_before = grab_screen();
    const Image world_before = grab_world();

    // The square's left edge at x = -1, 2 units in front of the eye, lies at
    // 1 - tan(60)/2 of the half-width from the left side.
    const double half = view_size / 2.0;
    EXPECT_NEAR(left_edge(screen_before), half * (1 - std::sqrt(3.0) / 2), 1.0);

    drag_cell_up(120, 40, 50);  // the first translate value: 0.00 to 0.50
    const Image screen_after = wait_for_change(grab_screen, screen_before);
    // A move of 0.5 at distance 2 is 0.5 * tan(60) / 2 = 0.433 of the half-width
    // (the move applied twice would give twice that).
    EXPECT_NEAR(left_edge(screen_after) - left_edge(screen_before), 0.4330127 * half, 1.0);
    EXPECT_EQ(top_edge(screen_after, 128), top_edge(screen_before, 128)) << "moved along x only";

    // In the world view the model moves by 0.5 along the eye's x axis; the
    // arrow, its letter, the axes and the volume stay.
    ASSERT_TRUE(e2e::wait_until([] {
        const Image w = grab_world();
        const ViewPixel moved = world_pixel(1.2, 0, 0), left_behind = world_pixel(-0.7, 0.5, 0);
        return w.at(moved.col, moved.row) == white && !(w.at(left_behind.col, left_behind.row) == white);
    }));
    const Image world_after = grab_world();
    EXPECT_TRUE(shows_near(world_after, world_pixel(0, 0, 1.0), blue));
    EXPECT_TRUE(shows_near(world_after, world_pixel(0.2, 0, 2), red));
    for (ViewPixel p : {eye_frame_pixel(0, 3, -8), eye_frame_pixel(0.1, -0.2, -0.5)})
        EXPECT_EQ(world_after.at(p.col, p.row), world_before.at(p.col, p.row));
}

TEST_F(ViewsEndToEnd, ScalingKeepsTheShadingOfTheModel)
{
    const int edge_before = left_edge(grab_screen());
    // Scaling z by 2 leaves the square in z = 0 where it is but would halve
    // its normals' length: the square must stay white. A translation after it
    // shows when the views have drawn both changes.
    drag_cell_up(240, 120, 100);  // the third scale factor: 1.00 to 2.00
    drag_cell_up(120, 40, 50);    // the first translate value: 0.00 to 0.50
    ASSERT_TRUE(e2e::wait_until([&] {
        const Image w = grab_world();
        const ViewPixel moved = world_pixel(1.2, 0, 0);
        return left_edge(grab_screen()) > edge_before + 10 && !(w.at(moved.col, moved.row) == black);
    }));
    EXPECT_EQ(grab_screen().at(view_size * 3 / 4, view_size / 2), white) << "screen view";
    const ViewPixel p = world_pixel(1.2, 0, 0);
    EXPECT_EQ(grab_world().at(p.col, p.row), white) << "world view";
}

TEST_F(ViewsEndToEnd, SwapResetAndKeysThatChangeNothing)
{
    const Image start = grab_screen();

    // Translate (0.5, 0, 0), then turn 45 degrees about y: the order shows.
    drag_cell_up(120, 40, 50);
    Image moved = wait_for_change(grab_screen, start);
    drag_cell_up(120, 80, 45);
    const Image translate_first = wait_for_change(grab_screen, moved);

    // The world view's light is set under the model's transform and turns
    // with it: the turned square still faces its light and shows pure white.
    EXPECT_GT(grab_world().count(white), 100) << "the light did not turn with the model";

    type_in_screen_view("s");
    const Image rotate_first = wait_for_change(grab_screen, translate_first);
    // Turning the move too brings the square's centre left and further away.
    EXPECT_LT(left_edge(rotate_first), left_edge(translate_first));
    EXPECT_GT(top_edge(rotate_first, 128), top_edge(translate_first, 128));

    type_in_screen_view("s");
    EXPECT_TRUE(wait_for_image(grab_screen, translate_first)) << "s twice restores the first order";

    // 'R', 'S' and 'm' change nothing: after them an 's' gives exactly the
    // swapped picture, and the world view still shows the model.
    type_in_screen_view("r", true);
    type_in_screen_view("s", true);
    type_in_screen_view("m");
    type_in_screen_view("s");
    EXPECT_TRUE(wait_for_image(grab_screen, rotate_first)) << "R, S or m changed something";
    EXPECT_GT(grab_world().count(white), 0) << "m toggled the model";

    // 'r' resets the values but keeps the order: dragging the same values
    // again gives the swapped picture once more.
    type_in_screen_view("r");
    EXPECT_TRUE(wait_for_image(grab_screen, start)) << "r did not reset the values";
    drag_cell_up(120, 80, 50);  // after the swap the translate row is the second row
    moved = wait_for_change(grab_screen, start);
    drag_cell_up(120, 40, 45);
    EXPECT_TRUE(wait_for_image(grab_screen, rotate_first)) << "r undid the swap";
    EXPECT_TRUE(e2e::running(program));
}

TEST_F(ViewsEndToEnd, ModelMenuReadsEachFileAfresh)
{
    struct Entry {
        const char* label;
        Rgb colour;  // of its fixture square
    };
    const Entry entries[7] = {
        {"Soccerball", {255, 0, 255}}, {"Figure", {0, 255, 255}}, {"F-16 Jet", {0, 255, 0}},
        {"Dolphins", {0, 0, 255}},     {"Flowers", {255, 255, 0}}, {"Porsche", {255, 255, 255}},
        {"Rose", {255, 0, 0}},
    };
    const int centre_x = screen_x() + view_size / 2, centre_y = screen_y() + view_size / 2;
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(e2e::choose_menu_entry(screen_x() + 30, screen_y() + 30, 2 + i, 9)) << entries[i].label;
        EXPECT_TRUE(e2e::wait_until([&] { return e2e::pixel(centre_x, centre_y) == entries[i].colour; }))
            << entries[i].label;
    }

    // The heading and the blank entry load nothing.
    const Image rose = grab_screen();
    for (int index : {0, 1}) {
        ASSERT_TRUE(e2e::choose_menu_entry(screen_x() + 30, screen_y() + 30, index, 9));
        EXPECT_TRUE(wait_for_image(grab_screen, rose)) << "entry " << index;
    }

    // Choosing a model again reads its file again.
    fs::copy_file(dir.root / "data" / "figure.obj", dir.root / "data" / "porsche.obj",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(e2e::choose_menu_entry(screen_x() + 30, screen_y() + 30, 7, 9));
    EXPECT_TRUE(e2e::wait_until([&] { return e2e::pixel(centre_x, centre_y) == Rgb{0, 255, 255}; }))
        << "Porsche was not read again";

    EXPECT_TRUE(e2e::running(program));
    EXPECT_EQ(e2e::read_file(program.out_path), "");
    EXPECT_EQ(e2e::read_file(program.err_path), "");
}

TEST_F(ViewsEndToEnd, QuitAndEscapeEndWithStatusZero)
{
    // "Projection" only refreshes; "Quit" ends the program.
    ASSERT_TRUE(e2e::choose_menu_entry(command_x() + 450, command_y() + 200, 0, 6));
    EXPECT_TRUE(e2e::running(program));
    ASSERT_TRUE(e2e::choose_menu_entry(command_x() + 450, command_y() + 200, 5, 6));
    ASSERT_TRUE(e2e::wait_exit(program));
    EXPECT_EQ(program.status, 0);

    e2e::Program again;
    ASSERT_NO_FATAL_FAILURE(start_with_square(again, dir));
    type_in_screen_view("Escape");
    ASSERT_TRUE(e2e::wait_exit(again));
    EXPECT_EQ(again.status, 0);
}

TEST(ViewsWithoutTheDefaultModel, TheProgramEndsAtTheFirstDisplay)
{
    Workdir dir("porsche.obj");
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program, dir.path(), false));
    ASSERT_TRUE(e2e::wait_exit(program));
    EXPECT_EQ(program.status, 1);
    EXPECT_EQ(e2e::read_file(program.err_path), "moxReadOBJ() failed: can't open data file \"data/porsche.obj\".\n");
}

TEST(ViewsWithTheSampleModels, EachShowsAndEachMenuEntryLoadsOne)
{
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));  // the project root, with its data/
    // The default model stands in the middle of the screen view.
    // (An undrawn view has no background colour at all: its corner must show it.)
    ASSERT_TRUE(e2e::wait_until([] {
        const Image middle = e2e::grab(screen_x() + 64, screen_y() + 64, 128, 128);
        return e2e::pixel(screen_x() + 2, screen_y() + 2) == screen_background &&
               middle.count(screen_background) < middle.width * middle.height / 2;
    })) << "no model in the screen view";

    // In the world view the model is what "Toggle model" takes away. The
    // menus are opened at a view's lower right corner, so they never cover
    // more than that corner of the view, which the comparisons leave out.
    const Image world_shown = grab_world_but_corner();
    Image world_hidden;
    ASSERT_TRUE(e2e::choose_menu_entry(world_x() + view_size - 2, world_y() + view_size - 2, 0, 1));
    EXPECT_TRUE(e2e::wait_for_change(grab_world_but_corner, world_shown, world_hidden, 500))
        << "no model in the world view";

    // Each model of the menu loads and shows a picture of its own.
    Image previous = grab_screen_but_corner();
    const char* const labels[7] = {"Soccerball", "Figure", "F-16 Jet", "Dolphins", "Flowers", "Porsche", "Rose"};
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(e2e::choose_menu_entry(screen_x() + view_size - 2, screen_y() + view_size - 2, 2 + i, 9))
            << labels[i];
        Image shown;
        ASSERT_TRUE(e2e::wait_for_change(grab_screen_but_corner, previous, shown, 500)) << labels[i];
        previous = shown;
        EXPECT_TRUE(e2e::running(program)) << labels[i];
    }
    EXPECT_EQ(e2e::read_file(program.out_path), "");
    EXPECT_EQ(e2e::read_file(program.err_path), "");
}

namespace {

// Resident memory of a process in kilobytes, from /proc.
long resident_kb(pid_t pid)
{
    const std::string status = e2e::read_file("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

}  // namespace

TEST(ViewsWithTheSampleModels, SwitchingModelsKeepsMemoryFlat)
{
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));  // the sample models
    // Alternate between the two largest models; each choice reads a fresh copy
    // and releases the one it replaces.
    Image previous = grab_screen_but_corner();
    auto choose = [&](int index) {
        ASSERT_TRUE(e2e::choose_menu_entry(screen_x() + view_size - 2, screen_y() + view_size - 2, index, 9));
        Image shown;
        ASSERT_TRUE(e2e::wait_for_change(grab_screen_but_corner, previous, shown, 500));
        previous = shown;
    };
    const int flowers = 6, rose = 8;
    for (int round = 0; round < 2; ++round) {
        choose(flowers);
        choose(rose);
    }
    const long settled = resident_kb(program.pid);
    for (int round = 0; round < 8; ++round) {
        choose(flowers);
        choose(rose);
    }
    const long after = resident_kb(program.pid);
    // Each of these models takes over 1 MB once read: keeping the 16 replaced
    // ones would add some 20 MB.
    EXPECT_LT(after - settled, 8 * 1024) << settled << " kB after 4 loads, " << after << " kB after 20";
    EXPECT_TRUE(e2e::running(program));
}
