// The processor check that chooses the fast forms of the pixel kernels.
#pragma once

#include <cstdint>

// Set once at start-up: the fast (vectorised) forms of the pixel kernels are used, and the
// scene darkening runs. Always set on x86-64.
extern uint8_t HasMmx;

// Sets HasMmx from the processor.
void DetectMmx();
