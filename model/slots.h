// Bounded access to the model's slot arrays, internal to the model library.
// A slot number that lies outside its array reads a zero slot instead, so a
// malformed model can never make preparation or drawing leave an array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/mox.h"

// Slot `index` of an array of `width` floats per slot, or a zero slot when
// the array does not hold that slot completely.
inline const float* mox_slot(const MoxArray<float>& array, size_t width, uint32_t index)
{
    static const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const size_t start = static_cast<size_t>(index) * width;
    return start + width <= array.size() ? array.data() + start : zero;
}

// Coordinates beyond this magnitude (half the largest float), infinities
// and NaNs are not fitted: with them the cube's extent would overflow. The
// OBJ reader warns of the first such vertex.
constexpr float mox_largest_fitted_coordinate = std::numeric_limits<float>::max() / 2;

// The highest slot number up to `count` that an array numbered from 1 holds
// completely (0 when it holds no entry).
inline uint32_t mox_slot_limit(const MoxArray<float>& array, size_t width, uint32_t count)
{
    const size_t slots = array.size() / width;
    if (slots <= 1) return 0;
    return slots - 1 < count ? static_cast<uint32_t>(slots - 1) : count;
}

// The number of triangles up to `count` that the triangle array holds.
inline uint32_t mox_slot_limit(const MoxArray<MoxTriangle>& triangles, uint32_t count)
{
    return triangles.size() < count ? static_cast<uint32_t>(triangles.size()) : count;
}
