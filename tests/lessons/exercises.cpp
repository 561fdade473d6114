/*
 * Turns the exercise table into checked rows, and each row into texts the guide must carry: its
 * code and its matrix block. The keys are replayed in exercise_outcome alone; swaps_order asks it
 * for the call order, and both text builders follow that answer. find_matrix_block builds the same
 * code text again to find an exercise's place in the guide, so code and guide must agree byte for
 * byte. Nothing is kept between calls; failures come back as false with a message.
 */
#include "tests/lessons/exercises.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lessons {

namespace {

std::vector<std::string> split_tabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    // getline yields no field after a final tab, so the empty one is added here: "a\t" gives two
    // fields. Without it a row with an empty keys field would count 11 fields and miss the message
    // meant for it.
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

bool is_number(const std::string& text)
{
    // strtod on an empty text leaves end at the terminator, which the test below would take for a
    // number.
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return *end == '\0';
}

bool is_name(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

}  // namespace

// On a bad row the rows before it stay in exercises, so the list is complete only when the result
// is true.
bool read_exercises(const std::string& path, std::vector<Exercise>& exercises, std::string& error)
{
    exercises.clear();
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::string line;
    int number = 0;
    bool header_seen = false;
    while (std::getline(in, line)) {
        // Counted before any line is skipped, so that messages give the line's place in the file.
        ++number;
        // With CRLF line ends the '\r' would otherwise stay on the keys field, so "-" would be
        // refused, and blank lines would not be empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (!header_seen) {
            header_seen = true;
            continue;
        }
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const std::vector<std::string> fields = split_tabs(line);
        if (fields.size() != 12) {
            error = where + "expected 12 tab-separated fields, found " + std::to_string(fields.size());
            return false;
        }
        Exercise exercise;
        exercise.name = fields[0];
        if (!is_name(exercise.name)) {
            error = where + "the name \"" + exercise.name + "\" is not made of a-z, 0-9 and -";
            return false;
        }
        for (const Exercise& earlier : exercises)
            if (earlier.name == exercise.name) {
                error = where + "the name \"" + exercise.name + "\" is used twice";
                return false;
            }
        for (int i = 0; i < 10; ++i) {
            exercise.values[i] = fields[1 + i];
            if (!is_number(exercise.values[i])) {
                error = where + "value " + std::to_string(i + 1) + " \"" + exercise.values[i] + "\" is not a number";
                return false;
            }
        }
        exercise.keys = fields[11] == "-" ? "" : fields[11];
        // Both "-" and an empty field give empty keys, so the field itself has to tell them apart.
        if (exercise.keys.empty() && fields[11] != "-") {
            error = where + "the keys field is empty (write - for no keys)";
            return false;
        }
        if (exercise.keys.find_first_not_of("sr") != std::string::npos) {
            error = where + "the keys \"" + exercise.keys + "\" hold a key other than s and r";
            return false;
        }
        exercises.push_back(exercise);
    }
    if (exercises.empty()) {
        error = path + ": holds no exercise";
        return false;
    }
    return true;
}

bool swaps_order(const Exercise& exercise) { return exercise_outcome(exercise).rotate_first; }

Outcome exercise_outcome(const Exercise& exercise)
{
    static const char* const start_values[10] = {"0.00", "0.00", "0.00", "0.0", "0.00",
                                                 "1.00", "0.00", "1.00", "1.00", "1.00"};
    Outcome outcome;
    for (int i = 0; i < 10; ++i)
        outcome.values[i] = exercise.values[i];
    // An 'r' leaves the order alone: "srs" swaps, resets the values and swaps back, ending with
    // translate first.
    for (char key : exercise.keys) {
        if (key == 's')
            outcome.rotate_first = !outcome.rotate_first;
        else if (key == 'r')
            for (int i = 0; i < 10; ++i)
                outcome.values[i] = start_values[i];
    }
    return outcome;
}

std::string exercise_code(const Exercise& exercise)
{
    const std::string* v = exercise.values;
    const std::string translate = "glTranslatef(" + v[0] + ", " + v[1] + ", " + v[2] + ");\n";
    const std::string rotate = "glRotatef(" + v[3] + ", " + v[4] + ", " + v[5] + ", " + v[6] + ");\n";
    const std::string scale = "glScalef(" + v[7] + ", " + v[8] + ", " + v[9] + ");\n";
    return (swaps_order(exercise) ? rotate + translate : translate + rotate) + scale;
}

namespace {

std::string two_decimals(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    const std::string printed = text;
    // Compared after rounding, so that -0.001, which prints as "-0.00", loses its sign too.
    return printed == "-0.00" ? "0.00" : printed;
}

// The four rows of a matrix, the label in front of the first, the others
// indented to match.
std::string matrix_rows(const std::string& label, const double m[16])
{
    const std::string front = label + " = ";
    // The label's width on screen: each of its characters that is no UTF-8
    // continuation byte takes one column.
    size_t columns = 0;
    // For "T · R · S = " this counts 12 columns in 14 bytes, as each middle dot takes two bytes.
    for (char c : front)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    std::string rows;
    for (int row = 0; row < 4; ++row) {
        rows += row == 0 ? front : std::string(columns, ' ');
        rows += "\u2502";
        for (int column = 0; column < 4; ++column) {
            // Columns are stored one after another, so the last value of the first row is m[12].
            const std::string value = two_decimals(m[4 * column + row]);
            rows += std::string(6 - value.size(), ' ') + value;
        }
        rows += " \u2502\n";
    }
    return rows;
}

// Must stay equal to what matrix_rows puts in front for the label V, or the view's block is not
// found.
const char* const view_block_start = "V = ";

}  // namespace

std::string view_matrix_block(const double view[16]) { return matrix_rows("V", view); }

// Only the label is derived here: the caller must already have computed model and centre in the
// order that swaps_order gives.
std::string exercise_matrix_block(const Exercise& exercise, const double model[16], const double centre[4])
{
    const std::string product = swaps_order(exercise) ? "R \u00b7 T \u00b7 S" : "T \u00b7 R \u00b7 S";
    return matrix_rows(product, model) + "\nThe centre: V \u00b7 " + product + " \u00b7 (0, 0, 0, 1) = (" +
           two_decimals(centre[0]) + ", " + two_decimals(centre[1]) + ", " + two_decimals(centre[2]) + ", " +
           two_decimals(centre[3]) + ")\n";
}

bool find_matrix_block(const std::string& guide, const Exercise* exercise, size_t& begin, size_t& end,
                       std::string& error)
{
    const std::string fence = "```text\n";
    size_t from = 0, to = guide.size();
    if (exercise) {
        const std::string code = "```c\n" + exercise_code(*exercise) + "```\n";
        from = guide.find(code);
        if (from == std::string::npos) {
            error = "the guide does not give exercise " + exercise->name + " its code";
            return false;
        }
        // The section ends before the next "## " heading. After the last one find gives npos, the
        // largest size_t, which min turns into the guide's length.
        to = std::min(guide.find("\n## ", from), guide.size());
        begin = guide.find(fence, from);
        if (begin == std::string::npos || begin >= to) {
            error = "exercise " + exercise->name + " has no ```text block for its matrix after its code";
            return false;
        }
    } else {
        begin = guide.find(fence + view_block_start);
        if (begin == std::string::npos) {
            error = "the guide has no ```text block starting with \"V = \" for the view transform";
            return false;
        }
    }
    begin += fence.size();
    end = guide.find("```\n", begin);
    // A closing fence beyond to belongs to a later section, so this block was left open.
    if (end == std::string::npos || end > to) {
        error = "the matrix block at byte " + std::to_string(begin) + " of the guide is not closed";
        return false;
    }
    return true;
}

}  // namespace lessons
