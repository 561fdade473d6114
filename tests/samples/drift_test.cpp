// The committed sample models are exactly what make-models writes: same
// file names, same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> names_in(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "make-models-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(SampleData, MatchesWhatMakeModelsWrites)
{
    TempDir out;
    std::string command = std::string("'") + MAKE_MODELS + "' '" + out.path.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    fs::path data = fs::path(ORBILUX_SOURCE_DIR) / "data";
    std::set<std::string> written = names_in(out.path), committed = names_in(data);
    EXPECT_EQ(written.size(), 14u);  // seven models, each with its material library
    EXPECT_EQ(committed, written) << "data/ and make-models disagree on the file list";
    for (const std::string& name : written)
        EXPECT_TRUE(slurp(data / name) == slurp(out.path / name))
            << "data/" << name << " differs from what make-models writes; run build/make-models data";
}

TEST(SampleData, MakeModelsFailsWhereItCannotWrite)
{
    // A directory can't be made below a regular file.
    std::string command = std::string("'") + MAKE_MODELS + "' /dev/null/models > /dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
}
