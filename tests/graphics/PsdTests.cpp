// Reading PSD pictures: layers as frames and the merged image, checked against ImageMagick,
// the channel and layer rules, and damaged files.
#include "graphics/CPSD.h"

#include "graphics/CDIBitmap.h"
#include "script/Globals.h"
#include "tests/graphics/PictureTestUtil.h"
#include "tests/script/ScriptTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using picture_test::FramePixels;
using picture_test::Sites;
using testing_support::Sj;
using Bytes = std::vector<uint8_t>;

// A byte builder for the documents ImageMagick will not write.
void Be16(Bytes& v, uint32_t x) {
    // Each cast keeps one byte, so bits above the low 16 of x drop out. Be32 relies on this when
    // it passes its whole value for the low half.
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}
// Appends the high half and then the low half, so 0x01020304 becomes 01 02 03 04, the big-endian
// order of PSD numbers.
void Be32(Bytes& v, uint32_t x) {
    Be16(v, x >> 16);
    Be16(v, x);
}
// Overwrites four bytes in place, high byte first, and never grows the vector: at + 4 must not
// exceed its size. As the length stays the same, the offsets of the other fields still hold, and
// one built document can be damaged at a single known place.
void Poke32(Bytes& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<uint8_t>(x >> (24 - 8 * i));
}

// One plane of a layer. In these tests ids 0, 1 and 2 carry red, green and blue and -1 the
// transparency. The data leave out the compression word, which Build writes in front of them and
// counts in the channel length.
struct Channel {
    int16_t id;
    uint16_t compression; // 0 raw, 1 PackBits (data then start with the row table)
    Bytes data;
};
// The rectangle is in canvas coordinates and may be negative; bottom and right are exclusive, so
// 1, 1, 3, 3 is two pixels wide and two high. The order top, left, bottom, right matters because
// the tests fill this struct by position.
struct Layer {
    int32_t top, left, bottom, right;
    std::vector<Channel> channels;
};
// The defaults describe a sound 4x3 RGB document of 8 bits, so a test sets just the fields it is
// about. Build writes the fields as they stand without checking that they agree, which is what
// lets a test describe contradictory documents.
struct Document {
    uint16_t channels = 3;
    uint32_t width = 4, height = 3;
    uint16_t depth = 8, mode = 3;
    bool layerSection = true;
    // Writes the layer count negated, the PSD mark for a merged image whose first alpha channel
    // holds its transparency. With no layers it changes nothing, since -0 is 0.
    bool negativeCount = false;
    std::vector<Layer> layers;
    uint16_t mergedCompression = 0;
    Bytes merged; // planes after the compression word
};

// Lays the document out in file order: a 26-byte header, colour mode data, image resources, the
// layer section, then the merged image. The layer info is gathered in a buffer of its own because
// its two length fields stand in front of it. The tests that poke bytes depend on the resulting
// offsets, so a field added or resized here moves their targets.
Bytes Build(const Document& d) {
    Bytes v = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    Be16(v, d.channels);
    // Height comes before width in the header, which puts height at offset 14 and width at 18.
    Be32(v, d.height);
    Be32(v, d.width);
    Be16(v, d.depth);
    Be16(v, d.mode);
    Be32(v, 0); // colour mode data
    Be32(v, 4); // image resources
    // Four bytes of filler, matching the length just written. They make the resources non-empty,
    // so a reader has to step over them by that length to find the layer section at offset 38.
    v.insert(v.end(), {'x', 'y', 'z', 'w'});
    Bytes info;
    if (d.layerSection) {
        const auto count = static_cast<int16_t>(d.layers.size());
        Be16(info, static_cast<uint16_t>(d.negativeCount ? -count : count));
        for (const auto& l : d.layers) {
            Be32(info, static_cast<uint32_t>(l.top));
            Be32(info, static_cast<uint32_t>(l.left));
            Be32(info, static_cast<uint32_t>(l.bottom));
            Be32(info, static_cast<uint32_t>(l.right));
            Be16(info, static_cast<uint16_t>(l.channels.size()));
            for (const auto& c : l.channels) {
                Be16(info, static_cast<uint16_t>(c.id));
                // The channel length includes the two bytes of the compression word, so four raw
                // bytes are recorded as 6.
                Be32(info, static_cast<uint32_t>(c.data.size() + 2));
            }
            // Twelve fixed bytes between the channel list and the extra data length. With four
            // channels of 6 bytes each, that length falls at 18 + 24 + 12 = 54 bytes into the
            // record.
            info.insert(info.end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
            Be32(info, 4); // extra data
            info.insert(info.end(), {0, 0, 0, 0});
        }
        // The channel data follow after the records of all layers, in the same layer and channel
        // order. Nothing in the file points at them, so a channel's place is found by adding up
        // the lengths recorded before it.
        for (const auto& l : d.layers)
            for (const auto& c : l.channels) {
                Be16(info, c.compression);
                info.insert(info.end(), c.data.begin(), c.data.end());
            }
        // The section length covers the layer info and the four bytes of the info's own length
        // field, hence the + 4.
        Be32(v, static_cast<uint32_t>(info.size() + 4)); // layer and mask section
        Be32(v, static_cast<uint32_t>(info.size()));     // layer info
        v.insert(v.end(), info.begin(), info.end());
    } else {
        // A document without layers still carries the length field, here zero; without it the
        // merged image would be read from the wrong place.
        Be32(v, 0);
    }
    Be16(v, d.mergedCompression);
    v.insert(v.end(), d.merged.begin(), d.merged.end());
    return v;
}

// A PackBits channel: the table of row lengths, then the rows.
Bytes PackBits(const std::vector<Bytes>& rows) {
    // Takes rows that are already coded and does not compress anything itself, so a test can hand
    // in broken runs. The lengths of all rows come first, two bytes each. For a merged image the
    // rows of all three planes go in one call, as they share one table.
    Bytes v;
    for (const auto& r : rows)
        Be16(v, static_cast<uint32_t>(r.size()));
    for (const auto& r : rows)
        v.insert(v.end(), r.begin(), r.end());
    return v;
}

// A 2x2 layer at (1, 1) of a 4x3 canvas with raw channels.
Layer SmallLayer(uint8_t alpha = 0xFF) {
    // The high digit of a value tells the channel and the low digit the pixel, so a misplaced byte
    // shows in a comparison. The first pixel is 0x102030 below its alpha and lands at canvas index
    // 1 * 4 + 1 = 5; the last, 0x132333, lands at 2 * 4 + 2 = 10. The tests read those two indices
    // directly.
    return {1,
            1,
            3,
            3,
            {{0, 0, {0x10, 0x11, 0x12, 0x13}},
             {1, 0, {0x20, 0x21, 0x22, 0x23}},
             {2, 0, {0x30, 0x31, 0x32, 0x33}},
             {-1, 0, {alpha, alpha, alpha, alpha}}}};
}

// Gives each test its own temporary game folder and a recorder for the error boxes. The globals
// are reset on both sides because a test may change them, as the archive test does when it points
// one at a local object.
class PsdLoad : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    void Magick(const std::string& args) {
        ASSERT_EQ(testing_support::RunCommand("cd '" + folder.Path() +
                                              "' && mkdir -p cg && convert " + args),
                  0)
            << args;
    }

    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
};

TEST_F(PsdLoad, LayersBecomeFramesLikeImageMagickDecodesThem) {
    if (!picture_test::HaveMagick())
        GTEST_SKIP() << "ImageMagick not installed";
    // ImageMagick's first image is the merged one; the layers follow it. The layers lie partly
    // off the canvas on every side.
    const std::string layers =
        "-size 30x20 xc:'rgb(10,20,30)' "
        "\\( -size 6x5 gradient:'rgba(255,0,0,0.3)-rgba(0,0,255,1)' -set page -2-1 \\) "
        "\\( -seed 7 -size 9x6 plasma:fractal -alpha set -channel A -fx 'i/9' +channel "
        "-set page +26+17 \\) "
        "\\( -seed 8 -size 12x8 plasma:fractal -alpha set -channel A -fx 'j/8+0.1' +channel "
        "-set page +9+6 \\) "
        "-depth 8 -type TrueColorAlpha ";
    // The same layers are written raw and run-length coded, so both decoding paths must give
    // identical frames.
    for (const char* compression : {"None", "RLE"}) {
        SCOPED_TRACE(compression);
        const std::string file = std::string("cg/layers") + compression + ".psd";
        Magick(layers + "-compress " + compression + " " + file);
        CDIBitmap bmp;
        ASSERT_TRUE(bmp.LoadPsd(("cg\\layers" + std::string(compression) + ".psd").c_str()));
        ASSERT_EQ(bmp.GetFrameCount(), 3);
        EXPECT_EQ(bmp.GetWidth(), 30);
        EXPECT_EQ(bmp.GetHeight(), 20);
        EXPECT_EQ(bmp.HasAlpha(), 1);
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            // Index 0 in the file is the merged image, so frame 0 is compared with image 1, frame
            // 1 with image 2 and so on.
            const auto im = picture_test::MagickDecode(
                folder.Path() + "/" + file + "[" + std::to_string(frame + 1) + "]", folder.Path());
            // The layer at its place on a transparent canvas, cut at the canvas edges.
            std::vector<uint32_t> expected(30 * 20, 0);
            // The bounds start inverted, beyond the opposite edges, so the first visible pixel
            // sets all four.
            int left = 30, top = 20, right = -1, bottom = -1;
            for (int y = 0; y < im.height; ++y)
                for (int x = 0; x < im.width; ++x) {
                    // The page offset moves a layer pixel to the canvas and may be negative. The
                    // first layer, 6x5 at (-2, -1), keeps its columns 2 to 5 and rows 1 to 4,
                    // which fill canvas columns 0 to 3 and rows 0 to 3.
                    const int cx = x + im.x, cy = y + im.y;
                    if (cx < 0 || cy < 0 || cx >= 30 || cy >= 20)
                        continue;
                    const uint32_t px = im.pixels[static_cast<size_t>(y * im.width + x)];
                    // Copied whatever its alpha, so the comparison also covers the colour of fully
                    // transparent pixels inside the layer. They do not count for the trim
                    // rectangle: the layer at (26, 17) has alpha 0 in its first column, so its
                    // trim starts at 27 and is 3 wide.
                    expected[static_cast<size_t>(cy * 30 + cx)] = px;
                    if (px >> 24) {
                        left = std::min(left, cx);
                        right = std::max(right, cx);
                        top = std::min(top, cy);
                        bottom = std::max(bottom, cy);
                    }
                }
            EXPECT_EQ(FramePixels(bmp, frame), expected);
            EXPECT_EQ(bmp.GetTrimLeft(frame), left);
            EXPECT_EQ(bmp.GetTrimTop(frame), top);
            // The bounds are inclusive, hence the + 1.
            EXPECT_EQ(bmp.GetTrimWidth(frame), right - left + 1);
            EXPECT_EQ(bmp.GetTrimHeight(frame), bottom - top + 1);
        }
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(PsdLoad, SingleImageIsOneOpaqueFrameOfTheMergedImage) {
    if (!picture_test::HaveMagick())
        GTEST_SKIP() << "ImageMagick not installed";
    for (const char* compression : {"None", "RLE"}) {
        SCOPED_TRACE(compression);
        const std::string file = std::string("cg/merged") + compression + ".psd";
        Magick(
            std::string("-seed 9 -size 13x7 plasma:fractal -depth 8 -type TrueColor -compress ") +
            compression + " " + file);
        // Image 0 is the merged one. It was written without transparency, so its pixels decode
        // with alpha 0xFF, and the loaded frame must have the same although the picture reports an
        // alpha channel.
        const auto im =
            picture_test::MagickDecode(folder.Path() + "/" + file + "[0]", folder.Path());
        CDIBitmap bmp;
        ASSERT_TRUE(bmp.Load(("cg\\merged" + std::string(compression) + ".psd").c_str()));
        EXPECT_EQ(bmp.GetFrameCount(), 1);
        EXPECT_EQ(bmp.HasAlpha(), 1);
        EXPECT_EQ(FramePixels(bmp, 0), im.pixels);
        EXPECT_EQ(bmp.GetTrimWidth(0), 13);
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(PsdLoad, MergedImageWithoutLayerSection) {
    Document d;
    d.width = 3;
    d.height = 2;
    d.layerSection = false;
    // Three planes of 3 * 2 bytes, one after the other: red 1 to 6, green 11 to 16, blue 21 to 26.
    // The first pixel takes bytes 0, 6 and 12, which are 1, 11 and 21, or 0xFF010B15.
    d.merged = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26};
    const std::vector<uint32_t> expected = {0xFF010B15u, 0xFF020C16u, 0xFF030D17u,
                                            0xFF040E18u, 0xFF050F19u, 0xFF06101Au};
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.LoadPsdFromMemory(Build(d), "raw"));
    EXPECT_EQ(FramePixels(bmp, 0), expected);

    // The same planes PackBits-coded: runs of literals and repeats.
    d.mergedCompression = 1;
    d.merged.clear();
    // Two rows each of red, green and blue. A header n from 0 to 127 copies the next n + 1 bytes;
    // a negative header repeats the next byte 1 - n times. So 0x00, 4, 0xFF, 5 gives 4 5 5, and
    // 0xFF, 21, 0x00, 23 gives 21 21 23.
    const std::vector<Bytes> rows = {{0x02, 1, 2, 3},    {0x00, 4, 0xFF, 5},   {0x02, 11, 12, 13},
                                     {0x02, 14, 15, 16}, {0xFF, 21, 0x00, 23}, {0x02, 24, 25, 26}};
    d.merged = PackBits(rows);
    // The table holds one count per row of each of the three planes.
    ASSERT_TRUE(bmp.LoadPsdFromMemory(Build(d), "packed"));
    // Two pixels differ from the raw version because of the repeats: the second has blue 0x15
    // instead of 0x16, and the last has red 0x05 instead of 0x06.
    EXPECT_EQ(FramePixels(bmp, 0), (std::vector<uint32_t>{0xFF010B15u, 0xFF020C15u, 0xFF030D17u,
                                                          0xFF040E18u, 0xFF050F19u, 0xFF05101Au}));
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

// Three channels go with a positive count, where two or more layers become frames and fewer fall
// back to the merged image. Four channels are taken as layers with a negative count. The other
// combinations in the table are refused.
TEST_F(PsdLoad, ChannelAndLayerCountsDecideTheKind) {
    struct Case {
        const char* what;
        uint16_t channels;
        int layers;
        bool negative;
        int frames; // 0: refused with box 382
    } cases[] = {
        {"3 channels, 2 layers", 3, 2, false, 2},
        {"3 channels, 1 layer: merged", 3, 1, false, 1},
        {"3 channels, no layers: merged", 3, 0, false, 1},
        {"4 channels, negative count", 4, 3, true, 3},
        {"4 channels, positive count", 4, 2, false, 0},
        {"3 channels, negative count", 3, 2, true, 0},
        {"4 channels, no layers", 4, 0, false, 0},
        {"5 channels", 5, 2, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.dialogs.Clear();
        Document d;
        d.channels = c.channels;
        d.negativeCount = c.negative;
        d.layers.assign(static_cast<size_t>(c.layers), SmallLayer());
        // One byte per pixel and channel of the 4x3 canvas, so the cases that fall back to the
        // merged image have complete data to read.
        d.merged.assign(4 * 3 * c.channels, 0x7F);
        CPSD psd;
        const bool ok = psd.LoadFromMemory(Build(d), "k.psd");
        EXPECT_EQ(ok, c.frames > 0);
        if (c.frames > 0) {
            EXPECT_EQ(psd.GetFrameCount(), c.frames);
            EXPECT_EQ(psd.IsLayered(), c.layers >= 2 || c.negative);
            EXPECT_TRUE(env.dialogs.boxes.empty());
        } else {
            // The box gives the layer count without its sign and reports the sign on its own line
            // as true or false, so a stored count of -2 is shown as 2 and true.
            ASSERT_EQ(Sites(env.dialogs), std::vector<int>{382});
            const std::string detail = "\nk.psd\n" + Sj("チャネル数 ") +
                                       std::to_string(c.channels) + "\n" + Sj("レイヤ数 ") +
                                       std::to_string(c.layers) + "\n" + Sj("αチャネル ") +
                                       (c.negative ? "true" : "false");
            EXPECT_EQ(env.dialogs.boxes[0].text,
                      "SCRIPT (382)\n" + Sj("現在サポートしていないチャネルの数") + " " + detail);
        }
    }
}

TEST_F(PsdLoad, LayerPixelsOutsideTheirRectangleAndTheCanvasStayTransparent) {
    Document d;
    d.channels = 4;
    d.negativeCount = true;
    d.layers.push_back(SmallLayer(0x80));
    // A 3x2 layer whose left column and top row lie off the canvas.
    d.layers.push_back({-1,
                        -1,
                        1,
                        2,
                        {{0, 0, {1, 2, 3, 4, 5, 6}},
                         {1, 0, {1, 2, 3, 4, 5, 6}},
                         {2, 0, {1, 2, 3, 4, 5, 6}},
                         {-1, 0, {9, 9, 9, 9, 9, 9}}}});
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.LoadPsdFromMemory(Build(d), "rect"));
    ASSERT_EQ(bmp.GetFrameCount(), 2);
    // The colours come back exactly as stored beside alpha 0x80; they are not multiplied by it.
    EXPECT_EQ(FramePixels(bmp, 0), (std::vector<uint32_t>{0, 0, 0, 0,                     //
                                                          0, 0x80102030u, 0x80112131u, 0, //
                                                          0, 0x80122232u, 0x80132333u, 0}));
    // The second layer starts at (-1, -1), so canvas pixel (0, 0) is its column 1, row 1: index 1
    // * 3 + 1 = 4, value 5. Its neighbour has value 6, and the rest of the layer is cut off, which
    // leaves a trim of 2x1.
    EXPECT_EQ(FramePixels(bmp, 1), (std::vector<uint32_t>{0x09050505u, 0x09060606u, 0, 0, //
                                                          0, 0, 0, 0,                     //
                                                          0, 0, 0, 0}));
    EXPECT_EQ(bmp.GetTrimLeft(0), 1);
    EXPECT_EQ(bmp.GetTrimTop(0), 1);
    EXPECT_EQ(bmp.GetTrimWidth(0), 2);
    EXPECT_EQ(bmp.GetTrimWidth(1), 2);
    EXPECT_EQ(bmp.GetTrimHeight(1), 1);
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(PsdLoad, PackBitsLayerChannels) {
    // Header 0xFE then 0x10 gives three bytes 0x10; header 0x80 (-128) repeats 129 times.
    Document d;
    d.width = 3;
    d.height = 1;
    // The second layer is there because a three-channel document with a single layer would load
    // its merged image instead. It is raw while the first is packed, so the two kinds also meet in
    // one document.
    d.layers = {{0,
                 0,
                 1,
                 3,
                 {{0, 1, PackBits({{0xFE, 0x10}})},
                  {1, 1, PackBits({{0x00, 0x21, 0xFF, 0x22}})},
                  {2, 1, PackBits({{0x02, 0x31, 0x32, 0x33}})},
                  {-1, 1, PackBits({{0xFE, 0xFF}})}}},
                {0,
                 0,
                 1,
                 3,
                 {{0, 0, {1, 2, 3}}, {1, 0, {1, 2, 3}}, {2, 0, {1, 2, 3}}, {-1, 0, {7, 7, 7}}}}};
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.LoadPsdFromMemory(Build(d), "rle"));
    // Green is one literal 0x21 and then 0x22 twice; red is a single run of three, and blue a
    // single literal of three.
    EXPECT_EQ(FramePixels(bmp, 0), (std::vector<uint32_t>{0xFF102131u, 0xFF102232u, 0xFF102233u}));

    // The longest repeat (header -127) and literal (127) fill a row of 128 each; -128 is no
    // run at all, wherever it stands.
    d.width = 128;
    // Replaces the first layer only; the second stays three pixels wide on the canvas of 128.
    d.layers[0] = {0,
                   0,
                   1,
                   128,
                   {{0, 1, PackBits({{0x81, 0x44}})},
                    {1, 1, PackBits({{0x80, 0x81, 0x55, 0x80}})},
                    {2, 1, PackBits({[] {
                         Bytes row = {0x7F};
                         for (int i = 0; i < 128; ++i)
                             row.push_back(static_cast<uint8_t>(i));
                         return row;
                     }()})},
                    {-1, 1, PackBits({{0x81, 0xFF}})}}};
    ASSERT_TRUE(bmp.LoadPsdFromMemory(Build(d), "rle"));
    ASSERT_EQ(FramePixels(bmp, 0).size(), 128u * 1);
    // Red and green are constant runs and blue counts up, so pixel i must be 0xFF4455 followed by
    // i. A byte lost or added around the 0x80 headers would shift or break the row.
    for (uint32_t i = 0; i < 128; ++i)
        ASSERT_EQ(bmp.GetBits(0)[i], 0xFF445500u | i) << i;
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

// Channels are decoded in order, so a failure in green leaves red in place and blue and alpha at
// zero. The frame ends up transparent, yet the load succeeds and the next layer is unaffected.
TEST_F(PsdLoad, ABadChannelEndsItsFrameButKeepsThePicture) {
    struct Case {
        const char* what;
        // In the first case row 0 is sound and leaves green 1 in the first pixel; then 0xFC asks
        // for 1 + 4 = 5 copies in a row of 2. In the second case the literal of three already
        // overruns row 0, and none of it reaches the first pixel.
        Channel green;       // replaces channel 1 of the first layer
        uint32_t firstPixel; // what is left of the first layer's first pixel
        std::vector<int> sites;
    } cases[] = {
        {"a run past the row", {1, 1, PackBits({{0x01, 1, 2}, {0xFC, 9}})}, 0x00100100u, {970}},
        {"a literal past the row",
         {1, 1, PackBits({{0x02, 1, 2, 3}, {0x00, 1}})},
         0x00100000u,
         {970}},
        {"the data end mid-row", {1, 1, PackBits({{0x01, 1}})}, 0x00100000u, {970}},
        {"the row table past the data", {1, 1, {0x00}}, 0x00100000u, {970}},
        {"raw data too short", {1, 0, {1, 2, 3}}, 0x00100000u, {931}},
        {"no green channel", {5, 0, {1, 2, 3, 4}}, 0x00100000u, {931}},
        {"a good channel", {1, 0, {0xAA, 0xBB, 0xCC, 0xDD}}, 0xFF10AA30u, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.dialogs.Clear();
        Document d;
        d.layers = {SmallLayer(), SmallLayer()};
        d.layers[0].channels[1] = c.green;
        CDIBitmap bmp;
        ASSERT_TRUE(bmp.LoadPsdFromMemory(Build(d), "bad.psd"));
        // Index 5 is canvas pixel (1, 1), the top left pixel of both layers.
        EXPECT_EQ(bmp.GetBits(0)[5], c.firstPixel);
        EXPECT_EQ(bmp.GetBits(1)[5], 0xFF102030u); // the next layer is whole
        EXPECT_EQ(Sites(env.dialogs), c.sites);
    }
    // The overrun box names the file, the layer and the channel.
    env.dialogs.Clear();
    Document d;
    d.layers = {SmallLayer(), SmallLayer()};
    // Header 0x05 announces six literal bytes for a row of two. The box counts layers and channels
    // from 0, so this is layer 1, channel 2.
    d.layers[1].channels[2] = {2, 1, PackBits({{0x05, 1}, {0x00, 1}})};
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.LoadPsdFromMemory(Build(d), "bad.psd"));
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].text,
              "SCRIPT (970)\n" +
                  Sj("RLE データがオーバーランしました\nbad.psd\nレイヤ 1 チャネル 2") + " ");
}

TEST_F(PsdLoad, LayersWithoutFourChannelsAreReportedOncePerLayer) {
    // Three channels per layer: no transparency, so the frames stay transparent.
    Document d;
    Layer l = SmallLayer();
    l.channels.pop_back();
    d.layers = {l, l, l};
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.LoadPsdFromMemory(Build(d), "three.psd"));
    EXPECT_EQ(bmp.GetFrameCount(), 3);
    EXPECT_EQ(bmp.GetBits(2)[5], 0x00102030u);
    // Each layer gives two boxes: 886 for its number of channels, then 931 when the transparency
    // channel is not found. The colours are already in the frame by then, with alpha 0.
    EXPECT_EQ(Sites(env.dialogs), (std::vector<int>{886, 931, 886, 931, 886, 931}));
    EXPECT_EQ(bmp.GetTrimWidth(0), 4); // nothing visible: the whole frame
}

TEST_F(PsdLoad, DamagedDocumentsAreRefused) {
    auto good = [] {
        Document d;
        d.channels = 4;
        d.negativeCount = true;
        d.layers = {SmallLayer(), SmallLayer()};
        return d;
    };
    // Builds a fresh sound document and lets the callback damage its bytes, so each case differs
    // from a loadable file just by that change.
    auto with = [&](auto change) {
        Document d = good();
        Bytes v = Build(d);
        change(d, v);
        return v;
    };
    // Offsets in a built document: the header is 26 bytes, the colour mode data length at 26,
    // the image resources length at 30, the layer and mask length at 38, layer info at 42,
    // the layer count at 46 and the first record at 48.
    struct Case {
        // Further offsets used below: the depth ends at 23 and the mode at 25. In a layer record
        // the channel count is at 16 and the channel list starts at 18, with each length 2 bytes
        // into its entry. Setting byte 16 to 0x40 turns 4 channels into 0x4004 = 16388.
        const char* what;
        Bytes data;
        int site;
    } cases[] = {
        {"empty", {}, 297},
        {"short header", {'8', 'B', 'P', 'S', 0, 1}, 333},
        {"signature", with([](Document&, Bytes& v) { v[3] = 'T'; }), 333},
        {"version 2", with([](Document&, Bytes& v) { v[5] = 2; }), 333},
        {"reserved bytes", with([](Document&, Bytes& v) { v[9] = 1; }), 333},
        {"CMYK", with([](Document&, Bytes& v) { v[25] = 4; }), 340},
        {"16 bits", with([](Document&, Bytes& v) { v[23] = 16; }), 347},
        {"zero width", with([](Document&, Bytes& v) { Poke32(v, 18, 0); }), 333},
        {"huge canvas", with([](Document&, Bytes& v) {
             // That is 900 million pixels, or 3.6 billion bytes per frame at four bytes each. The
             // header is well formed, so the refusal comes from site 318, the one that also
             // refuses too many frames, and not from 333.
             Poke32(v, 18, 30000);
             Poke32(v, 14, 30000);
         }),
         318},
        {"colour data past the end", with([](Document&, Bytes& v) { Poke32(v, 26, 0x7FFFFFF0); }),
         333},
        {"resources past the end", with([](Document&, Bytes& v) { Poke32(v, 30, 5000); }), 333},
        {"layer section past the end", with([](Document&, Bytes& v) { Poke32(v, 38, 0xFFFFFFFF); }),
         333},
        {"layer info past its section", with([](Document&, Bytes& v) { Poke32(v, 42, 0x10000); }),
         333},
        {"layer section too short for its info",
         with([](Document&, Bytes& v) { Poke32(v, 38, 2); }), 333},
        {"more layer records than fit", with([](Document&, Bytes& v) {
             // 0xFFF0 is -16 as a signed 16-bit number, so the document claims 16 layer records
             // where two are present.
             v[46] = 0xFF;
             v[47] = 0xF0;
         }),
         333},
        {"too many channels in a record", with([](Document&, Bytes& v) { v[48 + 16] = 0x40; }),
         333},
        {"extra data past the section",
         with([](Document&, Bytes& v) { Poke32(v, 48 + 18 + 24 + 12, 0x100000); }), 333},
        {"channel length past the section",
         with([](Document&, Bytes& v) { Poke32(v, 48 + 18 + 2, 0x8000); }), 333},
        {"not a document nor packed", Bytes(40, 'x'), 333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.dialogs.Clear();
        CDIBitmap bmp;
        // Starts from a valid picture to show that a failed load also drops what the object held
        // before.
        ASSERT_TRUE(bmp.Create(2, 2, 1, true));
        EXPECT_FALSE(bmp.LoadPsdFromMemory(c.data, "bad.psd"));
        EXPECT_FALSE(bmp.IsValid());
        EXPECT_EQ(Sites(env.dialogs), std::vector<int>{c.site});
    }
    CDIBitmap bmp;
    EXPECT_TRUE(bmp.LoadPsdFromMemory(Build(good()), "good.psd")); // the base is sound
}

TEST_F(PsdLoad, LayerCountLimits) {
    // A layer info of length 0 holds no layers, whatever follows it in the section.
    Document d;
    d.merged.assign(4 * 3 * 3, 0x40);
    d.layers = {SmallLayer(), SmallLayer()};
    Bytes v = Build(d);
    // Only the inner length becomes 0. The section length at 38 still spans the old records, so
    // the merged image is found behind them, and the two layers that would have made this a
    // layered document no longer count.
    Poke32(v, 42, 0);
    CPSD psd;
    ASSERT_TRUE(psd.LoadFromMemory(v, "zero.psd"));
    EXPECT_FALSE(psd.IsLayered());
    EXPECT_EQ(psd.GetFrameCount(), 1);

    // 200 layers fit in a picture, 201 do not.
    Document many;
    many.channels = 4;
    many.negativeCount = true;
    many.layers.assign(200, SmallLayer());
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.LoadPsdFromMemory(Build(many), "200.psd"));
    EXPECT_EQ(bmp.GetFrameCount(), 200);
    // The last pixel of the last layer, at (2, 2), shows that the final frame was filled and not
    // merely counted.
    EXPECT_EQ(bmp.GetBits(199)[10], 0xFF132333u);
    many.layers.push_back(SmallLayer());
    EXPECT_FALSE(bmp.LoadPsdFromMemory(Build(many), "201.psd"));
    // The boxes are never cleared in this test, so this also proves that the two successful loads
    // reported nothing.
    EXPECT_EQ(Sites(env.dialogs), std::vector<int>{318});
}

TEST_F(PsdLoad, MergedImageFailures) {
    // The sizes sit right at the limits for 4x3 and three planes: raw data need 36 bytes, so 35 is
    // one short, and the row table needs 3 * 3 * 2 = 18 bytes, so 17 is one short.
    struct Case {
        const char* what;
        uint16_t compression;
        Bytes merged;
        std::vector<int> sites;
    } cases[] = {
        {"raw planes short", 0, Bytes(35, 1), {768}},
        {"no image data", 0, {}, {768}},
        {"row table short", 1, Bytes(17, 0), {768}},
        {"run past the row",
         1,
         [] {
             // A complete row table and then a run of 1 + 5 = 6 copies for a row of 4.
             Bytes v(18, 0);
             v.insert(v.end(), {0xFB, 1});
             return v;
         }(),
         {799}},
        // An unknown compression is reported and read as PackBits.
        {"unknown compression", 2, Bytes(18, 0), {184, 799}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.dialogs.Clear();
        Document d;
        d.layerSection = false;
        d.mergedCompression = c.compression;
        d.merged = c.merged;
        Bytes v = Build(d);
        // Build always writes the compression word, so the case without image data has to cut it
        // off again.
        if (c.merged.empty())
            v.resize(v.size() - 2); // not even the compression word
        CDIBitmap bmp;
        EXPECT_FALSE(bmp.LoadPsdFromMemory(v, "m.psd"));
        EXPECT_EQ(Sites(env.dialogs), c.sites);
    }
}

TEST_F(PsdLoad, ReadsLooseFilesAndArchiveEntries) {
    Document d;
    d.channels = 4;
    d.negativeCount = true;
    d.layers = {SmallLayer(), SmallLayer(0x40)};
    const Bytes plain = Build(d);
    // The packed copies show that a document inside the packed form loads like a plain one, both
    // as a loose file and from the archive.
    const Bytes packed = picture_test::PackLiterally(plain);
    folder.Write("cg/loose.psd", plain);
    folder.Write("cg/loosepacked.psd", packed);
    // Archive entries have their head scrambled, loose files do not; the loader has to undo this
    // for entries only.
    folder.Write("cg.dat", script_test::BuildArchive(
                               {{"entry.psd", picture_test::ScrambledEntry(plain)},
                                {"packed.psd", picture_test::ScrambledEntry(packed)},
                                {"short.psd", picture_test::ScrambledEntry(Bytes(20, 1))}},
                               true));
    CArcFile archive;
    ASSERT_TRUE(archive.Open("cg.dat", true));
    // The loader reaches the archive through this global, so the local object must stay alive for
    // all the loads below.
    EngineObjects.ImageArchive = &archive;
    for (const char* name :
         {"cg\\loose.psd", "cg\\loosepacked.psd", "cg\\ENTRY.psd", "cg\\packed.psd"}) {
        // ENTRY.psd is stored as entry.psd, so the lookup in the archive must ignore case.
        CDIBitmap bmp;
        ASSERT_TRUE(bmp.Load(name)) << name;
        EXPECT_EQ(bmp.GetFrameCount(), 2) << name;
        EXPECT_EQ(bmp.GetBits(1)[5], 0x40102030u) << name;
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
    CDIBitmap bmp;
    // An entry shorter than the scrambled head is read like any: these 20 bytes are neither a
    // document nor a packed one.
    EXPECT_FALSE(bmp.Load("cg\\short.psd"));
    EXPECT_FALSE(bmp.Load("cg\\none.psd"));
    // The short entry was found but not recognised, which gives 333; the missing name could not be
    // opened at all, which gives 290.
    EXPECT_EQ(Sites(env.dialogs), (std::vector<int>{333, 290}));
    EXPECT_EQ(env.dialogs.boxes[1].text,
              "SCRIPT (290)\n" + Sj("ファイルが開けない") + " cg\\none.psd");
}

} // namespace
