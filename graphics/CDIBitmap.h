// The engine's picture: up to 200 frames of one size, each a top-down buffer of 32-bit pixels
// 0xAARRGGBB (bytes B, G, R, A in memory) whose rows are exactly width * 4 bytes apart, with a
// trim rectangle per frame and one blend flag for the whole picture. Every screen object owns
// one and the display's back buffer is one. Frames are plain 64-byte aligned buffers; the pixel
// kernels write them directly and the text code draws into them through a memory "device
// context" (a frame with a selected font).
//
// Making or filling a frame only notes the pixel it is to hold: the pixels are written at the
// first access to them (GetBits, Lock, GetDC and the picture's own readers), so that a picture
// made and dropped again unseen (the page of every text line while fast-forwarding) costs no
// writing. A pointer to a frame's pixels is therefore taken anew after Create or Fill.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class GlyphSource;
}
class CPSD;

// The shared description of every frame of a picture (the layout of a 32-bit top-down bitmap
// with colour masks): Height is negative because rows run top-down.
struct tagDIB_INFO {
    uint32_t Size = 40;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 1;
    uint16_t BitCount = 32;
    uint32_t Compression = 3; // colour masks follow
    uint32_t SizeImage = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ColorsUsed = 0;
    uint32_t ColorsImportant = 0;
    std::array<uint32_t, 3> Masks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
};

// What direct pixel work gets from CDIBitmap::Lock.
struct tagDIB_LOCK {
    int32_t Pitch = 0; // bytes from one row to the next
    uint32_t* Bits = nullptr;
};

// A memory device context: the frame it was made on plus the drawing state the text code
// selects into it. The context does not own the font.
struct tagMEMORY_DC {
    uint32_t* Bits = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Pitch = 0; // bytes
    int32_t Frame = 0;
    platform::GlyphSource* Font = nullptr;
    uint32_t TextColor = 0x000000; // 0xRRGGBB
    bool TransparentBackground = false;
};

class CDIBitmap {
public:
    static constexpr int32_t kMaxFrames = 200;
    // Pictures beyond these sizes are refused: a damaged header must not make us allocate
    // gigabytes. The game's pictures are a few times the 800x600 screen at most.
    static constexpr int32_t kMaxDimension = 16384;
    static constexpr int64_t kMaxFramePixels = int64_t{4096} * 4096;
    static constexpr int64_t kMaxPictureBytes = int64_t{512} << 20;

    CDIBitmap();
    ~CDIBitmap();
    CDIBitmap(const CDIBitmap&) = delete;
    CDIBitmap& operator=(const CDIBitmap&) = delete;

    // Drops every frame, the info and the device context; blend flag 0. Trim rectangles and the
    // frame count keep their values (they read as idle while the picture is not valid).
    void Free();
    // True when frame 0 exists.
    bool IsValid() const { return frames_[0] != nullptr; }

    // Replaces the picture by `frames` frames of width x height: opaque black with the blend
    // flag on when `filled`, else all zero (transparent). Trim rectangles become whole frames.
    // Does not change the frame count. False, after an error box, when the size is refused or
    // memory runs out (frames made so far stay until the next Free).
    bool Create(int32_t width, int32_t height, int32_t frames, bool filled);

    // A name ending in ".bmp" (any case) is read as a BMP, any other as a PSD. Loose files come
    // before the picture archive. False after an error box; the picture is then empty.
    bool Load(const char* name);
    bool LoadBmp(const char* name);
    bool LoadPsd(const char* name);
    // The decoders over data already read and unpacked (a whole file image); the name is only
    // the detail of error boxes. On failure the picture is empty.
    bool LoadBmpFromMemory(const std::vector<uint8_t>& data, const char* name);
    bool LoadPsdFromMemory(std::vector<uint8_t> data, const char* name);

    // Trim rectangle of every frame: the bounding box of its pixels whose alpha is not 0, or
    // the whole frame when it has none. False when not valid.
    bool ComputeTrimRects();
    // Fills the whole frame with the pixel (written at the next access, as Create's). False
    // when not valid or the frame is absent.
    bool Fill(uint32_t pixel, int32_t frame);

    // 0 while the picture is not valid.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int32_t GetFrameCount() const { return IsValid() ? frameCount_ : 0; }
    void SetFrameCount(int32_t count) { frameCount_ = count; }
    // Bytes from one row to the next (width * 4); 0 while not valid.
    int32_t GetPitch() const { return GetWidth() * 4; }
    // Null while the picture is empty.
    const tagDIB_INFO* GetInfo() const { return info_.get(); }

    // The memory device context on the given frame: made on the first call, then returned
    // unchanged until ReleaseDC. Null when not valid or the frame is absent.
    tagMEMORY_DC* GetDC(int32_t frame);
    void ReleaseDC();

    void SetHasAlpha(uint8_t flag) { hasAlpha_ = flag; }
    uint8_t HasAlpha() const { return hasAlpha_; }

    // Frames outside 0-199 read as 0 and ignore writes.
    int32_t GetTrimLeft(int32_t frame) const;
    int32_t GetTrimTop(int32_t frame) const;
    int32_t GetTrimWidth(int32_t frame) const;
    int32_t GetTrimHeight(int32_t frame) const;
    void SetTrimLeft(int32_t value, int32_t frame);
    void SetTrimTop(int32_t value, int32_t frame);
    void SetTrimWidth(int32_t value, int32_t frame);
    void SetTrimHeight(int32_t value, int32_t frame);

    // The frame's first pixel, its pixels written first when a fill is owed; null when the
    // frame is absent.
    uint32_t* GetBits(int32_t frame) const;
    // Fills the record with the pitch and the frame's pixels: 0 on success, -1 (record cleared)
    // when the frame is absent. Unlock does nothing.
    int32_t Lock(tagDIB_LOCK* lock, int32_t frame, uint32_t flags = 0);
    int32_t Unlock(int32_t /*frame*/) { return 0; }

    // Writes the frame as a 24-bit BMP (safe replacement of the file). Mode 2 keeps the rows
    // and columns whose index mod 10 is 2, 4, 6 or 8 (800x600 becomes 320x240); any other mode
    // writes the whole frame. False when the frame is absent or the file is not written whole.
    bool SaveBmp(const char* name, int32_t frame, int32_t mode);

private:
    struct FreeDeleter {
        void operator()(uint32_t* p) const;
    };
    using FrameBuffer = std::unique_ptr<uint32_t[], FreeDeleter>;
    struct Trim {
        int32_t left = 0, top = 0, width = 0, height = 0;
    };

    static bool FrameIndexOk(int32_t frame) { return frame >= 0 && frame < kMaxFrames; }
    bool TakePsdFrames(CPSD& psd);
    // Writes the pixel that Create or Fill left owed to the frame.
    void WriteOwedFill(int32_t frame) const;

    std::array<FrameBuffer, kMaxFrames> frames_;
    // The frames whose fill is still to be written, and with which pixel.
    mutable std::array<bool, kMaxFrames> fillOwed_{};
    std::array<uint32_t, kMaxFrames> owedPixel_{};
    std::unique_ptr<tagDIB_INFO> info_;
    std::unique_ptr<tagMEMORY_DC> dc_;
    uint8_t hasAlpha_ = 0;
    std::array<Trim, kMaxFrames> trims_{};
    int32_t frameCount_ = 0;
};

// Reads a picture file whole: the loose file when it opens, else the entry of the picture
// archive (EngineObjects.ImageArchive) with its first 32 bytes descrambled. No box.
enum class PictureRead {
    Ok,
    Missing,   // neither a loose file nor an archive entry
    BadSize,   // an archive entry of 1-31 bytes (its scrambled head is 32), or above the cap
    ReadFailed // the file or entry came up short
};
PictureRead ReadPictureFile(const char* name, std::vector<uint8_t>& out);
