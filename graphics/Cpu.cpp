#include "graphics/Cpu.h"

uint8_t HasMmx = 0;

void DetectMmx() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    HasMmx = __builtin_cpu_supports("sse2") ? 1 : 0;
#else
    HasMmx = 0;
#endif
}
