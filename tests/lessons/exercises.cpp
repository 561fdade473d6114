#include "tests/lessons/exercises.h"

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
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

bool is_number(const std::string& text)
{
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
        ++number;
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

bool swaps_order(const Exercise& exercise)
{
    bool swapped = false;
    for (char key : exercise.keys)
        if (key == 's')
            swapped = !swapped;
    return swapped;
}

std::string exercise_code(const Exercise& exercise)
{
    const std::string* v = exercise.values;
    const std::string translate = "glTranslatef(" + v[0] + ", " + v[1] + ", " + v[2] + ");\n";
    const std::string rotate = "glRotatef(" + v[3] + ", " + v[4] + ", " + v[5] + ", " + v[6] + ");\n";
    const std::string scale = "glScalef(" + v[7] + ", " + v[8] + ", " + v[9] + ");\n";
    return (swaps_order(exercise) ? rotate + translate : translate + rotate) + scale;
}

}  // namespace lessons
