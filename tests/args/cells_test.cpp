// The ten argument cells: hit rectangles, drags with clamping, the press /
// drag / release sequence of the command window, reset and row layout.
#include "args/cells.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The ten values at start as the command window prints them, in id order:
// the calls of a transform that changes nothing, glTranslatef(0, 0, 0),
// glRotatef(0, 0, 1, 0) (no turn, about y) and glScalef(1, 1, 1).
const char* const start_texts[10] = {"0.00", "0.00", "0.00", "0.0", "0.00", "1.00", "0.00", "1.00", "1.00", "1.00"};

void expect_start_values_except(int changed_id)
{
    for (int i = 0; i < 10; ++i) {
        if (all_cells[i]->id != changed_id) {
            EXPECT_EQ(all_cells[i]->value, std::strtof(start_texts[i], nullptr)) << "cell " << i + 1;
        }
    }
}

std::string printed(const ArgumentCell& cell)
{
    char text[64];
    format_cell_value(cell, text, sizeof text);
    return text;
}

// Every test starts from the program's start state.
class Cells : public ::testing::Test {
protected:
    void SetUp() override { restore(); }
    void TearDown() override { restore(); }
    static void restore()
    {
        reset_cell_values();
        layout_cell_rows(false);
        selected_cell = 0;
        last_drag_y = 0;
    }
};

TEST_F(Cells, StartValuesPrintInIdOrder)
{
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all_cells[i]->id, i + 1);
        EXPECT_EQ(printed(*all_cells[i]), start_texts[i]);
        EXPECT_LT(all_cells[i]->min_value, all_cells[i]->max_value);
    }
}

TEST_F(Cells, HitRectangleIsStrictOnEverySide)
{
    struct Case {
        int x, y, expected;
    };
    // Cell 1 has its value's left end at x 120 and its baseline at y 40.
    const Case cases[] = {
        {121, 11, 1},  {179, 49, 1}, {150, 40, 1}, {121, 49, 1}, {179, 11, 1},
        {120, 30, 0},  // left edge
        {180, 30, 0},  // right edge, shared with cell 2
        {150, 10, 0},  // top edge
        {150, 50, 0},  // bottom edge, between the rows at 40 and 80
        {119, 30, 0},  {150, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(hit_cell(translate_args[0], c.x, c.y), c.expected);
    }
}

TEST_F(Cells, AnyPointHitsAtMostOneCell)
{
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {150, 30, 1},  {210, 30, 2},  {270, 30, 3},  {300, 30, 0},  // translate row ends at 300
        {150, 70, 4},  {210, 70, 5},  {270, 70, 6},  {330, 70, 7},  {360, 70, 0},
        {150, 110, 8}, {210, 110, 9}, {270, 110, 10},
        {180, 30, 0},  // edge shared by cells 1 and 2
        {240, 70, 0},  // edge shared by cells 5 and 6
        {150, 50, 0},  // between rows 40 and 80
        {150, 90, 0},  // between rows 80 and 120
        {50, 115, 0},  // on the text "glScalef("
        {150, 240, 0}, // on the help line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(cell_at(c.x, c.y), c.expected);
    }
    // Sweep the window: no pixel is inside two rectangles.
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 537; ++x) {
            int hits = 0;
            for (const ArgumentCell* cell : all_cells)
                hits += hit_cell(*cell, x, y) != 0;
            ASSERT_LE(hits, 1) << "(" << x << ", " << y << ")";
        }
    }
}

TEST_F(Cells, SwappedOrderMovesTheHitRectangles)
{
    layout_cell_rows(true);
    EXPECT_EQ(translate_args[0].y, 80);
    EXPECT_EQ(rotate_args[3].y, 40);
    EXPECT_EQ(scale_args[2].y, 120);
    EXPECT_EQ(cell_at(150, 40), 4);
    EXPECT_EQ(cell_at(150, 80), 1);
    EXPECT_EQ(cell_at(330, 40), 7);
    layout_cell_rows(false);
    EXPECT_EQ(cell_at(150, 40), 1);
    EXPECT_EQ(cell_at(150, 80), 4);
}

TEST_F(Cells, DragsClampAtTheBoundsAtEveryStep)
{
    struct Case {
        const char* name;
        int index;  // into all_cells
        float start;
        std::vector<int> moves;  // dy of successive drag events, positive up
        float expected;
        const char* shown;
    };
    const Case cases[] = {
        {"angle 100 up", 3, 0.0f, {100}, 100.0f, "100.0"},
        {"angle 500 up clamps", 3, 0.0f, {500}, 360.0f, "360.0"},
        {"angle first step back from max", 3, 0.0f, {500, -1}, 359.0f, "359.0"},
        {"angle far down clamps", 3, 0.0f, {-1000}, -360.0f, "-360.0"},
        {"angle first step back from min", 3, 0.0f, {-1000, 1}, -359.0f, "-359.0"},
        {"angle lands on the bound", 3, 350.0f, {10, 0}, 360.0f, "360.0"},
        {"scale 30 down", 7, 1.0f, {-30}, 0.7f, "0.70"},
        {"scale 600 down clamps", 7, 1.0f, {-600}, -5.0f, "-5.00"},
        {"scale back from min", 7, 1.0f, {-600, 1}, -4.99f, "-4.99"},
        {"axis 150 up clamps", 4, 0.0f, {150}, 1.0f, "1.00"},
        {"axis back from max", 4, 0.0f, {150, -1}, 0.99f, "0.99"},
        {"translate 50 up", 0, 0.0f, {50}, 0.5f, "0.50"},
        {"translate split drag", 0, 0.0f, {10, 20, 20}, 0.5f, "0.50"},
        {"translate lands on min", 2, -4.9f, {-10}, -5.0f, "-5.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArgumentCell& cell = *all_cells[c.index];
        cell.value = c.start;
        selected_cell = cell.id;
        for (int dy : c.moves)
            drag_cell(cell, dy);
        EXPECT_NEAR(cell.value, c.expected, 1e-5);
        EXPECT_GE(cell.value, cell.min_value);
        EXPECT_LE(cell.value, cell.max_value);
        EXPECT_EQ(printed(cell), c.shown);
    }
}

TEST_F(Cells, ValuesPrintWithTheirFormatAndNoNegativeZero)
{
    struct Case {
        int index;
        float value;
        const char* shown;
    };
    const Case cases[] = {
        {0, -1.5f, "-1.50"},     {0, 0.004f, "0.00"},     {0, -0.004f, "0.00"},
        {0, -0.006f, "-0.01"},   {0, -1.49e-8f, "0.00"},  {3, -0.04f, "0.0"},
        {3, -0.05f, "-0.1"},     {3, -360.0f, "-360.0"},  {7, -5.0f, "-5.00"},
        {7, -0.0f, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        all_cells[c.index]->value = c.value;
        EXPECT_EQ(printed(*all_cells[c.index]), c.shown);
    }
}

TEST_F(Cells, DraggingBackToZeroNeverShowsNegativeZero)
{
    // Up n pixels one event at a time, then back down the same way: single
    // precision leaves a tiny residue, often below zero.
    ArgumentCell& cell = translate_args[0];
    selected_cell = 1;
    for (int n = 1; n <= 200; ++n) {
        cell.value = 0.0f;
        for (int i = 0; i < n; ++i)
            drag_cell(cell, 1);
        for (int i = 0; i < n; ++i)
            drag_cell(cell, -1);
        ASSERT_NEAR(cell.value, 0.0f, 1e-6) << n;
        ASSERT_EQ(printed(cell), "0.00") << n;
    }
}

TEST_F(Cells, StoredValueIsRoundedToSinglePrecision)
{
    ArgumentCell& cell = translate_args[0];
    selected_cell = 1;
    drag_cell(cell, 50);
    // 50 times the float nearest 0.01, formed in double, is 0.50000000745...;
    // stored as a float it is exactly 0.5.
    EXPECT_EQ(cell.value, 0.5f);
}

TEST_F(Cells, NothingChangesWithoutTheSelection)
{
    for (int dy : {-1000, -1, 1, 1000}) {
        SCOPED_TRACE(dy);
        selected_cell = 0;
        for (ArgumentCell* cell : all_cells)
            drag_cell(*cell, dy);
        selected_cell = 4;
        for (ArgumentCell* cell : all_cells)
            if (cell->id != 4)
                drag_cell(*cell, dy);
        expect_start_values_except(0);
    }
}

TEST_F(Cells, PressDragReleaseEditsOnlyThePressedCell)
{
    cells_mouse_event(true, 150, 30);  // on the first translate value
    EXPECT_EQ(selected_cell, 1);
    EXPECT_EQ(last_drag_y, 30);
    for (int y = 25; y >= -20; y -= 5)  // 50 pixels up in ten events
        cells_motion_event(y);
    EXPECT_EQ(printed(translate_args[0]), "0.50");
    expect_start_values_except(1);

    cells_mouse_event(false, 400, 200);  // released elsewhere
    EXPECT_EQ(selected_cell, 0);
    EXPECT_EQ(last_drag_y, 200);
    cells_motion_event(100);
    EXPECT_EQ(printed(translate_args[0]), "0.50");
}

TEST_F(Cells, FirstDragMeasuresFromThePress)
{
    last_drag_y = 500;  // stale y of an earlier event
    cells_mouse_event(true, 150, 70);  // the angle
    ASSERT_EQ(selected_cell, 4);
    cells_motion_event(60);
    EXPECT_EQ(rotate_args[0].value, 10.0f);
}

TEST_F(Cells, PressOutsideEveryCellSelectsNothing)
{
    selected_cell = 3;
    cells_mouse_event(true, 50, 115);  // on "glScalef("
    EXPECT_EQ(selected_cell, 0);
    cells_motion_event(0);
    expect_start_values_except(0);
}

TEST_F(Cells, ResetRestoresValuesOnly)
{
    for (ArgumentCell* cell : all_cells)
        cell->value = cell->max_value;
    selected_cell = 7;
    layout_cell_rows(true);
    reset_cell_values();
    expect_start_values_except(0);
    EXPECT_EQ(selected_cell, 7);
    EXPECT_EQ(translate_args[0].y, 80);
    EXPECT_EQ(rotate_args[0].max_value, 360.0f);
}

}  // namespace
