// The model library's diagnostic lines as the bad-input tests tell them
// apart: warnings, after which the work goes on, and the one line of a
// condition it cannot go on from.
#pragma once

#include <string>
#include <vector>

// The lines of a text; a last line without a line end counts as a line.
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline bool is_warning(const std::string& line)
{
    for (const char* start : {"moxFindMaterial():  can't find material ", "moxDraw() warning: ", "moxFillPass() warning: ",
                              "moxVertexNormals(): vertex w/o a triangle",
                              "draw_current_model(): out of memory compiling a display list"})
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

// Every line of the library or of prepare_model that is not a warning is a fatal line.
inline bool is_fatal(const std::string& line)
{
    return (line.rfind("mox", 0) == 0 || line.rfind("prepare_model(): ", 0) == 0) && !is_warning(line);
}

inline int fatal_lines(const std::string& text)
{
    int n = 0;
    for (const std::string& line : lines_of(text))
        n += is_fatal(line);
    return n;
}
