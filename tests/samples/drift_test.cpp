// The committed sample models are exactly what make-models writes: same
// file names, same bytes.
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;
using support::read_file;

namespace {

std::set<std::string> names_in(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

}  // namespace

TEST(SampleData, MatchesWhatMakeModelsWrites)
{
    support::TempDir out("make-models");
    ASSERT_FALSE(out.path.empty());
    std::string command = std::string("'") + MAKE_MODELS + "' '" + out.path.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    fs::path data = fs::path(ORBILUX_SOURCE_DIR) / "data";
    std::set<std::string> written = names_in(out.path), committed = names_in(data);
    EXPECT_EQ(written.size(), 14u);  // seven models, each with its material library
    EXPECT_EQ(committed, written) << "data/ and make-models disagree on the file list";
    for (const std::string& name : written)
        EXPECT_TRUE(read_file(data / name) == read_file(out.path / name))
            << "data/" << name << " differs from what make-models writes; run build/make-models data";
}

TEST(SampleData, MakeModelsFailsWhereItCannotWrite)
{
    // A directory can't be made below a regular file.
    std::string command = std::string("'") + MAKE_MODELS + "' /dev/null/models > /dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
}
