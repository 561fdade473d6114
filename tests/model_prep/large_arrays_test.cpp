// mox_assign_large gives exactly what assign gives, on both sides of the size
// from which arrays are advised for huge pages, and keeps no old storage.
#include "model/large_arrays.h"
#include "model/mox.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LargeArrays, AssignsLikeAssignAndReleasesTheOldStorage)
{
    const size_t counts[] = {0, 1, 1000, (size_t{4} << 20) / sizeof(float) - 1, (size_t{4} << 20) / sizeof(float),
                             (size_t{9} << 20) / sizeof(float) + 3};
    for (size_t count : counts) {
        std::vector<float> array(2 * count + 7, 5.0f);
        mox_assign_large(array, count, 0.25f);
        ASSERT_EQ(array.size(), count);
        EXPECT_EQ(array.capacity(), count) << "the previous, larger storage is gone";
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(array[i], 0.25f) << "at " << i << " of " << count;
    }
}

TEST(LargeArrays, RecordsOfAnyKind)
{
    std::vector<MoxTriangle> triangles(3);
    triangles[1].vertex_index[2] = 9;
    const MoxTriangle value{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 10};
    mox_assign_large(triangles, (size_t{5} << 20) / sizeof(MoxTriangle), value);
    for (const MoxTriangle& t : triangles)
        ASSERT_EQ(std::memcmp(&t, &value, sizeof value), 0);
}
