#pragma once
// The filters' vector row kernels as they were before they were made faster
// (KernelReference.cpp), for tests that hold the fast ones to the same bytes.
#include <cstdint>

#include "scene/filters/FilterKernels.h"

namespace filtertest::kernelref {

void mirrorRow(const scene::simd::MirrorFrame &frame, const scene::simd::Source &source, const float *angle,
               const float *radius, const float *vignette, std::uint8_t *out, int width);
void wedgeRow(const scene::simd::WedgeFrame &frame, const scene::simd::Source &source, const float *s,
              float t, std::uint8_t *out, int width);
void bulgeRow(const scene::simd::BulgeFrame &frame, const scene::simd::Source &source, const float *s,
              float t, std::uint8_t *out, int x0, int x1);

}  // namespace filtertest::kernelref
