// The fast kernels in SSE2, the baseline of x86-64; the scalar forms elsewhere.
#include "graphics/KernelsRef.h"

#if defined(__SSE2__)

#include "graphics/Sse2Vector.h"

namespace {
using V = Sse2Vector;
} // namespace

#include "graphics/KernelsSimd.h"

const kernel_simd::Table& kernel_simd::Sse2Table() {
    return kTable;
}

#else

namespace {
constexpr kernel_simd::Table kScalar = {
    kernel_ref::BlendAlphaMmx,     kernel_ref::BlendAlphaMmxOntoZeros,
    kernel_ref::BlendAlphaOpacity, kernel_ref::BlendAlphaDarkenMmx,
    kernel_ref::CopyDarkened,      kernel_ref::CopyGreyscaleMmx,
    kernel_ref::BlendScaled,       kernel_ref::DarkenBuffer,
    kernel_ref::Crossfade,         kernel_ref::CopyWhereMaskBelow,
};
} // namespace

const kernel_simd::Table& kernel_simd::Sse2Table() {
    return kScalar;
}

#endif
