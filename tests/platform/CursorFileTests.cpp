// The readers of cursor files: still cursors written by ImageMagick in every colour depth it
// writes (and a 24-bit one built here) against ImageMagick's own decoding of the same file,
// the AND mask, the choice among several images, animated cursors built from those bytes, and
// damaged files of both kinds, which must fail without reading outside their bytes.
#include "platform/CursorFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::CursorImage;
using Bytes = std::vector<uint8_t>;

// Values go out low byte first, the byte order of cursor, bitmap and RIFF files. Bits above the
// low 16 are dropped, so 0x12345 is written as 45 23.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Writes the low half first, which keeps the whole value little-endian: 0x11223344 becomes 44 33
// 22 11.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Overwrites two bytes in place, for damaging or retagging a finished file. The caller must keep
// at + 1 inside the buffer, as nothing is checked here.
void Set16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(Bytes& b, size_t at, uint32_t v) {
    Set16(b, at, v & 0xFFFF);
    Set16(b, at + 2, v >> 16);
}
// The top byte is widened before its shift: promoted to a signed int, a byte of 0x80 or more
// shifted by 24 would not fit. The lower three bytes do fit.
uint32_t Get32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Copies exactly four characters and no terminator, so shorter names must bring their own padding,
// as "seq " does with its space.
void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(id[i]));
}
void Append(Bytes& b, const Bytes& tail) {
    // The old size is kept because resize moves the end. The empty case skips memcpy, since an
    // empty vector may hand out a null pointer. The tail must be a different vector from b, whose
    // size changes here.
    const size_t at = b.size();
    b.resize(at + tail.size());
    if (!tail.empty())
        std::memcpy(b.data() + at, tail.data(), tail.size());
}
// The size field holds the body's length without the pad byte, as RIFF wants, while the next chunk
// starts on an even offset. A 5-byte body gives 8 + 5 + 1 = 14 bytes with 5 in the size field.
Bytes Chunk(const char* id, const Bytes& body) {
    Bytes c;
    PutId(c, id);
    Put32(c, static_cast<uint32_t>(body.size()));
    Append(c, body);
    if (body.size() % 2)
        c.push_back(0);
    return c;
}

// A file that can't be opened gives an empty vector and no error, so callers have to check the
// size or let the parser refuse it.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HaveMagick() {
    // The static makes the shell run once per process; later tests reuse the answer.
    static const bool have = testing_support::RunCommand("convert -version >/dev/null 2>&1") == 0;
    return have;
}

// ImageMagick writes cursor files with the icon type and no hot spot (planes and bit count in
// their place): made a cursor here, every directory entry with the given hot spot.
Bytes AsCursor(Bytes ico, uint32_t hotX, uint32_t hotY) {
    // Type 2 marks a cursor, where type 1 is an icon. The file was taken by value, so the caller's
    // copy keeps its icon type.
    Set16(ico, 2, 2);
    const uint32_t count = ico[4] | ico[5] << 8;
    // Directory entries are 16 bytes each and follow the 6-byte file header. Bytes 4 and 6 of an
    // entry hold planes and bit count in an icon, but the hot spot in a cursor.
    for (uint32_t i = 0; i < count; ++i) {
        Set16(ico, 6 + 16 * i + 4, hotX);
        Set16(ico, 6 + 16 * i + 6, hotY);
    }
    return ico;
}

// Offset of the first image's bitmap header.
size_t FirstImage(const Bytes& file) {
    // Byte 12 of the first directory entry, so byte 18 of the file, holds the image's offset. The
    // file must have at least 22 bytes.
    return Get32(file, 6 + 12);
}

// A 24-bit cursor of top-down 0xRRGGBB pixels and an AND mask (true: masked).
Bytes Cur24(int32_t w, int32_t h, uint32_t hotX, uint32_t hotY, const std::vector<uint32_t>& rgb,
            const std::vector<bool>& mask) {
    // Bitmap rows are padded to a multiple of 4 bytes. For w = 3 the colour row is (72 + 31) / 32
    // * 4 = 12 bytes for 9 bytes of colour, and the mask row is 4 bytes for 3 bits.
    const uint32_t colourStride = (w * 24 + 31) / 32 * 4;
    const uint32_t maskStride = (w + 31) / 32 * 4;
    Bytes image;
    Put32(image, 40);
    Put32(image, static_cast<uint32_t>(w));
    // The header's height counts the colour rows and the mask rows together, so a picture 4 high
    // stores 8.
    Put32(image, static_cast<uint32_t>(2 * h));
    Put16(image, 1);
    Put16(image, 24);
    // Six zero fields bring the header to its stated 40 bytes. The first is the compression field,
    // where 0 means plain pixels.
    for (int i = 0; i < 6; ++i)
        Put32(image, 0);
    // Rows are stored bottom first, so the loop runs backwards through the top-down input. The
    // mask below follows the same order.
    for (int32_t y = h - 1; y >= 0; --y) {
        Bytes row(colourStride, 0);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = rgb[static_cast<size_t>(y * w + x)];
            // The file wants blue, green, red, which is the order of the value's bytes from the
            // low end up.
            row[x * 3] = static_cast<uint8_t>(c);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
        }
        Append(image, row);
    }
    for (int32_t y = h - 1; y >= 0; --y) {
        // The leftmost pixel sits in the highest bit: x = 2 sets 0x20 in byte 0.
        Bytes row(maskStride, 0);
        for (int32_t x = 0; x < w; ++x)
            if (mask[static_cast<size_t>(y * w + x)])
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        Append(image, row);
    }
    Bytes file;
    Put16(file, 0);
    Put16(file, 2);
    Put16(file, 1);
    // Directory sizes are single bytes, so this helper suits pictures below 256 pixels a side. The
    // bitmap header above holds the full values.
    file.push_back(static_cast<uint8_t>(w));
    file.push_back(static_cast<uint8_t>(h));
    file.push_back(0);
    file.push_back(0);
    Put16(file, hotX);
    Put16(file, hotY);
    Put32(file, static_cast<uint32_t>(image.size()));
    // The image follows directly after the 6-byte header and one 16-byte entry.
    Put32(file, 22);
    Append(file, image);
    return file;
}

// A single-colour 24-bit cursor, w x w, hot spot at (1, 2).
Bytes Solid(int32_t w, uint32_t rgb) {
    // With no pixel masked, the whole square decodes as opaque. For w = 4 the file has 22 + 40 +
    // 48 + 16 = 126 bytes.
    return Cur24(w, w, 1, 2, std::vector<uint32_t>(static_cast<size_t>(w * w), rgb),
                 std::vector<bool>(static_cast<size_t>(w * w), false));
}

// What Ani writes, with the counts kept apart from the real number of icons so that a test can
// make them disagree.
struct AniLayout {
    std::vector<Bytes> icons;
    // In flags, bit 0 says the frames are icon or cursor files and bit 1 says a sequence chunk is
    // present. jiffies is the display time of a step when no rate chunk overrides it.
    uint32_t frames = 0, steps = 0, jiffies = 6, flags = 1;
    // An unset list leaves its chunk out altogether, and its length is not tied to steps.
    std::optional<std::vector<uint32_t>> rate, seq;
};
// Builds the file from the inside out, because each chunk needs its finished body for its size.
// The fixed order puts the header chunk's id at byte 12 and its size at byte 16, which the damage
// tests rely on.
Bytes Ani(const AniLayout& a) {
    Bytes header;
    // The header gives its own size first: nine 32-bit fields, 36 bytes.
    Put32(header, 36);
    Put32(header, a.frames);
    Put32(header, a.steps);
    for (int i = 0; i < 4; ++i) // width, height, bit count, planes: unused for icon frames
        Put32(header, 0);
    Put32(header, a.jiffies);
    Put32(header, a.flags);
    Bytes body;
    PutId(body, "ACON");
    Append(body, Chunk("anih", header));
    // The list's address tells which of the two is being written, and so which chunk name it gets.
    for (const auto* list : {&a.rate, &a.seq}) {
        if (!*list)
            continue;
        Bytes values;
        for (uint32_t v : **list)
            Put32(values, v);
        Append(body, Chunk(list == &a.rate ? "rate" : "seq ", values));
    }
    Bytes fram;
    PutId(fram, "fram");
    for (const Bytes& icon : a.icons)
        Append(fram, Chunk("icon", icon));
    Append(body, Chunk("LIST", fram));
    return Chunk("RIFF", body);
}

// Each test runs on a fresh fixture, so files in work and the made flag are not shared between
// tests.
class CursorFiles : public ::testing::Test {
protected:
    // Runs convert on the source picture into a cursor file and returns its bytes.
    Bytes Magick(const std::string& options, const std::string& name) {
        // The "cur:" prefix fixes the output format whatever the name's extension is. The options
        // go into the shell command unquoted, so that they split into separate arguments.
        const std::string out = work.Path() + "/" + name;
        EXPECT_EQ(testing_support::RunCommand("convert '" + Source() + "' " + options + " cur:'" +
                                              out + "'"),
                  0);
        return ReadFile(out);
    }
    // ImageMagick's decoding of a file it wrote: 0xAARRGGBB pixels.
    std::vector<uint32_t> MagickPixels(const std::string& name) {
        // The same scratch file is overwritten by each call, so its bytes are read into memory
        // before returning.
        const std::string raw = work.Path() + "/pixels.rgba";
        EXPECT_EQ(testing_support::RunCommand("convert 'cur:" + work.Path() + "/" + name +
                                              "' -depth 8 rgba:'" + raw + "'"),
                  0);
        const Bytes b = ReadFile(raw);
        std::vector<uint32_t> out;
        // Raw output has the bytes R, G, B, A per pixel: 11 22 33 FF becomes 0xFF112233. Bytes are
        // widened before shifting so that an alpha of 0x80 or more is no signed overflow.
        for (size_t i = 0; i + 3 < b.size(); i += 4)
            out.push_back(uint32_t{b[i + 3]} << 24 | uint32_t{b[i]} << 16 |
                          uint32_t{b[i + 1]} << 8 | b[i + 2]);
        return out;
    }
    // A 9 x 7 picture of many colours whose first two columns are transparent.
    std::string Source() {
        const std::string path = work.Path() + "/source.png";
        // The picture is made on first use and then reused within the test; the fixed seed asks
        // for the same pattern each time.
        if (!made) {
            EXPECT_EQ(testing_support::RunCommand(
                          "convert -size 9x7 -seed 3 plasma:fractal -alpha set -channel A "
                          "-fx 'i<2?0:1' +channel '" +
                          path + "'"),
                      0);
            made = true;
        }
        return path;
    }

    testing_support::TempGameFolder work;
    bool made = false;
};

TEST_F(CursorFiles, EveryColourDepthDecodesAsImageMagickDecodesIt) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // bits is the depth the written file must show in its header, checked before the decoding is
    // compared.
    struct Case {
        const char* options;
        uint16_t bits;
    };
    const Case cases[] = {
        {"-colors 2 -type palette", 1},
        {"-colors 12 -type palette", 4},
        {"-colors 100 -type palette", 8},
        {"", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const Bytes ico = Magick(c.options, "depth.cur");
        ASSERT_GT(ico.size(), FirstImage(ico) + 16);
        // Without this check, a convert that picked another depth would leave the intended reader
        // untested while the pixels still matched. The low byte of the bit count is enough for
        // depths up to 32.
        ASSERT_EQ(ico[FirstImage(ico) + 14], c.bits) << "the case covers its depth";
        CursorImage image;
        ASSERT_TRUE(platform::ParseCursor(AsCursor(ico, 3, 2), image));
        ASSERT_EQ(image.frames.size(), 1u);
        EXPECT_FALSE(image.Animated());
        const platform::CursorFrame& f = image.frames[0];
        EXPECT_EQ(f.width, 9);
        EXPECT_EQ(f.height, 7);
        EXPECT_EQ(f.hotX, 3);
        EXPECT_EQ(f.hotY, 2);
        // Reads the file on disk, which AsCursor did not touch, and must run before the next case
        // overwrites the same name.
        const std::vector<uint32_t> expected = MagickPixels("depth.cur");
        ASSERT_EQ(f.pixels.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(f.pixels[i] >> 24, expected[i] >> 24);
            // The colour beneath a fully transparent pixel is never seen, so decoders may differ
            // there and just the alpha is compared.
            if (expected[i] >> 24) {
                EXPECT_EQ(f.pixels[i] & 0xFFFFFF, expected[i] & 0xFFFFFF);
            }
        }
        if (c.bits == 32) {
            EXPECT_EQ(f.pixels[0] >> 24, 0u) << "the transparent column stays transparent";
        }
    }
}

TEST_F(CursorFiles, TheAndMaskHidesOrInvertsAndA32BitPictureWithoutAlphaFollowsIt) {
    // Top row: unmasked red, masked black (see-through), masked white (inverts: black).
    const Bytes cur = Cur24(3, 2, 2, 1, {0xFF0000, 0x000000, 0xFFFFFF, 0x123456, 0, 0},
                            {false, true, true, false, false, true});
    CursorImage image;
    ASSERT_TRUE(platform::ParseCursor(cur, image));
    // The second row gives unmasked 0x123456 and unmasked black, both opaque, then masked black,
    // which is clear.
    const std::vector<uint32_t> expected{0xFFFF0000, 0, 0xFF000000, 0xFF123456, 0xFF000000, 0};
    EXPECT_EQ(image.frames[0].pixels, expected);
    EXPECT_EQ(image.frames[0].hotX, 2);
    EXPECT_EQ(image.frames[0].hotY, 1);

    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // ImageMagick's 32-bit picture with every alpha byte cleared: the mask (all clear) decides.
    Bytes ico = AsCursor(Magick("", "flat.cur"), 0, 0);
    // A 32-bit picture has no palette, so its pixels start right after the 40-byte header. Alpha
    // is the fourth byte of each, and the rows need no padding.
    const size_t pixels = FirstImage(ico) + 40;
    for (size_t i = 0; i < 9 * 7; ++i)
        ico[pixels + i * 4 + 3] = 0;
    ASSERT_TRUE(platform::ParseCursor(ico, image));
    // Even the first two columns, transparent in the source, come out opaque now.
    for (uint32_t p : image.frames[0].pixels)
        EXPECT_EQ(p >> 24, 0xFFu);
}

TEST_F(CursorFiles, OfSeveralImagesThe32PixelOneIsTakenAndADamagedOneIsPassedOver) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // ImageMagick writes one image per picture it is given.
    std::string command = "cd '" + work.Path() + "'";
    // The "!" forces the exact square; without it convert would keep the 9 x 7 shape and no image
    // would be 32 x 32.
    for (const char* side : {"16", "32", "48"})
        command += std::string(" && convert source.png -resize ") + side + "x" + side + "! s" +
                   side + ".png";
    // Called for its effect: source.png must exist before the command, which names it relative to
    // the work folder.
    Source();
    ASSERT_EQ(testing_support::RunCommand(command + " && convert s16.png s32.png s48.png "
                                                    "ico:sizes.ico"),
              0);
    const Bytes sizes = AsCursor(ReadFile(work.Path() + "/sizes.ico"), 5, 6);
    ASSERT_EQ(sizes[4], 3);
    CursorImage image;
    ASSERT_TRUE(platform::ParseCursor(sizes, image));
    // The chosen image is neither the first nor the largest in the file, so picking by position or
    // by size alone would fail here.
    EXPECT_EQ(image.frames[0].width, 32);
    EXPECT_EQ(image.frames[0].hotX, 5);

    // The 32-pixel image's header damaged: the next best one, 16 or 48 pixels, is shown.
    Bytes damaged = sizes;
    // An entry's first byte is its width, which finds the 32-pixel image wherever it stands. Its
    // offset at byte 12 then leads to the bit count, 14 bytes into the bitmap header.
    for (uint32_t i = 0; i < 3; ++i)
        if (damaged[6 + 16 * i] == 32)
            Set16(damaged, Get32(damaged, 6 + 16 * i + 12) + 14, 7); // bit count 7
    ASSERT_TRUE(platform::ParseCursor(damaged, image));
    EXPECT_NE(image.frames[0].width, 32);

    // An icon file has no hot spot: the centre is taken. One outside the picture is clamped.
    const Bytes ico = Magick("", "icon.ico");
    ASSERT_TRUE(platform::ParseCursor(ico, image));
    // The centre is rounded down: 9 / 2 = 4 and 7 / 2 = 3.
    EXPECT_EQ(image.frames[0].hotX, 4);
    EXPECT_EQ(image.frames[0].hotY, 3);
    // Clamping goes to the last column and row, so 40 becomes 8 and 7, just one past the end,
    // becomes 6.
    ASSERT_TRUE(platform::ParseCursor(AsCursor(ico, 40, 7), image));
    EXPECT_EQ(image.frames[0].hotX, 8);
    EXPECT_EQ(image.frames[0].hotY, 6);
}

TEST_F(CursorFiles, DamagedStillCursorsFail) {
    const Bytes good = Solid(4, 0x336699);
    CursorImage image;
    ASSERT_TRUE(platform::ParseCursor(good, image));
    // With a single image the bitmap header starts at 6 + 16 = 22.
    const size_t bmp = 22;
    // wide selects a 32-bit overwrite at the offset, otherwise 16 bits are replaced.
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        bool wide;
    };
    // Each case changes one field of a good file. The negative sizes are -4 and -8 as signed
    // values. A stored height of 512 means 256 picture rows of 12 bytes, 3072 in all, where the
    // image has 64 bytes after its header.
    const Case cases[] = {
        {"reserved word set", 0, 1, false},
        {"type 3", 2, 3, false},
        {"no images", 4, 0, false},
        {"a directory longer than the file", 4, 0x1000, false},
        {"image larger than the file", 6 + 8, 0x10000, true},
        {"image beyond the file", 6 + 12, 0xFFFFFFF0, true},
        {"header size below 40", bmp, 12, true},
        {"header size beyond the image", bmp, 0x1000, true},
        {"width 0", bmp + 4, 0, true},
        {"width above 256", bmp + 4, 257, true},
        {"negative width", bmp + 4, 0xFFFFFFFC, true},
        {"height 0", bmp + 8, 0, true},
        {"negative height", bmp + 8, 0xFFFFFFF8, true},
        {"height beyond the data", bmp + 8, 512, true},
        {"16 bits per pixel", bmp + 14, 16, false},
        {"compressed", bmp + 16, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        if (c.wide)
            Set32(bad, c.at, c.value);
        else
            Set16(bad, c.at, c.value);
        // A placeholder frame is put in first, so a parser that empties its result before failing
        // would leave 0 frames and be caught.
        image.frames.assign(1, {});
        EXPECT_FALSE(platform::ParseCursor(bad, image));
        EXPECT_EQ(image.frames.size(), 1u) << "a failed parse leaves the result as it was";
    }
    // Every cut of the file is refused: the 24-bit picture needs its whole mask.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(platform::ParseCursor(Bytes(good.begin(), good.begin() + n), image)) << n;

    // A palette larger than the depth allows, and a palette past the image.
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const Bytes four = AsCursor(Magick("-colors 12 -type palette", "four.cur"), 0, 0);
    Bytes bad = four;
    // Byte 32 of the bitmap header is the number of palette colours, and 4 bits can address 16 at
    // most.
    Set32(bad, FirstImage(bad) + 32, 17);
    EXPECT_FALSE(platform::ParseCursor(bad, image));
    bad = four;
    // The directory now grants the image 48 bytes: the header and room for two palette entries of
    // 4 bytes, far short of the palette and pixels.
    Set32(bad, 6 + 8, 40 + 8);
    EXPECT_FALSE(platform::ParseCursor(bad, image));
}

TEST_F(CursorFiles, AnimatedCursorsStepThroughTheirFramesAsTheHeaderRatesAndSequenceSay) {
    // Different sizes and colours keep the two frames distinguishable, and the blue one also
    // serves as a still cursor at the end.
    const Bytes red = Solid(4, 0xFF0000), blue = Solid(8, 0x0000FF);
    struct Case {
        const char* name;
        AniLayout layout;
        std::vector<std::pair<uint32_t, uint32_t>> steps; // frame, jiffies
    };
    // Layout values are icons, frames, steps, jiffies, flags, rate, seq. Rates belong to steps and
    // not to frames: in the sequence case frame 0 is shown twice, for 2 and then 3 jiffies. A rate
    // of 0 is raised to 1, in the chunk as in the header.
    const Case cases[] = {
        {"frames in order at the header's rate",
         {{red, blue}, 2, 2, 10, 1, {}, {}},
         {{0, 10}, {1, 10}}},
        {"no step count: one step per frame", {{red, blue}, 2, 0, 4, 1, {}, {}}, {{0, 4}, {1, 4}}},
        {"rates of their own", {{red, blue}, 2, 2, 10, 1, {{3, 0}}, {}}, {{0, 3}, {1, 1}}},
        {"a sequence",
         {{red, blue}, 2, 4, 2, 3, {{1, 2, 3, 4}}, {{1, 0, 0, 1}}},
         {{1, 1}, {0, 2}, {0, 3}, {1, 4}}},
        {"a rate of 0 in the header lasts a jiffy", {{red}, 1, 1, 0, 1, {}, {}}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorImage image;
        ASSERT_TRUE(platform::ParseCursorFile(Ani(c.layout), image));
        // This holds for the one-frame case as well: an animated file counts as animated even with
        // a single step.
        ASSERT_TRUE(image.Animated());
        std::vector<std::pair<uint32_t, uint32_t>> steps;
        for (const platform::CursorStep& s : image.steps)
            steps.emplace_back(s.frame, s.jiffies);
        EXPECT_EQ(steps, c.steps);
        ASSERT_EQ(image.frames.size(), c.layout.frames);
        // Frames stay in file order, so frame 0 is red even where the sequence begins with frame
        // 1.
        EXPECT_EQ(image.frames[0].pixels[0], 0xFFFF0000);
        EXPECT_EQ(image.frames[0].hotY, 2);
    }
    // ParseCursorFile tells the kinds apart by their bytes.
    CursorImage still;
    ASSERT_TRUE(platform::ParseCursorFile(blue, still));
    EXPECT_FALSE(still.Animated());
    EXPECT_EQ(still.frames[0].width, 8);
}

TEST_F(CursorFiles, DamagedAnimatedCursorsFail) {
    const Bytes red = Solid(4, 0xFF0000);
    // Three steps over two frames are valid here because the sequence says which frame each step
    // shows.
    const AniLayout good{{red, red}, 2, 3, 5, 3, {{1, 1, 1}}, {{0, 1, 0}}};
    CursorImage image;
    ASSERT_TRUE(platform::ParseAnimatedCursor(Ani(good), image));
    struct Case {
        const char* name;
        AniLayout layout;
    };
    // Changes a copy of the valid layout, so each case starts from a file that is known to parse.
    auto with = [&](auto change) {
        AniLayout s = good;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"no frames", with([](AniLayout& s) { s.frames = 0; })},
        {"more frames than icons", with([](AniLayout& s) { s.frames = 3; })},
        {"frames of bare bitmaps", with([](AniLayout& s) { s.flags = 2; })},
        {"a sequence index past the frames", with([](AniLayout& s) {
             // With two frames the valid indices are 0 and 1, so 2 is the first one out of range.
             s.seq = std::vector<uint32_t>{0, 2, 0};
         })},
        {"a sequence shorter than the steps", with([](AniLayout& s) {
             s.seq = std::vector<uint32_t>{0, 1};
         })},
        {"the sequence flag without a sequence", with([](AniLayout& s) { s.seq.reset(); })},
        {"rates shorter than the steps",
         with([](AniLayout& s) { s.rate = std::vector<uint32_t>{1}; })},
        {"more steps than frames without a sequence", with([](AniLayout& s) {
             // The flag goes together with the list; otherwise this would repeat the case of a
             // flag without its sequence.
             s.flags = 1;
             s.seq.reset();
         })},
        {"a frame that is no cursor", with([](AniLayout& s) { s.icons[1] = Bytes(40, 0); })},
        {"too many steps", with([](AniLayout& s) {
             // The sequence grows to match and the rates are dropped, which leaves the step count
             // itself as the reason to refuse.
             s.steps = 5000;
             s.seq = std::vector<uint32_t>(5000, 0);
             s.rate.reset();
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform::ParseAnimatedCursor(Ani(c.layout), image));
    }
    Bytes bad = Ani(good);
    // The size at byte 4 must cover at least the 4 bytes of "ACON".
    Set32(bad, 4, 3); // a RIFF size too small to hold its own form type
    EXPECT_FALSE(platform::ParseAnimatedCursor(bad, image));
    bad = Ani(good);
    // Byte 16 follows the 12 bytes of RIFF header and form type and the 4-byte chunk name.
    Set32(bad, 16, 0x7FFFFFFF); // the header chunk claims more than the file
    EXPECT_FALSE(platform::ParseAnimatedCursor(bad, image));
    bad = Ani(good);
    // The file is still well-formed RIFF but of another form, so the RIFF mark alone must not make
    // it a cursor.
    std::memcpy(bad.data() + 8, "AVI ", 4);
    EXPECT_FALSE(platform::ParseCursorFile(bad, image));
    const Bytes whole = Ani(good);
    // Going through ParseCursorFile also covers cuts so short that the mark telling the kinds
    // apart is lost, down to an empty buffer.
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(platform::ParseCursorFile(Bytes(whole.begin(), whole.begin() + n), image))
            << n;
}

TEST_F(CursorFiles, LoadingReadsTheFileAndRefusesMissingEmptyAndOversizedOnes) {
    work.Write("a.ani", Ani({{Solid(4, 0xFF0000)}, 1, 1, 5, 1, {}, {}}));
    work.Write("empty.cur", std::string());
    // One byte over the limit, the smallest size that has to be refused.
    work.Write("big.cur", Bytes(platform::kMaxCursorFileBytes + 1, 0));
    CursorImage image;
    EXPECT_TRUE(platform::LoadCursorFile(work.Path() + "/a.ani", image));
    EXPECT_TRUE(image.Animated());
    // The first name is never written, so it stands for a file that can't be opened.
    for (const char* name : {"missing.cur", "empty.cur", "big.cur"})
        EXPECT_FALSE(platform::LoadCursorFile(work.Path() + "/" + name, image)) << name;
}

} // namespace
