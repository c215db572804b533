// Random bytes as a cursor file, still or animated. Nothing may read outside the bytes, and a
// parse either fails or gives frames whose pixels fill them, hot spots inside them and steps
// that name existing frames.
#include "platform/CursorFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::CursorImage image;
    if (!platform::ParseCursorFile(std::span<const uint8_t>(data, size), image))
        return 0;
    if (image.frames.empty())
        std::abort();
    for (const platform::CursorFrame& f : image.frames) {
        if (f.width < 1 || f.height < 1 || f.width > platform::kMaxCursorSide ||
            f.height > platform::kMaxCursorSide ||
            f.pixels.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height) ||
            f.hotX < 0 || f.hotY < 0 || f.hotX >= f.width || f.hotY >= f.height)
            std::abort();
    }
    for (const platform::CursorStep& s : image.steps)
        if (s.frame >= image.frames.size() || s.jiffies == 0)
            std::abort();
    return 0;
}
