#include "graphics/CDIBitmap.h"

bool CDIBitmap::Load(const char*) {
    return false;
}
bool CDIBitmap::LoadBmp(const char*) {
    return false;
}
bool CDIBitmap::LoadPsd(const char*) {
    return false;
}
bool CDIBitmap::LoadBmpFromMemory(const std::vector<uint8_t>&, const char*) {
    return false;
}
bool CDIBitmap::LoadPsdFromMemory(std::vector<uint8_t>, const char*) {
    return false;
}
bool CDIBitmap::SaveBmp(const char*, int32_t, int32_t) {
    return false;
}
