// mox_size_unwritten gives an array its count of elements, on both sides of
// the size from which arrays are advised for huge pages, and keeps no old
// storage; the tasks of a step then write their own parts of it.
#include "model/large_arrays.h"
#include "model/mox.h"
#include "model/parallel.h"

#include <gtest/gtest.h>

#include "tests/support/support.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The blocks given back through ::operator delete while counting: where
// std::allocator, and so MoxArray's allocator, returns its storage.
std::atomic<bool> counting{false};
std::atomic<size_t> released_blocks{0};

void release(void* p)
{
    if (p && counting)
        ++released_blocks;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t bytes)
{
    if (void* p = std::malloc(bytes ? bytes : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }

TEST(LargeArrays, SizesToItsCountAndReleasesTheOldStorage)
{
    const size_t counts[] = {0, 1, 1000, mox_large_array_bytes / sizeof(float) - 1,
                             mox_large_array_bytes / sizeof(float), (size_t{9} << 20) / sizeof(float) + 3};
    for (size_t count : counts) {
        MoxArray<float> array(2 * count + 7, 5.0f);
        released_blocks = 0;
        counting = true;
        mox_size_unwritten(array, count);
        counting = false;
        ASSERT_EQ(array.size(), count);
        EXPECT_EQ(released_blocks, 1u) << "the previous, larger storage is kept, count " << count;
    }
}

TEST(LargeArrays, EachTaskWritesItsOwnPart)
{
    for (unsigned threads : {1u, 4u}) {
        support::TunablesGuard guard;
        moxTunables.threads = threads;
        const size_t count = (size_t{3} << 20) / sizeof(uint32_t) + 5;
        MoxArray<uint32_t> array;
        mox_size_unwritten(array, count);
        uint32_t* values = array.data();
        const size_t tasks = 7;
        mox_parallel_for(tasks, [&](size_t task) {
            for (size_t i = mox_range_begin(count, tasks, task); i < mox_range_begin(count, tasks, task + 1); ++i)
                values[i] = uint32_t(i * 3 + 1);
        });
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(array[i], uint32_t(i * 3 + 1)) << "at " << i << " on " << threads << " threads";
    }
}
