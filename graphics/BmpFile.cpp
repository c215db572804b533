// Reading BMP files (24-bit, 8-bit, 8-bit RLE) into pictures, and writing 24-bit BMP files.
#include "graphics/CDIBitmap.h"

#include "data/CArcFile.h"
#include "data/CFile.h"
#include "data/SystemError.h"
#include "graphics/Kernels.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

void ReportUnreadable(const char* name) {
    ShowSystemError("SCRIPT", 563, CP932("メモリが足りない、またはファイルが開けない"),
                    name ? name : "");
}

// What the loader needs of the headers, checked against the data.
struct BmpLayout {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
    size_t headerEnd = 0;   // end of the info header: the palette, or 24-bit pixels, start here
    size_t pixelOffset = 0; // bfOffBits (8-bit pictures)
    uint32_t paletteCount = 0;
};

// The info headers of Windows BMP files: the classic 40 bytes and its two longer versions.
bool KnownInfoHeaderSize(uint32_t size) {
    return size == 40 || size == 108 || size == 124;
}

bool ReadLayout(const std::vector<uint8_t>& data, BmpLayout& out) {
    if (data.size() < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint8_t* d = data.data();
    const uint32_t infoSize = U32(d + 14);
    if (!KnownInfoHeaderSize(infoSize) || kFileHeaderSize + infoSize > data.size())
        return false;
    out.width = static_cast<int32_t>(U32(d + 18));
    out.height = static_cast<int32_t>(U32(d + 22));
    out.bits = U16(d + 28);
    out.compression = U32(d + 30);
    out.headerEnd = kFileHeaderSize + infoSize;
    out.pixelOffset = U32(d + 10);
    // Bottom-up rows only (a positive height), and a size we are willing to hold.
    if (out.width <= 0 || out.height <= 0 || out.width > CDIBitmap::kMaxDimension ||
        out.height > CDIBitmap::kMaxDimension ||
        int64_t{out.width} * out.height > CDIBitmap::kMaxFramePixels)
        return false;
    if (out.bits == 8) {
        const uint32_t used = U32(d + 46);
        if (used > 256)
            return false;
        // The palette lies between the info header and the pixels; a count of 0 means 256,
        // as many of them as the file has room for.
        if (out.pixelOffset < out.headerEnd || out.pixelOffset > data.size())
            return false;
        const size_t room = (out.pixelOffset - out.headerEnd) / 4;
        if (used > room)
            return false;
        out.paletteCount = used ? used : static_cast<uint32_t>(std::min<size_t>(room, 256));
    }
    return true;
}

void DecodeRle8(const uint8_t* in, size_t size, const std::array<uint32_t, 256>& palette,
                uint32_t* pixels, int32_t width, int32_t height) {
    // The stream fills the picture from its bottom row up; runs are cut at the row's end and
    // the stream's end.
    size_t p = 0;
    int32_t x = 0;
    int32_t line = 0;
    auto put = [&](uint8_t index) {
        if (x < width) {
            const size_t row = static_cast<size_t>(height - 1 - line);
            pixels[row * static_cast<size_t>(width) + static_cast<size_t>(x)] = palette[index];
            ++x;
        }
    };
    while (line < height && p + 2 <= size) {
        const uint8_t n = in[p];
        const uint8_t c = in[p + 1];
        p += 2;
        if (n > 0) {
            for (int k = 0; k < n && x < width; ++k)
                put(c);
            continue;
        }
        if (c == 0) {
            ++line;
            x = 0;
        } else if (c == 1) {
            return;
        } else if (c == 2) {
            p += 2; // the offset is not followed
        } else {
            const size_t count = std::min<size_t>(c, size - p);
            for (size_t k = 0; k < count; ++k)
                put(in[p + k]);
            p += c + (c & 1);
        }
    }
}

} // namespace

bool CDIBitmap::Load(const char* name) {
    if (!name)
        return false;
    const size_t len = std::strlen(name);
    if (len >= 4 && strncasecmp(name + len - 4, ".bmp", 4) == 0)
        return LoadBmp(name);
    return LoadPsd(name);
}

bool CDIBitmap::LoadBmp(const char* name) {
    std::vector<uint8_t> data;
    if (ReadPictureFile(name, data) != PictureRead::Ok || !UnpackIfPacked(data, "BM")) {
        Free();
        ReportUnreadable(name);
        return false;
    }
    return LoadBmpFromMemory(data, name);
}

bool CDIBitmap::LoadBmpFromMemory(const std::vector<uint8_t>& data, const char* name) {
    BmpLayout bmp;
    if (!ReadLayout(data, bmp)) {
        Free();
        ReportUnreadable(name);
        return false;
    }
    if (bmp.bits != 24 && bmp.bits != 8) {
        Free();
        ShowSystemError("SCRIPT", 618, CP932("サポートされない色数"), name ? name : "");
        return false;
    }
    // An encoding we cannot read is a failure, not a black picture.
    const bool compressionOk = bmp.bits == 24 ? bmp.compression == 0 : bmp.compression <= 1;
    const size_t width = static_cast<size_t>(bmp.width);
    const size_t height = static_cast<size_t>(bmp.height);
    const size_t rowSize = ((bmp.bits == 24 ? width * 3 : width) + 3) & ~size_t{3};
    const size_t start = bmp.bits == 24 ? bmp.headerEnd : bmp.pixelOffset;
    const bool rowsFit = bmp.compression == 1 || rowSize * height <= data.size() - start;
    if (!compressionOk || !rowsFit) {
        Free();
        ReportUnreadable(name);
        return false;
    }
    if (!Create(bmp.width, bmp.height, 1, true)) {
        Free();
        return false;
    }
    uint32_t* pixels = GetBits(0);
    const uint8_t* d = data.data();
    if (bmp.bits == 24) {
        // From the last stored row backwards: the frame comes out upright.
        ConvertRgb24ToArgb(pixels, d + start + (height - 1) * rowSize, bmp.width, bmp.height,
                           static_cast<int32_t>(rowSize));
    } else {
        // Indices beyond the palette stay opaque black.
        std::array<uint32_t, 256> palette;
        palette.fill(0xFF000000u);
        for (uint32_t i = 0; i < bmp.paletteCount; ++i) {
            const uint8_t* q = d + bmp.headerEnd + i * 4;
            palette[i] = 0xFF000000u | uint32_t{q[2]} << 16 | uint32_t{q[1]} << 8 | q[0];
        }
        if (bmp.compression == 1) {
            DecodeRle8(d + start, data.size() - start, palette, pixels, bmp.width, bmp.height);
        } else {
            for (size_t y = 0; y < height; ++y) {
                const uint8_t* src = d + start + (height - 1 - y) * rowSize;
                uint32_t* dst = pixels + y * width;
                for (size_t x = 0; x < width; ++x)
                    dst[x] = palette[src[x]];
            }
        }
    }
    frameCount_ = 1;
    hasAlpha_ = 1;
    return true;
}

bool CDIBitmap::SaveBmp(const char* name, int32_t frame, int32_t mode) {
    const uint32_t* pixels = GetBits(frame);
    if (!IsValid() || !pixels || !name)
        return false;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // The thumbnail size keeps indices 2, 4, 6 and 8 of every ten: 800x600 gives 320x240.
    auto kept = [mode](int32_t count) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t r = i % 10;
            if (mode != 2 || (r != 0 && r % 2 == 0))
                out.push_back(i);
        }
        return out;
    };
    const std::vector<int32_t> cols = kept(width);
    const std::vector<int32_t> rows = kept(height);
    if (cols.empty() || rows.empty())
        return false;
    const size_t rowSize = (cols.size() * 3 + 3) & ~size_t{3};
    const size_t imageSize = rowSize * rows.size();

    std::vector<uint8_t> file(54 + imageSize, 0);
    uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, static_cast<uint32_t>(file.size()));
    Put32(h + 10, 54);
    Put32(h + 14, 40);
    Put32(h + 18, static_cast<uint32_t>(cols.size()));
    Put32(h + 22, static_cast<uint32_t>(rows.size()));
    Put16(h + 26, 1);
    Put16(h + 28, 24);
    Put32(h + 34, static_cast<uint32_t>(imageSize));
    for (size_t r = 0; r < rows.size(); ++r) {
        // The first kept row is the last stored one, so the file shows the picture upright.
        uint8_t* out = h + 54 + (rows.size() - 1 - r) * rowSize;
        const uint32_t* src = pixels + static_cast<size_t>(rows[r]) * static_cast<size_t>(width);
        for (int32_t c : cols) {
            const uint32_t px = src[c];
            *out++ = static_cast<uint8_t>(px);
            *out++ = static_cast<uint8_t>(px >> 8);
            *out++ = static_cast<uint8_t>(px >> 16);
        }
    }

    // The file is replaced only when every byte was written.
    CFile out;
    if (!out.Open(name, CFile::ACCESS_WRITE))
        return false;
    const auto size = static_cast<int32_t>(file.size());
    if (out.Write(file.data(), size) != size) {
        out.Discard();
        out.Close();
        return false;
    }
    return out.Close();
}
