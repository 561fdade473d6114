// The command window as a user meets it: real presses and drags through
// XTest, and the whole window read back and compared pixel for pixel with a
// picture of what it must show, drawn with the program's own text routine.
#include "windows/grid.h"
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using e2e::Rgb;

namespace {

const Rgb white{255, 255, 255};
const Rgb green{0, 255, 128};
const Rgb red{255, 0, 0};
const Rgb yellow{255, 255, 0};
const Rgb black{0, 0, 0};

const char* const hint = "Click on the arguments and move the mouse to modify values.";
const char* const help_texts[10] = {
    "Specifies X coordinate of translation vector.",
    "Specifies Y coordinate of translation vector.",
    "Specifies Z coordinate of translation vector.",
    "Specifies angle of rotation, in degrees.",
    "Specifies X coordinate of vector to rotate about.",
    "Specifies Y coordinate of vector to rotate about.",
    "Specifies Z coordinate of vector to rotate about.",
    "Specifies scale factor along X axis.",
    "Specifies scale factor along Y axis.",
    "Specifies scale factor along Z axis.",
};
const std::array<std::string, 10> start_values = {"0.00", "0.00", "0.00", "0.0",  "0.00",
                                                  "1.00", "0.00", "1.00", "1.00", "1.00"};
// Left ends of the ten values, in id order.
const int value_x[10] = {120, 180, 240, 120, 180, 240, 300, 120, 180, 240};

// Where the command window stands: at the initial top-level size unless a
// test resizes the top-level window.
WindowRect command = compute_grid_layout(587, 587).command;

// Screen position of a point of the command window.
int sx(int x) { return e2e::toplevel_x + command.x + x; }
int sy(int y) { return e2e::toplevel_y + command.y + y; }

// What the command window must show.
struct Shown {
    std::array<std::string, 10> values = start_values;
    int selected = 0;  // id of the red value, 0 for none
    bool rotate_first = false;
};

struct Text {
    int x, y;
    Rgb colour;
    std::string text;
};

// The texts in the order they are drawn: later glyph pixels cover earlier ones.
std::vector<Text> texts_of(const Shown& s)
{
    const int t = s.rotate_first ? 80 : 40;
    const int r = s.rotate_first ? 40 : 80;
    std::vector<Text> texts = {
        {30, r, white, "glRotatef("},    {170, r, white, ","}, {230, r, white, ","},
        {290, r, white, ","},            {350, r, white, ");"},
        {10, t, white, "glTranslatef("}, {170, t, white, ","}, {230, t, white, ","},
        {290, t, white, ");"},
        {38, 120, white, "glScalef("},   {170, 120, white, ","}, {230, 120, white, ","},
        {290, 120, white, ");"},
        {41, 160, white, "glBegin(  . . .  );"},
        {41, 200, white, " . . ."},
    };
    for (int i = 0; i < 10; ++i) {
        const int y = i < 3 ? t : i < 7 ? r : 120;
        if (s.selected == i + 1) {
            texts.push_back({10, 240, yellow, help_texts[i]});
            texts.push_back({value_x[i], y, red, s.values[i]});
        } else {
            texts.push_back({value_x[i], y, green, s.values[i]});
        }
    }
    if (s.selected == 0)
        texts.push_back({10, 240, yellow, hint});
    return texts;
}

// The expected picture: each text drawn alone on black by the program's own
// routine, laid over the others in drawing order.
e2e::Image expected_picture(const Shown& s)
{
    e2e::Image picture;
    picture.width = command.width;
    picture.height = command.height;
    picture.pixels.assign(static_cast<size_t>(command.width) * command.height, black);
    for (const Text& t : texts_of(s)) {
        const e2e::Image one = e2e::reference_text(command.width, command.height, "helvetica", 18,
                                                   t.colour, t.x, t.y, t.text.c_str());
        for (size_t i = 0; i < one.pixels.size(); ++i)
            if (!(one.pixels[i] == black))
                picture.pixels[i] = one.pixels[i];
    }
    return picture;
}

e2e::Image command_window_on_screen()
{
    return e2e::grab(sx(0), sy(0), command.width, command.height);
}

// Waits until the command window shows exactly the expected picture; on
// failure leaves both pictures behind for a look.
::testing::AssertionResult shows(const Shown& s, const char* name)
{
    const e2e::Image want = expected_picture(s);
    e2e::Image got;
    const bool same = e2e::wait_until([&] {
        got = command_window_on_screen();
        return e2e::same_pixels(got, 0, 0, want, 0, 0, want.width, want.height);
    });
    if (same)
        return ::testing::AssertionSuccess();
    const std::string base = std::string("/tmp/orbilux-command-") + name;
    got.save_ppm(base + "-got.ppm");
    want.save_ppm(base + "-want.ppm");
    return ::testing::AssertionFailure() << "the command window does not show " << name << " (see "
                                         << base << "-got.ppm and -want.ppm)";
}

class CommandWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        command = compute_grid_layout(587, 587).command;
        ASSERT_TRUE(e2e::start_orbilux(program));
        ASSERT_TRUE(shows(Shown{}, "start"));
    }
    void TearDown() override { EXPECT_TRUE(e2e::running(program)); }
    e2e::Program program;
};

TEST_F(CommandWindow, DraggingTheFirstTranslateValueUpEditsItWhileHeld)
{
    e2e::drag(sx(150), sy(30), sx(150), sy(-20), 1, /*release=*/false);
    Shown held;
    held.values[0] = "0.50";
    held.selected = 1;
    EXPECT_TRUE(shows(held, "translate-x-held"));

    e2e::button_up(1);
    Shown released = held;
    released.selected = 0;
    EXPECT_TRUE(shows(released, "translate-x-released"));
}

TEST_F(CommandWindow, PressOnTheCallNameSelectsNothing)
{
    // On "glScalef(": no value changes, the hint stays.
    e2e::drag(sx(60), sy(112), sx(60), sy(40), 1, /*release=*/false);
    EXPECT_TRUE(shows(Shown{}, "no-selection-held"));
    e2e::button_up(1);

    // A later press on a value shows every event so far was handled and left
    // the values alone.
    e2e::drag(sx(150), sy(110), sx(150), sy(110), 1, /*release=*/false, 1);
    Shown selected;
    selected.selected = 8;
    EXPECT_TRUE(shows(selected, "scale-x-selected"));
    e2e::button_up(1);
}

TEST_F(CommandWindow, HorizontalMovementChangesNothing)
{
    e2e::drag(sx(210), sy(30), sx(520), sy(30), 1, /*release=*/false, 20);
    e2e::move_pointer(sx(520), sy(20));  // then 10 pixels up
    Shown held;
    held.selected = 2;
    held.values[1] = "0.10";
    EXPECT_TRUE(shows(held, "translate-y-horizontal"));
    e2e::button_up(1);
}

TEST_F(CommandWindow, MiddleButtonSelectsLikeTheLeft)
{
    e2e::drag(sx(150), sy(110), sx(150), sy(140), 2, /*release=*/false);
    Shown held;
    held.selected = 8;
    held.values[7] = "0.70";
    EXPECT_TRUE(shows(held, "scale-x-middle-button"));
    e2e::button_up(2);
    held.selected = 0;
    EXPECT_TRUE(shows(held, "scale-x-middle-released"));
}

TEST_F(CommandWindow, AngleClampsAtItsMinimumAndComesBackAtOnce)
{
    // Far below the window (but on the screen under any window manager's
    // title bar): 420 pixels down, beyond the -360 bound.
    e2e::drag(sx(150), sy(70), sx(150), sy(490), 1, /*release=*/false, 20);
    Shown held;
    held.selected = 4;
    held.values[3] = "-360.0";
    EXPECT_TRUE(shows(held, "angle-clamped"));

    e2e::move_pointer(sx(150), sy(489));  // one pixel back up
    held.values[3] = "-359.0";
    EXPECT_TRUE(shows(held, "angle-one-back"));

    // Released far outside the window: the selection ends all the same.
    e2e::button_up(1);
    held.selected = 0;
    EXPECT_TRUE(shows(held, "angle-released-outside"));
}

TEST_F(CommandWindow, SwappedOrderMovesRowsAndHitsResetKeepsOrder)
{
    e2e::move_pointer(sx(400), sy(200));
    e2e::type_key("s");
    Shown swapped;
    swapped.rotate_first = true;
    EXPECT_TRUE(shows(swapped, "swapped"));

    // (150, 40) is now on the angle, not on the first translate value.
    e2e::drag(sx(150), sy(40), sx(150), sy(30), 1, /*release=*/false);
    Shown held = swapped;
    held.selected = 4;
    held.values[3] = "10.0";
    EXPECT_TRUE(shows(held, "swapped-angle-held"));
    e2e::button_up(1);

    e2e::move_pointer(sx(400), sy(200));
    e2e::type_key("r");
    EXPECT_TRUE(shows(swapped, "swapped-after-reset"));
}

TEST_F(CommandWindow, ResizingMovesNeitherTextNorHitRectangles)
{
    e2e::resize_toplevel(620, 700);
    command = compute_grid_layout(620, 700).command;
    ASSERT_EQ(command.width, 569);
    ASSERT_EQ(command.height, 312);
    // The program alone brings the window to its new size.
    const e2e::Image want = expected_picture(Shown{});
    ASSERT_TRUE(e2e::wait_until([&] {
        return e2e::same_pixels(command_window_on_screen(), 0, 0, want, 0, 0, want.width, want.height);
    }));

    e2e::drag(sx(210), sy(30), sx(210), sy(45), 1, /*release=*/false);
    Shown held;
    held.selected = 2;
    held.values[1] = "-0.15";
    EXPECT_TRUE(shows(held, "resized-translate-y-held"));
    e2e::button_up(1);
}

}  // namespace
