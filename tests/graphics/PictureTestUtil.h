// Fixtures for picture tests: ImageMagick as the independent writer and reader of BMP and PSD
// files, and small byte builders for the damaged files it will not write.
#pragma once

#include "data/CArcFile.h"
#include "graphics/CDIBitmap.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace picture_test {

inline bool HaveMagick() {
    static const bool have = testing_support::RunCommand("convert -version >/dev/null 2>&1") == 0;
    return have;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ImageMagick's own decoding of an image: 0xAARRGGBB pixels, its size and page offset.
struct MagickImage {
    int width = 0, height = 0, x = 0, y = 0;
    std::vector<uint32_t> pixels;
};

inline MagickImage MagickDecode(const std::string& image, const std::string& work) {
    MagickImage out;
    const std::string geometry = work + "/geometry.txt";
    const std::string raw = work + "/pixels.rgba";
    EXPECT_EQ(testing_support::RunCommand("identify -format '%w %h %X %Y' '" + image + "' > '" +
                                          geometry + "'"),
              0);
    EXPECT_EQ(testing_support::RunCommand("convert '" + image + "' -depth 8 rgba:'" + raw + "'"),
              0);
    std::ifstream g(geometry);
    g >> out.width >> out.height >> out.x >> out.y;
    const std::vector<uint8_t> bytes = ReadFile(raw);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(out.width) * out.height * 4) << image;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        out.pixels.push_back(uint32_t{bytes[i + 3]} << 24 | uint32_t{bytes[i]} << 16 |
                             uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    return out;
}

// The site numbers of the recorded "System Error" boxes, in order.
inline std::vector<int> Sites(const platform::RecordingDialogs& dialogs) {
    std::vector<int> out;
    static const std::regex site(R"(^[^\n]*\((\d+)\)\n)");
    for (const auto& box : dialogs.boxes) {
        std::smatch m;
        if (std::regex_search(box.text, m, site))
            out.push_back(std::stoi(m[1]));
        else
            out.push_back(-1);
    }
    return out;
}

inline void Put16LE(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
}
inline void Put32LE(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    Put16LE(v, at, x);
    Put16LE(v, at + 2, x >> 16);
}

// A BMP with a 40-byte info header: the palette (0x00RRGGBB entries) right after it, then the
// pixel data as given.
inline std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits,
                                    uint32_t compression, const std::vector<uint32_t>& palette,
                                    const std::vector<uint8_t>& pixelData) {
    std::vector<uint8_t> v(54 + palette.size() * 4, 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32LE(v, 10, static_cast<uint32_t>(v.size()));
    Put32LE(v, 14, 40);
    Put32LE(v, 18, static_cast<uint32_t>(width));
    Put32LE(v, 22, static_cast<uint32_t>(height));
    Put16LE(v, 26, 1);
    Put16LE(v, 28, bits);
    Put32LE(v, 30, compression);
    Put32LE(v, 34, static_cast<uint32_t>(pixelData.size()));
    Put32LE(v, 46, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i)
        Put32LE(v, 54 + i * 4, palette[i]);
    v.insert(v.end(), pixelData.begin(), pixelData.end());
    Put32LE(v, 2, static_cast<uint32_t>(v.size()));
    return v;
}

// The packed form of a picture with a literal-only LZSS stream (a flag byte 0xFF before every
// eight bytes), which the decoder reads back unchanged.
inline std::vector<uint8_t> PackLiterally(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(4);
    Put32LE(out, 0, static_cast<uint32_t>(data.size()));
    for (size_t i = 0; i < data.size(); i += 8) {
        out.push_back(0xFF);
        for (size_t k = i; k < i + 8 && k < data.size(); ++k)
            out.push_back(data[k]);
    }
    return out;
}

// An archive entry as the game ships it: the first 32 bytes scrambled.
inline std::string ScrambledEntry(std::vector<uint8_t> data) {
    Descramble(data.data(), std::min<size_t>(32, data.size()));
    return std::string(data.begin(), data.end());
}

// Pixels of a frame as a vector, for comparisons.
inline std::vector<uint32_t> FramePixels(const CDIBitmap& bmp, int frame) {
    const uint32_t* p = bmp.GetBits(frame);
    if (!p)
        return {};
    return std::vector<uint32_t>(p, p + static_cast<size_t>(bmp.GetWidth()) * bmp.GetHeight());
}

} // namespace picture_test
