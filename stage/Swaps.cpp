// Exchanges of two values in place, for the fields of two layer slots. The fields belong to
// the packed game state, so they are moved bytewise rather than through typed references.
#include "stage/Stage.h"

#include <cstring>

namespace {

template <size_t N> void SwapBytes(void* a, void* b) {
    unsigned char t[N];
    std::memcpy(t, a, N);
    std::memmove(a, b, N);
    std::memcpy(b, t, N);
}

} // namespace

void SwapInt(void* a, void* b) {
    SwapBytes<4>(a, b);
}
void SwapByte(void* a, void* b) {
    SwapBytes<1>(a, b);
}
void SwapShort(void* a, void* b) {
    SwapBytes<2>(a, b);
}
void SwapWord(void* a, void* b) {
    SwapBytes<2>(a, b);
}
void SwapDword(void* a, void* b) {
    SwapBytes<4>(a, b);
}
void SwapFloat(void* a, void* b) {
    SwapBytes<4>(a, b);
}

void SwapName(char* a, char* b, size_t size) {
    if (a == b)
        return;
    char t[256];
    while (size > 0) {
        const size_t n = size < sizeof t ? size : sizeof t;
        std::memcpy(t, a, n);
        std::memmove(a, b, n);
        std::memcpy(b, t, n);
        a += n;
        b += n;
        size -= n;
    }
}
