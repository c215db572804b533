// Marks a hot function to be built twice on x86-64: for the processors of the last decade
// (AVX2, BMI) and for the baseline. The loader picks the one the processor runs. Only for
// functions local to a file: clang resolves the two builds only where the function is
// defined, so a call from another file would find neither.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define ALSO_FOR_AVX2 __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ALSO_FOR_AVX2
#endif
