// The BMP writer's files as an independent reader sees them: ImageMagick converts each back to
// raw RGB, which must equal the kept pixels of the source frame.
#include "saves/WriteBmp24.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::RunCommand;
using testing_support::TempGameFolder;

bool HaveMagick() {
    static const bool have = RunCommand("convert -version >/dev/null 2>&1") == 0;
    return have;
}

// Every pixel different from its neighbours in each channel, with an alpha byte that must
// not reach the file.
std::vector<uint32_t> Pattern() {
    std::vector<uint32_t> pixels(static_cast<size_t>(kBmp24SourceWidth) * kBmp24SourceHeight);
    for (int32_t y = 0; y < kBmp24SourceHeight; ++y)
        for (int32_t x = 0; x < kBmp24SourceWidth; ++x) {
            const uint32_t r = static_cast<uint32_t>(x * 7 + y) & 0xFF;
            const uint32_t g = static_cast<uint32_t>(y * 5 + x / 3) & 0xFF;
            const uint32_t b = static_cast<uint32_t>(x ^ y) & 0xFF;
            pixels[static_cast<size_t>(y) * kBmp24SourceWidth + x] =
                (static_cast<uint32_t>(x + y) & 0xFF) << 24 | r << 16 | g << 8 | b;
        }
    return pixels;
}

// The picture as ImageMagick reads it: "width height" and its pixels as R, G, B bytes from
// the top row down.
struct Decoded {
    std::string size;
    std::string rgb;
};

Decoded Decode(const TempGameFolder& folder, const std::string& name) {
    const std::string path = folder.Path() + "/" + name;
    const std::string sizeFile = folder.Path() + "/size.txt";
    const std::string rawFile = folder.Path() + "/raw.rgb";
    EXPECT_EQ(RunCommand("identify -format '%w %h %z' '" + path + "' > '" + sizeFile + "'"), 0);
    EXPECT_EQ(RunCommand("convert '" + path + "' -depth 8 'rgb:" + rawFile + "'"), 0);
    return {folder.Read("size.txt"), folder.Read("raw.rgb")};
}

std::string ExpectedRgb(const std::vector<uint32_t>& pixels, const std::vector<int32_t>& rows,
                        const std::vector<int32_t>& columns) {
    std::string out;
    for (int32_t y : rows)
        for (int32_t x : columns) {
            const uint32_t px = pixels[static_cast<size_t>(y) * kBmp24SourceWidth + x];
            out += static_cast<char>(px >> 16);
            out += static_cast<char>(px >> 8);
            out += static_cast<char>(px);
        }
    return out;
}

std::vector<int32_t> Indexes(int32_t count, bool thumbnail) {
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < count; ++i)
        if (!thumbnail || (i % 2 == 0 && i % 10 != 0))
            kept.push_back(i);
    return kept;
}

TEST(WriteBmp24, WritesFullFramesAndThumbnailsThatAnotherReaderReadsBack) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    struct Case {
        int32_t mode;
        const char* size;
        uintmax_t bytes;
    };
    const Case cases[] = {
        {BMP24_FULL, "800 600 8", 1440054},
        {BMP24_THUMBNAIL, "320 240 8", 230454},
    };
    TempGameFolder folder;
    const std::vector<uint32_t> pixels = Pattern();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(WriteBmp24("shot.bmp", pixels, c.mode));
        EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/shot.bmp"), c.bytes);
        const std::string file = folder.Read("shot.bmp");
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(static_cast<uint8_t>(file[28]), 24); // bits per pixel
        const Decoded decoded = Decode(folder, "shot.bmp");
        EXPECT_EQ(decoded.size, c.size);
        const bool thumbnail = c.mode == BMP24_THUMBNAIL;
        // Compared whole: a row stored upside down or a channel swapped fails here.
        EXPECT_TRUE(decoded.rgb == ExpectedRgb(pixels, Indexes(kBmp24SourceHeight, thumbnail),
                                               Indexes(kBmp24SourceWidth, thumbnail)));
    }
}

TEST(WriteBmp24, RefusesWhatItCannotWriteAndKeepsTheOldFile) {
    TempGameFolder folder;
    folder.Write("old.bmp", std::string("the old picture"));
    const std::vector<uint32_t> pixels = Pattern();
    const std::vector<uint32_t> shortSource(pixels.begin(), pixels.end() - 1);
    std::filesystem::create_directory(folder.Path() + "/folder.bmp");

    EXPECT_FALSE(WriteBmp24("old.bmp", shortSource, BMP24_FULL));
    EXPECT_FALSE(WriteBmp24("old.bmp", pixels, 1));
    EXPECT_FALSE(WriteBmp24(nullptr, pixels, BMP24_FULL));
    EXPECT_EQ(folder.Read("old.bmp"), "the old picture");
    // A file that cannot take the place of what is there is a failure, not a success.
    EXPECT_FALSE(WriteBmp24("folder.bmp", pixels, BMP24_FULL));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/folder.bmp"));
    // Names that leave the game folder are not written.
    EXPECT_FALSE(WriteBmp24("..\\outside.bmp", pixels, BMP24_FULL));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/../outside.bmp"));
    // Nothing but the old file and the folder is left behind (no temporary files).
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

} // namespace
