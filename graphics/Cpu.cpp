#include "graphics/Cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

uint8_t HasMmx = 0;

void DetectCpu(CpuRecord& record) {
    record = CpuRecord{};
#if defined(__x86_64__) || defined(__i386__)
    // __get_cpuid makes the flag-toggling test for the identification instruction itself.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return;
    }
    record.HasIdentification = 1;
    record.FeatureEdx = edx;
    record.Mmx = (edx >> 23) & 1;
#endif
}

void DetectMmx() {
    CpuRecord record;
    DetectCpu(record);
    // The fast forms are written in SSE2, which every processor with the bit has on x86-64; on
    // a 32-bit build they need SSE2 as well.
#if defined(__x86_64__) || defined(__SSE2__)
    HasMmx = record.Mmx;
#else
    HasMmx = 0;
#endif
}
