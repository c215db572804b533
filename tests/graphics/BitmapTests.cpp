// The picture object itself: frames, trim rectangles, the blend flag, locking, the device
// context, and the 24-bit BMP writer.
#include "graphics/CDIBitmap.h"

#include "tests/graphics/PictureTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sys/resource.h>

namespace {

using picture_test::FramePixels;
using picture_test::Sites;

TEST(Bitmap, CreateMakesZeroedOrOpaqueBlackFramesWithWholeTrims) {
    testing_support::RecordedEnvironment env;
    CDIBitmap bmp;
    EXPECT_FALSE(bmp.IsValid());
    EXPECT_EQ(bmp.GetWidth(), 0);
    EXPECT_EQ(bmp.GetFrameCount(), 0);

    ASSERT_TRUE(bmp.Create(7, 3, 2, false));
    EXPECT_EQ(bmp.GetWidth(), 7);
    EXPECT_EQ(bmp.GetHeight(), 3);
    EXPECT_EQ(bmp.GetPitch(), 28);
    EXPECT_EQ(bmp.HasAlpha(), 0);
    EXPECT_EQ(FramePixels(bmp, 1), std::vector<uint32_t>(21, 0u));
    EXPECT_EQ(bmp.GetBits(2), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bmp.GetBits(1)) % 64, 0u);
    EXPECT_EQ(bmp.GetFrameCount(), 0); // Create leaves the count to the loaders
    ASSERT_NE(bmp.GetInfo(), nullptr);
    EXPECT_EQ(bmp.GetInfo()->Height, -3); // top-down rows
    EXPECT_EQ(bmp.GetInfo()->SizeImage, 84u);

    ASSERT_TRUE(bmp.Create(4, 5, 1, true));
    EXPECT_EQ(bmp.HasAlpha(), 1);
    EXPECT_EQ(FramePixels(bmp, 0), std::vector<uint32_t>(20, 0xFF000000u));
    EXPECT_EQ(bmp.GetBits(1), nullptr); // the frames of the last Create are gone
    EXPECT_EQ(bmp.GetTrimLeft(0), 0);
    EXPECT_EQ(bmp.GetTrimWidth(0), 4);
    EXPECT_EQ(bmp.GetTrimHeight(0), 5);
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST(Bitmap, CreateRefusesSizesItCannotHold) {
    struct Case {
        int32_t w, h, frames;
    } cases[] = {
        {0, 10, 1},     {10, -1, 1},     {-5, -5, 1},     {10, 10, 201},      {10, 10, -1},
        {20000, 10, 1}, {4097, 4097, 1}, {4000, 4000, 9}, {0x7FFFFFFF, 2, 1},
    };
    for (const auto& c : cases) {
        testing_support::RecordedEnvironment env;
        CDIBitmap bmp;
        EXPECT_FALSE(bmp.Create(c.w, c.h, c.frames, false)) << c.w << "x" << c.h << "x" << c.frames;
        EXPECT_FALSE(bmp.IsValid());
        EXPECT_EQ(Sites(env.dialogs), std::vector<int>{198});
    }
}

TEST(Bitmap, FreeKeepsTrimsAndCountButReadsIdle) {
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Create(8, 8, 3, true));
    bmp.SetFrameCount(3);
    bmp.SetTrimLeft(2, 1);
    bmp.SetTrimHeight(5, 1);
    bmp.Free();
    EXPECT_FALSE(bmp.IsValid());
    EXPECT_EQ(bmp.HasAlpha(), 0);
    EXPECT_EQ(bmp.GetWidth(), 0);
    EXPECT_EQ(bmp.GetHeight(), 0);
    EXPECT_EQ(bmp.GetFrameCount(), 0);
    EXPECT_EQ(bmp.GetTrimLeft(1), 2);
    EXPECT_EQ(bmp.GetTrimHeight(1), 5);
    EXPECT_EQ(bmp.GetInfo(), nullptr);
    EXPECT_FALSE(bmp.Fill(0xFFFFFFFFu, 0));
    EXPECT_EQ(bmp.GetDC(0), nullptr);
    EXPECT_FALSE(bmp.ComputeTrimRects());
}

TEST(Bitmap, FrameNumbersOutsideThePictureReadAsAbsent) {
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Create(2, 2, 2, false));
    for (int frame : {-1, 2, 199, 200, 100000}) {
        EXPECT_EQ(bmp.GetBits(frame), nullptr) << frame;
        tagDIB_LOCK lock{8, reinterpret_cast<uint32_t*>(16)};
        EXPECT_NE(bmp.Lock(&lock, frame), 0) << frame;
        EXPECT_EQ(lock.Bits, nullptr);
        EXPECT_FALSE(bmp.Fill(0xFFFFFFFFu, frame));
        bmp.SetTrimLeft(9, frame); // ignored, not a write outside the table
        EXPECT_EQ(bmp.GetTrimLeft(frame), frame >= 0 && frame < 200 ? 9 : 0);
    }
    tagDIB_LOCK lock;
    ASSERT_EQ(bmp.Lock(&lock, 1), 0);
    EXPECT_EQ(lock.Pitch, 8);
    EXPECT_EQ(lock.Bits, bmp.GetBits(1));
    EXPECT_EQ(bmp.Unlock(1), 0);
}

TEST(Bitmap, FillWritesOneFrameOnly) {
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Create(3, 2, 2, false));
    ASSERT_TRUE(bmp.Fill(0x80123456u, 1));
    EXPECT_EQ(FramePixels(bmp, 1), std::vector<uint32_t>(6, 0x80123456u));
    EXPECT_EQ(FramePixels(bmp, 0), std::vector<uint32_t>(6, 0u));
}

// Creating and filling only note the pixel; every way to the pixels sees it written, over
// whatever the memory held, and pixels drawn after it stay.
TEST(Bitmap, FillsReachEveryReaderOfThePixels) {
    testing_support::RecordedEnvironment env;
    CDIBitmap bmp;
    // The memory of a picture just freed, full of colour, is what a new one of its size gets.
    ASSERT_TRUE(bmp.Create(300, 200, 1, true));
    std::fill_n(bmp.GetBits(0), 300 * 200, 0xDEADBEEFu);
    ASSERT_TRUE(bmp.Create(300, 200, 2, false));
    EXPECT_EQ(FramePixels(bmp, 0), std::vector<uint32_t>(300 * 200, 0u));

    // Lock and the device context write the fill first, as GetBits does.
    ASSERT_TRUE(bmp.Fill(0x11223344u, 1));
    tagDIB_LOCK lock;
    ASSERT_EQ(bmp.Lock(&lock, 1), 0);
    EXPECT_EQ(lock.Bits[0], 0x11223344u);
    EXPECT_EQ(lock.Bits[300 * 200 - 1], 0x11223344u);
    ASSERT_TRUE(bmp.Fill(0x55667788u, 1));
    tagMEMORY_DC* dc = bmp.GetDC(1);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->Bits[12345], 0x55667788u);
    ASSERT_TRUE(bmp.Fill(0u, 1));
    EXPECT_EQ(bmp.GetDC(1)->Bits[7], 0u); // the context held on to shows the new fill too
    bmp.ReleaseDC();

    // The last of several fills wins; what is drawn afterwards is not written over.
    ASSERT_TRUE(bmp.Fill(0xFF000001u, 0));
    ASSERT_TRUE(bmp.Fill(0xFF000002u, 0));
    bmp.GetBits(0)[5] = 0x12345678u;
    EXPECT_EQ(bmp.GetBits(0)[5], 0x12345678u);
    EXPECT_EQ(bmp.GetBits(0)[6], 0xFF000002u);

    // The trim rectangles read the filled pixels: a clear frame is trimmed to the whole frame
    // (whatever it held before the fill), one with a single opaque pixel to that pixel.
    ASSERT_TRUE(bmp.Create(8, 6, 1, false));
    bmp.GetBits(0)[4 * 8 + 5] = 0xFF000000u;
    ASSERT_TRUE(bmp.Fill(0u, 0));
    ASSERT_TRUE(bmp.ComputeTrimRects());
    EXPECT_EQ(bmp.GetTrimWidth(0), 8);
    EXPECT_EQ(bmp.GetTrimHeight(0), 6);
    bmp.GetBits(0)[2 * 8 + 3] = 0xFF000000u;
    ASSERT_TRUE(bmp.ComputeTrimRects());
    EXPECT_EQ(bmp.GetTrimLeft(0), 3);
    EXPECT_EQ(bmp.GetTrimTop(0), 2);
    EXPECT_EQ(bmp.GetTrimWidth(0), 1);
}

TEST(Bitmap, DeviceContextStaysOnItsFrameUntilReleased) {
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Create(5, 4, 2, false));
    tagMEMORY_DC* dc = bmp.GetDC(1);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->Bits, bmp.GetBits(1));
    EXPECT_EQ(dc->Width, 5);
    EXPECT_EQ(dc->Height, 4);
    EXPECT_EQ(dc->Pitch, 20);
    EXPECT_EQ(bmp.GetDC(0), dc); // later calls return the same context unchanged
    EXPECT_EQ(dc->Bits, bmp.GetBits(1));
    bmp.ReleaseDC();
    dc = bmp.GetDC(0);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->Bits, bmp.GetBits(0));
    EXPECT_EQ(bmp.GetDC(5), dc);
    bmp.ReleaseDC();
    EXPECT_EQ(bmp.GetDC(5), nullptr);
}

TEST(Bitmap, TrimRectanglesAreTheBoundsOfVisiblePixels) {
    struct Pixel {
        int x, y;
        uint32_t value;
    };
    struct Case {
        const char* what;
        std::vector<Pixel> pixels;
        int left, top, width, height;
    } cases[] = {
        {"one pixel", {{5, 7, 0x01000000u}}, 5, 7, 1, 1},
        {"nothing visible", {{3, 3, 0x00FFFFFFu}}, 0, 0, 12, 10},
        {"left and right from different rows",
         {{6, 1, 0xFF000000u}, {2, 4, 0x80000000u}, {9, 8, 0x10000000u}},
         2,
         1,
         8,
         8},
        {"corners", {{0, 0, 0xFF000000u}, {11, 9, 0xFF000000u}}, 0, 0, 12, 10},
    };
    for (const auto& c : cases) {
        CDIBitmap bmp;
        ASSERT_TRUE(bmp.Create(12, 10, 2, false));
        for (const auto& p : c.pixels)
            bmp.GetBits(1)[p.y * 12 + p.x] = p.value;
        ASSERT_TRUE(bmp.ComputeTrimRects());
        EXPECT_EQ(bmp.GetTrimLeft(1), c.left) << c.what;
        EXPECT_EQ(bmp.GetTrimTop(1), c.top) << c.what;
        EXPECT_EQ(bmp.GetTrimWidth(1), c.width) << c.what;
        EXPECT_EQ(bmp.GetTrimHeight(1), c.height) << c.what;
        EXPECT_EQ(bmp.GetTrimWidth(0), 12) << c.what; // the empty frame takes the whole frame
    }
}

class SaveBmp : public ::testing::Test {
protected:
    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
};

TEST_F(SaveBmp, WholeSizeFileIsUprightAndReadsBackThroughImageMagick) {
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Create(5, 3, 1, false));
    uint32_t* p = bmp.GetBits(0);
    for (int i = 0; i < 15; ++i)
        p[i] = 0x40000000u | static_cast<uint32_t>(i * 0x0B1705); // alpha is not written
    ASSERT_TRUE(bmp.SaveBmp("out.bmp", 0, 0));

    const auto file = picture_test::ReadFile(folder.Path() + "/out.bmp");
    // Rows of 15 bytes padded to 16.
    ASSERT_EQ(file.size(), 54u + 3 * 16);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(file[22], 3); // positive height: bottom-up rows
    // The last stored row is the picture's first.
    const size_t last = 54 + 2 * 16;
    EXPECT_EQ(file[last], p[0] & 0xFF);
    EXPECT_EQ(file[last + 2], (p[0] >> 16) & 0xFF);

    if (!picture_test::HaveMagick())
        GTEST_SKIP() << "ImageMagick not installed";
    auto im = picture_test::MagickDecode(folder.Path() + "/out.bmp", folder.Path());
    ASSERT_EQ(im.pixels.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(im.pixels[i], p[i] | 0xFF000000u) << i;

    // Read back by our own loader too.
    CDIBitmap back;
    ASSERT_TRUE(back.LoadBmp("out.bmp"));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(back.GetBits(0)[i], p[i] | 0xFF000000u) << i;
}

TEST_F(SaveBmp, ThumbnailModeKeepsFourOfEveryTenRowsAndColumns) {
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Create(800, 600, 1, false));
    uint32_t* p = bmp.GetBits(0);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            p[y * 800 + x] = static_cast<uint32_t>(y << 12 | x);
    ASSERT_TRUE(bmp.SaveBmp("thumb.bmp", 0, 2));
    const auto file = picture_test::ReadFile(folder.Path() + "/thumb.bmp");
    ASSERT_EQ(file.size(), 230454u);
    EXPECT_EQ(file[18] | file[19] << 8, 320);
    EXPECT_EQ(file[22] | file[23] << 8, 240);
    auto stored = [&](size_t row, size_t col) {
        const uint8_t* q = &file[54 + row * 960 + col * 3];
        return static_cast<uint32_t>(q[0] | q[1] << 8 | q[2] << 16);
    };
    auto source = [](int y, int x) { return static_cast<uint32_t>(y << 12 | x) & 0xFFFFFF; };
    EXPECT_EQ(stored(0, 0), source(598, 2)); // first stored row: the last kept source row
    EXPECT_EQ(stored(239, 0), source(2, 2));
    EXPECT_EQ(stored(239, 1), source(2, 4));
    EXPECT_EQ(stored(239, 4), source(2, 12));
    EXPECT_EQ(stored(0, 319), source(598, 798));
    EXPECT_EQ(stored(235, 0), source(12, 2));

    // Any mode other than 2 writes the whole picture.
    ASSERT_TRUE(bmp.SaveBmp("whole.bmp", 0, 1));
    EXPECT_EQ(picture_test::ReadFile(folder.Path() + "/whole.bmp").size(), 54u + 600 * 2400);
}

TEST_F(SaveBmp, FailuresAreReportedAndLeaveNoFile) {
    CDIBitmap bmp;
    EXPECT_FALSE(bmp.SaveBmp("empty.bmp", 0, 0)); // nothing to write
    EXPECT_FALSE(folder.Exists("empty.bmp"));
    ASSERT_TRUE(bmp.Create(4, 4, 1, true));
    EXPECT_FALSE(bmp.SaveBmp("absent.bmp", 1, 0));
    EXPECT_FALSE(folder.Exists("absent.bmp"));
    // A folder in the way of the file: nothing is written and the result says so.
    std::filesystem::create_directories(folder.Path() + "/taken.bmp");
    EXPECT_FALSE(bmp.SaveBmp("taken.bmp", 0, 0));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/taken.bmp"));
    // A path that would leave the game folder is not written.
    EXPECT_FALSE(bmp.SaveBmp("..\\escape.bmp", 0, 0));
}

TEST_F(SaveBmp, ShortWriteKeepsTheOldFile) {
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Create(100, 100, 1, true));
    folder.Write("keep.bmp", std::string("old"));
    // A file-size limit makes the write stop part way, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = bmp.SaveBmp("keep.bmp", 0, 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(folder.Read("keep.bmp"), "old");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u); // no temporary file left behind
    ASSERT_TRUE(bmp.SaveBmp("keep.bmp", 0, 0));
    EXPECT_EQ(folder.Read("keep.bmp").size(), 54u + 100 * 300);
}

} // namespace
