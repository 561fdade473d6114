// Model records: group list order and lookups, material lookup.
#include "model/reader.h"

#include <gtest/gtest.h>

namespace {

// Walks the list from its head through next and puts each name in brackets, so that order, repeats
// and spaces inside a name all show: " a" followed by "a" gives "[ a][a]".
std::string names(const MoxModel& model)
{
    std::string text;
    for (const MoxGroup* g = model.groups.get(); g; g = g->next.get())
        text += "[" + g->name + "]";
    return text;
}

MoxMaterial named(const char* name)
{
    // The empty braces leave no field indeterminate; only the name matters to the lookups.
    MoxMaterial m{};
    m.name = name;
    return m;
}

}  // namespace

TEST(Groups, EnsureAddsAtTheHeadAndFindsExistingOnes)
{
    MoxModel model;
    MoxGroup* fallback = moxEnsureGroup(&model, "default");
    MoxGroup* a = moxEnsureGroup(&model, "a");
    moxEnsureGroup(&model, "b");
    EXPECT_EQ(names(model), "[b][a][default]");
    EXPECT_EQ(model.group_count, 3u);
    // The same pointer must come back: a group stays where it is when others are added ahead of
    // it.
    EXPECT_EQ(moxEnsureGroup(&model, "a"), a);
    EXPECT_EQ(moxEnsureGroup(&model, "default"), fallback);
    EXPECT_EQ(model.group_count, 3u);
    EXPECT_EQ(names(model), "[b][a][default]");
    EXPECT_EQ(a->triangle_count, 0u);
    EXPECT_TRUE(a->triangle_list.empty());
    EXPECT_EQ(a->material_index, 0u);
}

TEST(Groups, NamesCompareByteForByte)
{
    MoxModel model;
    moxEnsureGroup(&model, "default");
    moxEnsureGroup(&model, "a");
    const char* absent[] = {" a", "a ", "A", "Default", ""};
    for (const char* name : absent)
        EXPECT_EQ(moxLookupGroup(&model, name), nullptr) << '\'' << name << '\'';
    std::string copy = "a";
    MoxGroup* a = moxLookupGroup(&model, copy.c_str());
    ASSERT_NE(a, nullptr);
    copy = "z";  // the group keeps its own copy of the name
    EXPECT_EQ(a->name, "a");
    moxEnsureGroup(&model, " a");
    moxEnsureGroup(&model, "Default");
    EXPECT_EQ(names(model), "[Default][ a][a][default]");
}

TEST(Groups, LongListIsReleasedWithoutDeepRecursion)
{
    auto model = std::make_unique<MoxModel>();
    // Repeating one name still adds a node per call, where moxEnsureGroup would stop at one.
    for (int i = 0; i < 300000; ++i)
        mox_add_group(model.get(), "g");
    EXPECT_EQ(model->group_count, 300000u);
    // Groups own their successor through next, so plain member destruction would nest one call per
    // group, 300000 deep, and could exhaust the stack.
    model.reset();
}

TEST(Materials, LowestIndexWithTheNameWins)
{
    MoxModel model;
    model.materials = {named("default"), named("red"), named("blue"), named("red")};
    // The count is kept by hand beside the vector, so a material added above must be counted here
    // too.
    model.material_count = 4;
    testing::internal::CaptureStdout();
    EXPECT_EQ(moxFindMaterial(&model, "default"), 0u);
    EXPECT_EQ(moxFindMaterial(&model, "red"), 1u);
    EXPECT_EQ(moxFindMaterial(&model, "blue"), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    // A miss returns 0, which is also the index of "default"; only the printed line tells the two
    // apart.
    EXPECT_EQ(moxFindMaterial(&model, "Red"), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "moxFindMaterial():  can't find material \"Red\".\n");
}

TEST(Materials, WithoutMaterialsEveryLookupComplains)
{
    MoxModel model;
    testing::internal::CaptureStdout();
    // Index 0 comes back even when there is no material 0, so a caller cannot index with it
    // unchecked.
    EXPECT_EQ(moxFindMaterial(&model, "default"), 0u);
    EXPECT_EQ(moxFindMaterial(&model, "x"), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "moxFindMaterial():  can't find material \"default\".\n"
              "moxFindMaterial():  can't find material \"x\".\n");
}
