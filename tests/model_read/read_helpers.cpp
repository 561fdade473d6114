/*
 * Runs a read and turns its result into plain values that a test can compare. A path found in the
 * map is read from memory, along with the libraries it names, and other paths go to the disk. A
 * MoxFailure ends up as a status beside the captured output, and the text functions flatten a
 * model's triangles and groups into one string.
 */
#include "tests/model_read/read_helpers.h"

#include <sstream>

MoxLibraryOpener memory_opener(const MemoryFiles& files)
{
    // The opener refers to files and does not copy it, so the map must outlive the opener.
    return [&files](const std::string& name, std::string* text) {
        const auto found = files.find(name);
        if (found == files.end())
            return false;
        *text = found->second;
        return true;
    };
}

ReadResult read_captured(const std::string& path, const MemoryFiles& files)
{
    ReadResult result;
    const auto held = files.find(path);
    const MoxLibraryOpener open_library = memory_opener(files);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // An exception that got past here would leave both streams captured, and gtest allows one
    // capture per stream at a time.
    try {
        if (held != files.end())
            result.model = moxReadOBJText(path.c_str(), held->second, open_library);
        else
            result.model = moxReadOBJ(path.c_str());
    } catch (const MoxFailure& failure) {
        result.status = failure.status;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
}

std::string triangles_text(const MoxModel& model)
{
    std::ostringstream text;
    for (uint32_t i = 0; i < model.triangle_count; ++i) {
        const MoxTriangle& t = model.triangles[i];
        if (i > 0)
            text << "; ";
        for (int k = 0; k < 3; ++k)
            text << (k ? " " : "") << t.vertex_index[k] << '/' << t.texcoord_index[k] << '/'
                 << t.normal_index[k];
    }
    return text.str();
}

std::string groups_text(const MoxModel& model)
{
    std::ostringstream text;
    for (const MoxGroup* g = model.groups.get(); g; g = g->next.get())
        text << (g == model.groups.get() ? "" : ", ") << '\'' << g->name << "':" << g->triangle_count
             << ':' << g->material_index;
    return text.str();
}

std::string fixture(const std::string& name)
{
    return std::string(ORBILUX_FIXTURES) + "/read/" + name;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on after the inserted text, so "\n" to "\r\n" does not match its own result
    // again. An empty from would never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
