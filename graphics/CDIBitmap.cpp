/*
 * Allocates, fills, measures and hands out the frame buffers of a picture. Create and Fill only
 * note a flag and a pixel per frame; GetBits settles that debt through WriteOwedFill. Lock, GetDC
 * and ComputeTrimRects reach the pixels through GetBits, and new code that reads or draws must do
 * the same. Create makes frames in index order, which lets frame 0 stand for the validity of the
 * whole picture.
 */
#include "graphics/CDIBitmap.h"

#include "data/SystemError.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFrameAlignment = 64;

} // namespace

void CDIBitmap::FreeDeleter::operator()(uint32_t* p) const {
    std::free(p);
}

CDIBitmap::CDIBitmap() = default;

CDIBitmap::~CDIBitmap() {
    Free();
}

// The device context holds a bare pointer into a frame, so it goes before the frames do.
void CDIBitmap::Free() {
    dc_.reset();
    for (auto& f : frames_)
        f.reset();
    fillOwed_.fill(false);
    info_.reset();
    hasAlpha_ = 0;
}

bool CDIBitmap::Create(int32_t width, int32_t height, int32_t frames, bool filled) {
    Free();
    info_ = std::make_unique<tagDIB_INFO>();
    info_->Width = width;
    info_->Height = -height;

    // The product is taken in 64 bits, and the byte total is tested last, when the earlier terms
    // have bounded its factors. At 800x600 a frame is 1,920,000 bytes, and 200 of them stay under
    // the cap of 536,870,912; at 4096x4096 no more than 8 frames fit.
    const int64_t pixels = int64_t{width} * height;
    const bool sizeOk = width > 0 && height > 0 && width <= kMaxDimension &&
                        height <= kMaxDimension && pixels <= kMaxFramePixels && frames >= 0 &&
                        frames <= kMaxFrames && pixels * 4 * frames <= kMaxPictureBytes;
    if (!sizeOk) {
        info_.reset();
        ShowSystemError("SCRIPT", 198, CP932("ビットマップが作成できません"), "");
        return false;
    }
    info_->SizeImage = static_cast<uint32_t>(pixels * 4);

    const size_t bytes = static_cast<size_t>(pixels) * 4;
    // The size given to std::aligned_alloc is kept a multiple of the alignment. A 5x5 frame has
    // 100 bytes: (100 + 63) / 64 is 2, so 128 are taken and the last 28 are zeroed below.
    const size_t rounded = (bytes + kFrameAlignment - 1) / kFrameAlignment * kFrameAlignment;
    // With frames 0 nothing is made and the result is still true, but IsValid stays false.
    for (int32_t i = 0; i < frames; ++i) {
        trims_[i] = {0, 0, width, height};
        auto* p = static_cast<uint32_t*>(std::aligned_alloc(kFrameAlignment, rounded));
        if (!p) {
            ShowSystemError("SCRIPT", 198, CP932("ビットマップが作成できません"), "");
            return false;
        }
        frames_[i].reset(p);
        // The bytes past the last pixel are never read; they are zero all the same.
        std::memset(reinterpret_cast<uint8_t*>(p) + bytes, 0, rounded - bytes);
        fillOwed_[i] = true;
        owedPixel_[i] = filled ? 0xFF000000u : 0u;
        if (filled)
            hasAlpha_ = 1;
    }
    return true;
}

void CDIBitmap::WriteOwedFill(int32_t frame) const {
    fillOwed_[frame] = false;
    uint32_t* p = frames_[frame].get();
    const uint32_t pixel = owedPixel_[frame];
    const size_t pixels = static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight());
    if (pixel == 0)
        std::memset(p, 0, pixels * 4);
    else
        std::fill_n(p, pixels, pixel);
}

int32_t CDIBitmap::GetWidth() const {
    return IsValid() && info_ ? info_->Width : 0;
}

int32_t CDIBitmap::GetHeight() const {
    return IsValid() && info_ ? std::abs(info_->Height) : 0;
}

bool CDIBitmap::Fill(uint32_t pixel, int32_t frame) {
    if (!IsValid() || !FrameIndexOk(frame) || !frames_[frame])
        return false;
    // A second Fill before the next access just replaces the owed pixel.
    fillOwed_[frame] = true;
    owedPixel_[frame] = pixel;
    return true;
}

bool CDIBitmap::ComputeTrimRects() {
    if (!IsValid())
        return false;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    for (int32_t f = 0; f < kMaxFrames; ++f) {
        const uint32_t* p = GetBits(f);
        if (!p)
            continue;
        // The start values lie outside the frame, so the first row with a visible pixel sets them
        // all. Visible pixels in columns 3 to 7 and rows 2 to 4 give {3, 2, 5, 3}; both edges are
        // inclusive, hence the + 1.
        int32_t left = w, right = -1, top = -1, bottom = -1;
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t* row = p + static_cast<size_t>(y) * static_cast<size_t>(w);
            int32_t first = -1, last = -1;
            for (int32_t x = 0; x < w; ++x) {
                if (row[x] >> 24) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
            if (first < 0)
                continue;
            if (top < 0)
                top = y;
            bottom = y;
            left = std::min(left, first);
            right = std::max(right, last);
        }
        if (top < 0)
            trims_[f] = {0, 0, w, h};
        else
            trims_[f] = {left, top, right - left + 1, bottom - top + 1};
    }
    return true;
}

tagMEMORY_DC* CDIBitmap::GetDC(int32_t frame) {
    // While a context exists the frame argument is ignored, so ReleaseDC must come before moving
    // to another frame. The stored Bits stay right after a Fill, which does not reallocate.
    if (dc_) {
        GetBits(dc_->Frame); // drawing through it comes after any fill
        return dc_.get();
    }
    uint32_t* p = GetBits(frame);
    if (!IsValid() || !p)
        return nullptr;
    dc_ = std::make_unique<tagMEMORY_DC>();
    dc_->Bits = p;
    dc_->Width = GetWidth();
    dc_->Height = GetHeight();
    dc_->Pitch = GetPitch();
    dc_->Frame = frame;
    return dc_.get();
}

void CDIBitmap::ReleaseDC() {
    dc_.reset();
}

// The trim accessors check the index but not IsValid, so after Free they still give the last
// picture's values.
int32_t CDIBitmap::GetTrimLeft(int32_t frame) const {
    return FrameIndexOk(frame) ? trims_[frame].left : 0;
}
int32_t CDIBitmap::GetTrimTop(int32_t frame) const {
    return FrameIndexOk(frame) ? trims_[frame].top : 0;
}
int32_t CDIBitmap::GetTrimWidth(int32_t frame) const {
    return FrameIndexOk(frame) ? trims_[frame].width : 0;
}
int32_t CDIBitmap::GetTrimHeight(int32_t frame) const {
    return FrameIndexOk(frame) ? trims_[frame].height : 0;
}
void CDIBitmap::SetTrimLeft(int32_t value, int32_t frame) {
    if (FrameIndexOk(frame))
        trims_[frame].left = value;
}
void CDIBitmap::SetTrimTop(int32_t value, int32_t frame) {
    if (FrameIndexOk(frame))
        trims_[frame].top = value;
}
void CDIBitmap::SetTrimWidth(int32_t value, int32_t frame) {
    if (FrameIndexOk(frame))
        trims_[frame].width = value;
}
void CDIBitmap::SetTrimHeight(int32_t value, int32_t frame) {
    if (FrameIndexOk(frame))
        trims_[frame].height = value;
}

// The debt is settled before the pointer leaves, so an older fill cannot later overwrite what the
// caller draws.
uint32_t* CDIBitmap::GetBits(int32_t frame) const {
    if (!FrameIndexOk(frame))
        return nullptr;
    if (fillOwed_[frame] && frames_[frame])
        WriteOwedFill(frame);
    return frames_[frame].get();
}

int32_t CDIBitmap::Lock(tagDIB_LOCK* lock, int32_t frame, uint32_t /*flags*/) {
    if (!lock)
        return -1;
    uint32_t* p = GetBits(frame);
    if (!p) {
        *lock = {};
        return -1;
    }
    lock->Pitch = GetPitch();
    lock->Bits = p;
    return 0;
}
