#include "tests/model_read/read_helpers.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

ReadResult read_captured(const std::string& path)
{
    ReadResult result;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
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

void TempDirTest::SetUp()
{
    // A folder of its own: create_directory is false for a name already taken.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && dir.empty(); ++attempt) {
        const std::filesystem::path name =
            std::filesystem::temp_directory_path() / ("orbilux_read_" + std::to_string(random()));
        if (std::filesystem::create_directory(name))
            dir = name;
    }
    ASSERT_FALSE(dir.empty());
}

void TempDirTest::TearDown()
{
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string TempDirTest::write(const std::string& name, const std::string& text)
{
    std::filesystem::path path = dir / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

std::string fixture(const std::string& name)
{
    return std::string(ORBILUX_FIXTURES) + "/read/" + name;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
