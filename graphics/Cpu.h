// The processor check that chooses the fast forms of the pixel kernels.
#pragma once

#include <cstdint>

// Set once at start-up: the fast (vectorised) forms of the pixel kernels are used, and the
// scene darkening runs. Always set on x86-64.
extern uint8_t HasMmx;

// What the processor check found.
struct CpuRecord {
    uint8_t HasIdentification = 0; // the processor identification instruction exists
    uint32_t FeatureEdx = 0;       // feature word EDX of leaf 1
    uint8_t Mmx = 0;               // bit 23 of that word
};

// Fills the record from the processor; on processors other than x86 everything stays 0.
void DetectCpu(CpuRecord& record);

// Sets HasMmx from the processor.
void DetectMmx();
