// The lesson guide's exercises: one row each of docs/lessons/exercises.tsv.
#pragma once

#include <string>
#include <vector>

namespace lessons {

// One exercise: the ten argument values as the command window prints them,
// in cell id order (translate x y z, angle, axis x y z, scale x y z), and
// the keys typed once they are set.
struct Exercise {
    std::string name;        // also the picture's file name, docs/lessons/NAME.png
    std::string values[10];
    std::string keys;        // each 's' or 'r', in the order typed; empty for none
};

// The committed table and pictures.
constexpr const char* table_path = "docs/lessons/exercises.tsv";
constexpr const char* picture_dir = "docs/lessons";
constexpr const char* guide_path = "docs/lessons.md";

// Reads a table: a header row, then one tab-separated row per exercise (name,
// ten values, keys or "-"); blank lines and lines starting with '#' are
// skipped. False, with a one-line message naming the line, on the first bad row.
bool read_exercises(const std::string& path, std::vector<Exercise>& exercises, std::string& error);

// Whether the keys leave the translate and rotate calls swapped.
bool swaps_order(const Exercise& exercise);

// The values and the order the exercise leaves once its keys are typed: an
// 'r' sets the values back to the start values, an 's' swaps the order.
struct Outcome {
    std::string values[10];
    bool rotate_first = false;
};
Outcome exercise_outcome(const Exercise& exercise);

// The three calls with the exercise's values, one line each, in the order the
// command window prints them once the keys are typed, e.g.
// "glTranslatef(1.00, 0.00, 0.00);\nglRotatef(0.0, 0.00, 1.00, 0.00);\nglScalef(1.00, 1.00, 1.00);\n".
std::string exercise_code(const Exercise& exercise);

// The guide's matrix blocks: fenced as ```text, one for the view transform
// V (its first line starts "V = ") in "Before you start", and one for each
// exercise, the first after the exercise's code in its section. Matrices
// are 16 doubles in OpenGL's order, column after column; each value is
// printed with two decimals, a negative zero as zero.
std::string view_matrix_block(const double view[16]);
// The model's matrix (T · R · S, or R · T · S when the order is swapped) and
// where the model's centre lands in eye coordinates.
std::string exercise_matrix_block(const Exercise& exercise, const double model[16], const double centre[4]);

// Where a block's text lies in the guide, between its fences: the view's
// block for a null exercise, else the exercise's. False, with a one-line
// message, when the guide has no such block.
bool find_matrix_block(const std::string& guide, const Exercise* exercise, size_t& begin, size_t& end,
                       std::string& error);

}  // namespace lessons
