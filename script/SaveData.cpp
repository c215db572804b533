/*
 * Resets, merges and sums the game state as one packed byte image. Both load paths overwrite the
 * live record whole, then put back a range of its running flags.
 */
#include "script/SaveData.h"

#include "platform/Text.h"

#include <cstring>

tagSAVE_DATA SaveData;

void tagSAVE_DATA::Reset() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    Version = kSaveVersion;
    CopyName(ScriptName, "_Open");
    for (int i = 0; i < kLayerSlots; ++i) {
        LayerZoomX[i] = 1.0f;
        LayerZoomY[i] = 1.0f;
        LayerAnimSpeed[i] = 1;
        LayerSwayAngle[i] = 90.0f;
    }
}

int16_t GetDefSpX(const tagSAVE_DATA& s, int which) {
    // Low byte first, so -2 is kept as FE FF. The index is not checked: 5 would reach F2034, the
    // screen brightness.
    const uint8_t* p = s.Flags + DefSpX + 2 * which;
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

void SetDefSpX(tagSAVE_DATA& s, int which, int16_t x) {
    uint8_t* p = s.Flags + DefSpX + 2 * which;
    auto u = static_cast<uint16_t>(x);
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}

uint32_t ComputeChecksum(const tagSAVE_DATA& s) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
    uint32_t sum = 0;
    // Starts past the checksum field itself; about 1.09 million bytes of at most 255 cannot
    // overflow 32 bits.
    for (size_t i = 4; i < sizeof s; ++i)
        sum += bytes[i];
    return sum;
}

void ResetForNewGame(tagSAVE_DATA& s) {
    uint8_t kept[FlagCount - FirstGlobalFlag];
    std::memcpy(kept, s.Flags + FirstGlobalFlag, sizeof kept);
    auto* bytes = reinterpret_cast<uint8_t*>(&s);
    // The first 8 bytes, checksum and version, stay as they are.
    std::memset(bytes + 8, 0, sizeof s - 8);
    std::memcpy(s.Flags + FirstGlobalFlag, kept, sizeof kept);
    CopyName(s.ScriptName, "_Open");
}

namespace {

void CopyKeepingFlags(tagSAVE_DATA& live, const tagSAVE_DATA& loaded, int first, int last) {
    uint8_t kept[FlagCount];
    // Both ends are included: F1024 to F2020 is 997 bytes.
    const size_t n = static_cast<size_t>(last - first + 1);
    std::memcpy(kept, live.Flags + first, n);
    // memcpy must not be given overlapping memory, so a record applied to itself skips the copy.
    if (&live != &loaded)
        std::memcpy(static_cast<void*>(&live), &loaded, sizeof live);
    std::memcpy(live.Flags + first, kept, n);
}

} // namespace

void ApplyLoadedGame(tagSAVE_DATA& live, const tagSAVE_DATA& loaded) {
    CopyKeepingFlags(live, loaded, FirstGlobalFlag, LastLoadKeptFlag);
}

void ApplySystemSave(tagSAVE_DATA& live, const tagSAVE_DATA& loaded) {
    CopyKeepingFlags(live, loaded, NovelDimLevel, FlagCount - 1);
}

void CopyName(char* field, size_t fieldSize, const char* name) {
    if (fieldSize == 0)
        return;
    size_t i = 0;
    if (name) {
        while (name[i]) {
            // A lead byte right before the terminator counts as one byte, so the scan cannot step
            // over the end.
            size_t n =
                platform::IsCp932Lead(static_cast<unsigned char>(name[i])) && name[i + 1] ? 2 : 1;
            // Keeps one byte for the terminator: in a 4-byte field, "ab" plus a two-byte character
            // is cut to "ab".
            if (i + n >= fieldSize)
                break;
            i += n;
        }
        std::memcpy(field, name, i);
    }
    std::memset(field + i, 0, fieldSize - i);
}
