// Thumbnails of the list slots: made from the frame captured when the save screen opened,
// pixelated when the scene shows a picture that must not be recognisable, averaged and kept at
// 320 x 240 as "Save%03ds.bmp".
#include "data/CFile.h"
#include "graphics/CDIB.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Kernels.h"
#include "messages/FrameSeams.h"
#include "platform/WindowSystem.h"
#include "saves/SaveLoadScreen.h"
#include "saves/WriteBmp24.h"
#include "script/Globals.h"
#include "script/SaveData.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps one full-size copy of the scene and makes the list thumbnails from it. CaptureFrame fills
// the copy, WriteThumbnail can then be called for several slots, and FreeFrameCapture drops it,
// after which nothing is written. The mosaic is applied when a layer name of the live record is
// listed in MosaicPictureNames. ThumbnailLooksSound checks a file before the list shows it.
std::vector<std::string> MosaicPictureNames;

namespace {

constexpr int32_t kW = kBmp24SourceWidth, kH = kBmp24SourceHeight;
std::vector<uint32_t> FrameCapture;

uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

void CaptureFrame(int32_t w, int32_t h) {
    w = std::clamp(w, 0, kW);
    h = std::clamp(h, 0, kH);
    // Starts as a full-size opaque black frame, so the stride is fixed and parts without a source
    // stay black, even when the back buffer gives no bits.
    FrameCapture.assign(static_cast<size_t>(kW) * kH, 0xFF000000);
    if (EngineObjects.Display) {
        PresentDisplayFrame();
        const CDIBitmap* back = EngineObjects.Display->GetBackBuffer();
        const uint32_t* bits = back ? back->GetBits(0) : nullptr;
        if (!bits)
            return;
        // Rows are copied one by one because the back buffer's width may differ from the
        // capture's.
        const int32_t cw = std::min(w, back->GetWidth()), ch = std::min(h, back->GetHeight());
        for (int32_t y = 0; y < ch; ++y)
            std::memcpy(&FrameCapture[static_cast<size_t>(y) * kW],
                        bits + static_cast<size_t>(y) * back->GetWidth(),
                        static_cast<size_t>(cw) * 4);
        return;
    }
    // Without a display the window's own picture of the game area stands in.
    const platform::GameWindow* window = platform::GetWindowSystem().MainWindow();
    if (window && window->Screen().size() == FrameCapture.size())
        FrameCapture = window->Screen();
}

void FreeFrameCapture() {
    FrameCapture.clear();
    FrameCapture.shrink_to_fit();
}

bool HasFrameCapture() {
    return !FrameCapture.empty();
}

bool ThumbnailNeedsMosaic() {
    for (const auto& slot : SaveData.LayerName) {
        // A name that fills its whole field has no terminator for strcasecmp to stop at, so it is
        // skipped like an empty one.
        const size_t len = strnlen(slot, sizeof slot);
        if (len == 0 || len == sizeof slot)
            continue;
        for (const std::string& name : MosaicPictureNames)
            if (!name.empty() && strcasecmp(slot, name.c_str()) == 0)
                return true;
    }
    return false;
}

bool WriteThumbnail(int32_t n) {
    if (FrameCapture.empty() || n < 1 || n > kSaveSlotRows * kSaveLoadPages)
        return false;
    // Works on a copy: mosaic and averaging change the pixels in place, and the capture must serve
    // the next save too. The mosaic comes first, at full size.
    std::vector<uint32_t> pixels = FrameCapture;
    if (ThumbnailNeedsMosaic())
        CopyMosaic(pixels.data(), kW, pixels.data(), kW, kH, kW, 16);
    Average2x2(pixels.data(), kW, kH, kW * 4);
    char name[32];
    std::snprintf(name, sizeof name, "Save%03ds.bmp", n);
    return WriteBmp24(name, pixels, BMP24_THUMBNAIL);
}

bool ThumbnailLooksSound(const char* name) {
    CFile file;
    if (!file.Open(name, CFile::ACCESS_READ))
        return false;
    // 320 pixels of 3 bytes make 960, already a multiple of 4, so rows need no padding: 54 + 960 *
    // 240 = 230454.
    constexpr uint32_t kImage = 960 * 240, kFile = 54 + kImage;
    uint8_t h[54];
    if (file.GetSize() != kFile || file.Read(h, sizeof h) != static_cast<int32_t>(sizeof h))
        return false;
    return h[0] == 'B' && h[1] == 'M' && U32(h + 2) == kFile && U32(h + 10) == 54 &&
           U32(h + 14) == 40 && U32(h + 18) == 320 && U32(h + 22) == 240 &&
           (h[26] | h[27] << 8) == 1 && (h[28] | h[29] << 8) == 24 && U32(h + 30) == 0;
}
