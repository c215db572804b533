// What the stage commands share beyond CScript: the fixed screen objects of the layers, the
// pace of the animated effects, the colour presets and the exchange operations of two layers.
#pragma once

#include "graphics/CDIBSprite.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CDIBitmap;

// Screen objects with a fixed role on the stage. Each layer object is followed by its partner,
// which holds the picture shown so far while a cross-fade replaces it.
inline constexpr int32_t kBackgroundObject = 0;
inline constexpr int32_t kCharacter1Behind = 10; // the first character behind the other two
inline constexpr int32_t kCharacter2Object = 12;
inline constexpr int32_t kCharacter3Object = 14;
inline constexpr int32_t kCharacter1Front = 16; // the first character in front of them
inline constexpr int32_t kFrontOverlayObject = 18;
inline constexpr std::array<int32_t, 3> kBackOverlayObjects = {2, 4, 6};

// The transition words, compared byte for byte.
namespace transition {
inline constexpr const char* kSet = "FADE_SET";
inline constexpr const char* kNone = "FADE_NONE";
inline constexpr const char* kOut = "FADE_OUT";
inline constexpr const char* kStop = "FADE_STOP";
inline constexpr const char* kIn = "FADE_IN";
inline constexpr const char* kIn2 = "FADE_IN2";
inline constexpr const char* kMosaicOut = "MOSAIC_OUT";
inline constexpr const char* kMosaicIn = "MOSAIC_IN";
inline constexpr const char* kScrollLeftOut = "SCROLL_LEFT_OUT";
inline constexpr const char* kScrollRightOut = "SCROLL_RIGHT_OUT";
inline constexpr const char* kCross = "FADE_CROSS";
} // namespace transition

// Null outside 0-399 and while the table has not been made, so that every stage operation is a
// no-op on an object that does not exist.
inline CDIBSprite* StageObject(int32_t number) {
    return number >= 0 && number < kScreenObjectCount ? ScreenObjects[static_cast<size_t>(number)]
                                                      : nullptr;
}
inline bool StageObjectReady(int32_t number) {
    const CDIBSprite* o = StageObject(number);
    return o && o->IsReady();
}
inline void ClearStageObject(int32_t number) {
    if (CDIBSprite* o = StageObject(number))
        o->Clear();
}

// Callers name the first character position as 10; this picks the object in use: 16 while the
// character stands in front (Sp1Behind 0), else 10. Every other number is unchanged.
int32_t MapCharacter1Object(int32_t object, uint8_t sp1Behind);

// Exchanges two entries of ScreenObjects, so the objects trade numbers and with them drawing
// order and role. False (nothing done) when a number is outside the table.
bool SwapObjects(int32_t n, int32_t m);

// The per-frame step of the animated effects from the effect-speed setting. The setting is
// meant to lie in 0 to -11; anything else is bounded to the table instead of indexing past it.
int32_t EffectStep();

// Exchanges of two values in place. The values may be fields of the packed game state, so they
// are taken as raw addresses and copied bytewise, never through a misaligned reference.
void SwapInt(void* a, void* b);   // signed 32-bit
void SwapByte(void* a, void* b);  // 8-bit
void SwapShort(void* a, void* b); // signed 16-bit
void SwapWord(void* a, void* b);  // unsigned 16-bit
void SwapDword(void* a, void* b); // unsigned 32-bit
void SwapFloat(void* a, void* b); // 32-bit float
// Two name fields of `size` bytes, exchanged whole: a field without a terminator cannot make
// the exchange read or write past it, and a second exchange gives back every byte.
void SwapName(char* a, char* b, size_t size);

// Copies frame 0 of the source into frame 0 of the destination, each advancing by its own row
// length, over the rows and columns both pictures have. 0 on success; the destination's lock
// failure code when it has no frame; a source without a frame copies nothing.
int32_t CopyBitmapPixels(CDIBitmap* destination, const CDIBitmap* source);

// Red, green, blue percentages of the three tint presets (set_rgb_ex1 to set_rgb_ex3). Not part
// of the game state; zero at start.
extern std::array<std::array<int8_t, 3>, 3> TintPresets;

// Pictures that bring a tint preset with them when shown as a background. A record with a null
// name ends the table; this game has none, so every lookup clears the character tint.
struct tagPICTURE_TINT {
    const char* Name;
    int32_t Preset;
};
inline constexpr size_t kPictureTintRecords = 1024;
extern std::array<tagPICTURE_TINT, kPictureTintRecords> PictureTintTable;
