// Tests that run once for every instruction set of the fast kernel forms; those the processor
// lacks are skipped.
#pragma once

#include "graphics/KernelsRef.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kernel_tiers {

inline auto EveryTier() {
    return ::testing::ValuesIn(kernel_simd::kTiers);
}

inline std::string TierName(const ::testing::TestParamInfo<kernel_simd::Tier>& info) {
    return kernel_simd::NameOf(info.param);
}

} // namespace kernel_tiers

namespace kernel_simd {
// Names the tier in test listings and failures.
inline void PrintTo(Tier tier, std::ostream* out) {
    *out << NameOf(tier);
}
} // namespace kernel_simd
