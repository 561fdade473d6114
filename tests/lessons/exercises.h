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

// The three calls with the exercise's values, one line each, in the order the
// command window prints them once the keys are typed, e.g.
// "glTranslatef(1.00, 0.00, 0.00);\nglRotatef(0.0, 0.00, 1.00, 0.00);\nglScalef(1.00, 1.00, 1.00);\n".
std::string exercise_code(const Exercise& exercise);

}  // namespace lessons
