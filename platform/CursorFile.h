// Mouse cursor files as the player's settings may name them: a still cursor (".cur", and an
// icon file read as one) or an animated cursor (".ani"). Both become 32-bit pictures with a
// hot spot; an animated one also gets its sequence of steps with their durations. The readers
// take untrusted bytes: every count, size and offset is checked, and a file that does not hold
// up gives false and leaves nothing half made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// One picture of a cursor: width x height pixels 0xAARRGGBB (straight alpha), rows top-down.
struct CursorFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> pixels;
};

// One step of an animation: which picture, for how many jiffies (1/60 s, at least 1).
struct CursorStep {
    uint32_t frame = 0;
    uint32_t jiffies = 1;
};

struct CursorImage {
    std::vector<CursorFrame> frames;
    // Empty for a still cursor, which shows frames[0]; otherwise every step names a frame.
    std::vector<CursorStep> steps;
    bool Animated() const { return !steps.empty(); }
};

// Limits of what the readers accept.
inline constexpr int32_t kMaxCursorSide = 256;
inline constexpr size_t kMaxCursorFileBytes = 16u << 20;
inline constexpr size_t kMaxCursorFrames = 512;
inline constexpr size_t kMaxCursorSteps = 4096;
// Pixels of all frames of one animated cursor together.
inline constexpr size_t kMaxCursorPixels = 4u << 20;

// A cursor or icon resource file (a directory of images): the image nearest to 32 x 32 pixels
// (ties to the deeper colour) that decodes. Icon files (type 1) have no hot spot and get the
// centre.
bool ParseCursor(std::span<const uint8_t> bytes, CursorImage& out);
// A RIFF "ACON" file: the header "anih", the optional "rate" and "seq " chunks and the
// cursors of its "fram" list.
bool ParseAnimatedCursor(std::span<const uint8_t> bytes, CursorImage& out);
// Either kind, told apart by the bytes rather than by the name.
bool ParseCursorFile(std::span<const uint8_t> bytes, CursorImage& out);
// Reads a native file (at most kMaxCursorFileBytes) and parses it.
bool LoadCursorFile(const std::string& nativePath, CursorImage& out);

} // namespace platform
