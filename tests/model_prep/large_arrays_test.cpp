// mox_reserve_faulted and mox_grow give an array exactly its count of zeros,
// on both sides of the sizes from which arrays are advised for huge pages
// and faulted in on several threads, and keep no old storage; and they do
// so inside a step whose tasks write the values.
#include "model/large_arrays.h"
#include "model/mox.h"
#include "model/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

TEST(LargeArrays, GrowsToExactlyItsCountOfZerosAndReleasesTheOldStorage)
{
    const size_t counts[] = {0, 1, 1000, (size_t{4} << 20) / sizeof(float) - 1, (size_t{4} << 20) / sizeof(float),
                             (size_t{9} << 20) / sizeof(float) + 3};
    for (size_t count : counts) {
        std::vector<float> array(2 * count + 7, 5.0f);
        mox_reserve_faulted(array, count);
        ASSERT_TRUE(array.empty());
        std::atomic<size_t> grown{0};
        mox_grow(array, count, &grown);
        ASSERT_EQ(array.size(), count);
        EXPECT_EQ(grown.load(), count);
        EXPECT_EQ(array.capacity(), count) << "the previous, larger storage is gone";
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(array[i], 0.0f) << "at " << i << " of " << count;
    }
}

TEST(LargeArrays, RecordsOfAnyKind)
{
    std::vector<MoxTriangle> triangles(3);
    triangles[1].vertex_index[2] = 9;
    const size_t count = (size_t{5} << 20) / sizeof(MoxTriangle);
    mox_reserve_faulted(triangles, count);
    std::atomic<size_t> grown{0};
    mox_grow(triangles, count, &grown);
    ASSERT_EQ(triangles.size(), count);
    const MoxTriangle zero{};
    for (const MoxTriangle& t : triangles)
        ASSERT_EQ(std::memcmp(&t, &zero, sizeof zero), 0);
}

// An array grown in the first task of a step while the step's other tasks
// wait for, then write, their own parts: every value is the task's, none is
// lost to a later zero, and the array ends with exactly its count, also
// when the previous storage was larger and on one thread.
TEST(LargeArrays, GrownInAStepWhileTheOtherTasksWriteTheirParts)
{
    MoxTunablesGuard guard;
    const size_t count = (size_t{9} << 20) / sizeof(uint32_t) + 5;  // several parts
    for (unsigned threads : {1u, 4u}) {
        moxTunables.threads = threads;
        std::vector<uint32_t> array(2 * count, 7);
        mox_reserve_faulted(array, count);
        ASSERT_TRUE(array.empty());
        uint32_t* values = array.data();
        std::atomic<size_t> grown{0};
        const size_t tasks = 64;
        mox_parallel_for(tasks, [&](size_t task) {
            if (task == 0)
                mox_grow(array, count, &grown);
            const size_t begin = mox_range_begin(count, tasks, task), end = mox_range_begin(count, tasks, task + 1);
            mox_wait_until(grown, end);
            for (size_t i = begin; i < end; ++i)
                values[i] = uint32_t(i);
        });
        ASSERT_EQ(array.size(), count);
        EXPECT_EQ(array.capacity(), count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(array[i], uint32_t(i)) << "at " << i << " on " << threads << " threads";
    }
}
