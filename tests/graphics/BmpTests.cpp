// Reading BMP pictures: decoding checked against ImageMagick, the loose-file and archive paths,
// and damaged files.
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
using picture_test::MakeBmp;
using picture_test::Put16LE;
using picture_test::Put32LE;
using picture_test::Sites;
using testing_support::Sj;

class BmpLoad : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    // Runs ImageMagick in the game folder; the output names are relative to it.
    void Magick(const std::string& args) {
        ASSERT_EQ(testing_support::RunCommand("cd '" + folder.Path() +
                                              "' && mkdir -p cg && convert " + args),
                  0)
            << args;
    }
    std::vector<uint8_t> Bytes(const std::string& relative) {
        return picture_test::ReadFile(folder.Path() + "/" + relative);
    }

    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
};

// A 4x2 24-bit picture and a 4x2 8-bit one, both valid, to damage one field at a time.
std::vector<uint8_t> Valid24() {
    std::vector<uint8_t> rows(2 * 12);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i * 9);
    return MakeBmp(4, 2, 24, 0, {}, rows);
}
std::vector<uint8_t> Valid8() {
    return MakeBmp(4, 2, 8, 0, {0x102030, 0x405060, 0x708090}, {0, 1, 2, 1, 2, 1, 0, 0});
}

TEST_F(BmpLoad, DecodesLikeImageMagick) {
    if (!picture_test::HaveMagick())
        GTEST_SKIP() << "ImageMagick not installed";
    struct Case {
        const char* file;
        const char* make; // ImageMagick arguments before the output name
        int bits, compression;
    } cases[] = {
        // Width 3: 9 bytes of pixels and 3 of padding per stored row.
        {"w3.bmp", "-seed 1 -size 3x4 plasma:fractal -depth 8 BMP3:", 24, 0},
        {"g24.bmp", "-size 17x9 gradient:'#ff8000-#0040c0' -depth 8 BMP3:", 24, 0},
        {"p8.bmp",
         "-seed 2 -size 16x12 plasma:fractal -colors 100 -type palette -compress None BMP3:", 8, 0},
        {"r8.bmp",
         "-seed 3 -size 23x11 plasma:fractal -colors 40 -type palette -compress RLE BMP3:", 8, 1},
        // Runs of 255 and literal groups of odd length.
        {"r8runs.bmp",
         "-size 300x5 xc:red -fill blue -draw 'rectangle 10,1 290,3' -fill green -draw 'point 0,0' "
         "-fill yellow -draw 'point 1,0' -fill white -draw 'point 2,0' -type palette -colors 20 "
         "-compress RLE BMP3:",
         8, 1},
        // ImageMagick's default writer: the longer info header, palette right after it.
        {"v5.bmp", "-seed 4 -size 9x7 plasma:fractal -depth 8 BMP:", 24, 0},
        {"v5p.bmp", "-seed 5 -size 20x7 plasma:fractal -colors 60 -type palette BMP:", 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Magick(std::string(c.make) + "cg/" + c.file);
        const auto bytes = Bytes(std::string("cg/") + c.file);
        ASSERT_GT(bytes.size(), 54u);
        ASSERT_EQ(bytes[28], c.bits); // the fixture is the kind it claims to be
        ASSERT_EQ(bytes[30], c.compression);
        const auto im = picture_test::MagickDecode(folder.Path() + "/cg/" + c.file, folder.Path());

        CDIBitmap bmp;
        ASSERT_TRUE(bmp.LoadBmp((std::string("cg\\") + c.file).c_str()));
        EXPECT_EQ(bmp.GetWidth(), im.width);
        EXPECT_EQ(bmp.GetHeight(), im.height);
        EXPECT_EQ(bmp.GetFrameCount(), 1);
        EXPECT_EQ(bmp.HasAlpha(), 1);
        EXPECT_EQ(bmp.GetTrimWidth(0), im.width);
        EXPECT_EQ(bmp.GetTrimHeight(0), im.height);
        EXPECT_EQ(FramePixels(bmp, 0), im.pixels);
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(BmpLoad, ArchiveEntriesHaveTheirHeadDescrambledAndAreUnpacked) {
    // 8x6: more than 32 bytes of header, so the scrambled head covers header fields only.
    std::vector<uint8_t> rows(6 * 24);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i * 7 + 3);
    const auto plain = MakeBmp(8, 6, 24, 0, {}, rows);
    folder.Write("cg/reference.bmp", plain);
    CDIBitmap reference;
    ASSERT_TRUE(reference.LoadBmp("cg\\reference.bmp"));
    const auto expected = FramePixels(reference, 0);

    const auto packed = picture_test::PackLiterally(plain);
    ASSERT_NE(packed[0], 'B');
    folder.Write("cg.dat", script_test::BuildArchive(
                               {
                                   {"scrambled.bmp", picture_test::ScrambledEntry(plain)},
                                   {"packed.bmp", picture_test::ScrambledEntry(packed)},
                                   {"clear.bmp", std::string(plain.begin(), plain.end())},
                                   {"shadow.bmp", picture_test::ScrambledEntry(Valid24())},
                               },
                               true));
    CArcFile archive;
    ASSERT_TRUE(archive.Open("cg.dat", true));
    EngineObjects.ImageArchive = &archive;
    folder.Write("cg/loosepacked.bmp", packed); // a loose file is unpacked but not descrambled
    folder.Write("cg/shadow.bmp", plain);       // and comes before the archive

    for (const char* name : {"cg\\scrambled.bmp", "cg\\PACKED.BMP", "cg\\loosepacked.bmp",
                             "cg\\shadow.bmp", "other\\folder\\scrambled.bmp"}) {
        CDIBitmap bmp;
        EXPECT_TRUE(bmp.LoadBmp(name)) << name;
        EXPECT_EQ(FramePixels(bmp, 0), expected) << name;
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());

    // An entry stored without the scrambled head is not a picture.
    CDIBitmap bmp;
    EXPECT_FALSE(bmp.LoadBmp("cg\\clear.bmp"));
    EXPECT_EQ(Sites(env.dialogs), std::vector<int>{563});
}

TEST_F(BmpLoad, LoadChoosesTheReaderByTheEnding) {
    folder.Write("cg/a.BMP", Valid24());
    folder.Write("cg/a.bm", Valid24());
    folder.Write("cg/a", Valid24());
    CDIBitmap bmp;
    EXPECT_TRUE(bmp.Load("cg\\a.BMP"));
    EXPECT_EQ(bmp.GetWidth(), 4);
    // Any other ending goes to the PSD reader, which refuses a BMP.
    EXPECT_FALSE(bmp.Load("cg\\a.bm"));
    EXPECT_FALSE(bmp.Load("cg\\a"));
    EXPECT_FALSE(bmp.Load("cg\\missing.bmp"));
    EXPECT_FALSE(bmp.Load("cg\\missing.psd"));
    EXPECT_EQ(Sites(env.dialogs), (std::vector<int>{333, 333, 563, 290}));
    EXPECT_FALSE(bmp.IsValid()); // a failed load leaves the picture empty
}

TEST_F(BmpLoad, DamagedFilesFailWithTheirBox) {
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* what;
        Bytes data;
        int site;
    };
    auto with = [](Bytes v, auto change) {
        change(v);
        return v;
    };
    const Bytes valid = Valid24();
    const Case cases[] = {
        {"too short for the headers", Bytes(valid.begin(), valid.begin() + 40), 563},
        {"core header", with(Valid24(), [](Bytes& v) { Put32LE(v, 14, 12); }), 563},
        {"header size past the file", with(Valid24(), [](Bytes& v) { Put32LE(v, 14, 124); }), 563},
        {"width 0", with(Valid24(), [](Bytes& v) { Put32LE(v, 18, 0); }), 563},
        {"height 0", with(Valid24(), [](Bytes& v) { Put32LE(v, 22, 0); }), 563},
        {"top-down rows",
         with(Valid24(), [](Bytes& v) { Put32LE(v, 22, static_cast<uint32_t>(-2)); }), 563},
        {"negative width", with(Valid24(), [](Bytes& v) { Put32LE(v, 18, 0x80000000u); }), 563},
        {"huge width", with(Valid24(), [](Bytes& v) { Put32LE(v, 18, 100000); }), 563},
        {"too many pixels",
         with(Valid24(),
              [](Bytes& v) {
                  Put32LE(v, 18, 16000);
                  Put32LE(v, 22, 16000);
              }),
         563},
        {"rows past the end", with(Valid24(), [](Bytes& v) { Put32LE(v, 22, 3); }), 563},
        {"one byte short", Bytes(valid.begin(), valid.end() - 1), 563},
        {"32 bits", with(Valid24(), [](Bytes& v) { Put16LE(v, 28, 32); }), 618},
        {"16 bits", with(Valid24(), [](Bytes& v) { Put16LE(v, 28, 16); }), 618},
        {"4 bits", with(Valid8(), [](Bytes& v) { Put16LE(v, 28, 4); }), 618},
        {"1 bit", with(Valid8(), [](Bytes& v) { Put16LE(v, 28, 1); }), 618},
        {"24-bit RLE", with(Valid24(), [](Bytes& v) { Put32LE(v, 30, 1); }), 563},
        {"24-bit bit fields", with(Valid24(), [](Bytes& v) { Put32LE(v, 30, 3); }), 563},
        {"8-bit RLE4", with(Valid8(), [](Bytes& v) { Put32LE(v, 30, 2); }), 563},
        {"8-bit JPEG", with(Valid8(), [](Bytes& v) { Put32LE(v, 30, 4); }), 563},
        {"palette over 256", with(Valid8(), [](Bytes& v) { Put32LE(v, 46, 257); }), 563},
        {"palette into the pixels", with(Valid8(), [](Bytes& v) { Put32LE(v, 46, 4); }), 563},
        {"pixel offset in the header", with(Valid8(), [](Bytes& v) { Put32LE(v, 10, 20); }), 563},
        {"pixel offset past the end", with(Valid8(), [](Bytes& v) { Put32LE(v, 10, 5000); }), 563},
        {"8-bit rows past the end", with(Valid8(), [](Bytes& v) { Put32LE(v, 10, 70); }), 563},
        {"not a BMP nor packed", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, 563},
        {"empty", Bytes{}, 563},
        // Packed data that claim more than an LZSS stream of their length can produce.
        {"absurd packed size", Bytes{0x00, 0x00, 0x00, 0x01, 0xFF, 'B', 'M'}, 563},
        {"packed size over the cap",
         with(Bytes(20000, 0), [](Bytes& v) { Put32LE(v, 0, 0x7FFFFFFF); }), 563},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.dialogs.Clear();
        folder.Write("cg/bad.bmp", c.data);
        CDIBitmap bmp;
        ASSERT_TRUE(bmp.Create(2, 2, 1, true)); // a failed load does not keep the old picture
        EXPECT_FALSE(bmp.LoadBmp("cg\\bad.bmp"));
        EXPECT_FALSE(bmp.IsValid());
        EXPECT_EQ(Sites(env.dialogs), std::vector<int>{c.site});
        if (!env.dialogs.boxes.empty()) {
            EXPECT_EQ(env.dialogs.boxes[0].caption, "System Error");
            EXPECT_NE(env.dialogs.boxes[0].text.find(" cg\\bad.bmp"), std::string::npos);
        }
    }
    // The messages themselves.
    const std::vector<uint8_t> fourBit = with(Valid8(), [](Bytes& v) { Put16LE(v, 28, 4); });
    folder.Write("cg/four.bmp", fourBit);
    env.dialogs.Clear();
    CDIBitmap bmp;
    EXPECT_FALSE(bmp.LoadBmp("cg\\four.bmp"));
    EXPECT_FALSE(bmp.LoadBmp("cg\\none.bmp"));
    ASSERT_EQ(env.dialogs.boxes.size(), 2u);
    EXPECT_EQ(env.dialogs.boxes[0].text,
              "SCRIPT (618)\n" + Sj("サポートされない色数") + " cg\\four.bmp");
    EXPECT_EQ(env.dialogs.boxes[1].text, "SCRIPT (563)\n" +
                                             Sj("メモリが足りない、またはファイルが開けない") +
                                             " cg\\none.bmp");
}

TEST_F(BmpLoad, ShortArchiveEntriesAreDescrambledAsFarAsTheyGo) {
    // A black 1x1 BMP (58 bytes: header, no palette, image size 0, one padded pixel), packed in
    // 29 bytes. References to ring position 2000 (0xD0, 0x7n) copy zeros of the cleared window;
    // the one to position 0 (0x00, 0x01) copies the 4 bytes written there, "01 00 00 00" at
    // offset 18, again at offset 22.
    std::vector<uint8_t> plain = MakeBmp(1, 1, 24, 0, {}, {0, 0, 0, 0});
    Put32LE(plain, 34, 0);
    ASSERT_EQ(plain.size(), 58u);
    const std::vector<uint8_t> packed = {
        58,   0,    0,    0,                            // unpacked size
        0x57, 'B',  'M',  0x3A, 0xD0, 0x74, 0x36, 0xD0, // 0-2, 3-9 zero, 10, 11-13 zero,
        0x70, 0x28, 0xD0, 0x70,                         // 14, 15-17 zero
        0x39, 0x01, 0xD0, 0x70, 0x00, 0x01, 0x01, 0x00, // 18, 19-21 zero, 22-25 copied, 26,
        0x18, 0xD0, 0x7F, 0xD0, 0x78,                   // 27, 28, 29-46 and 47-57 zero
    };
    ASSERT_LT(packed.size(), 32u);
    std::vector<uint8_t> unpacked(plain.size());
    ASSERT_EQ(DecodeLzss(unpacked.data(), unpacked.size(), packed.data() + 4, packed.size() - 4),
              plain.size());
    ASSERT_EQ(unpacked, plain);
    const std::vector<uint8_t> cut(plain.begin(), plain.begin() + 31);
    folder.Write("cg.dat", script_test::BuildArchive(
                               {
                                   {"packed.bmp", picture_test::ScrambledEntry(packed)},
                                   {"cut.bmp", picture_test::ScrambledEntry(cut)},
                                   {"empty.bmp", ""},
                               },
                               true));
    folder.Write("cg/loose.bmp", packed); // the same stream, neither scrambled nor archived
    CArcFile archive;
    ASSERT_TRUE(archive.Open("cg.dat", true));
    EngineObjects.ImageArchive = &archive;
    for (const char* name : {"cg\\loose.bmp", "cg\\packed.bmp"}) {
        CDIBitmap bmp;
        ASSERT_TRUE(bmp.LoadBmp(name)) << name;
        EXPECT_EQ(bmp.GetWidth(), 1) << name;
        EXPECT_EQ(bmp.GetHeight(), 1) << name;
        EXPECT_EQ(FramePixels(bmp, 0), std::vector<uint32_t>{0xFF000000u}) << name;
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
    // A plain picture cut inside its header, and an empty entry, are no pictures.
    CDIBitmap bmp;
    EXPECT_FALSE(bmp.LoadBmp("cg\\cut.bmp"));
    EXPECT_FALSE(bmp.LoadBmp("cg\\empty.bmp"));
    EXPECT_EQ(Sites(env.dialogs), (std::vector<int>{563, 563}));
}

// RLE8 streams over a 4x3 picture with palette 0 red, 1 green, 2 blue; '.' is opaque black.
TEST_F(BmpLoad, Rle8RunsStayInsideTheirRowAndTheStream) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        const char* picture; // rows top-down
    } cases[] = {
        {"runs and ends of line", {2, 0, 2, 1, 0, 0, 4, 2, 0, 0, 1, 1, 0, 1}, "g...bbbbrrgg"},
        {"a run past the row is cut there", {9, 1, 0, 0, 1, 2, 0, 1}, "....b...gggg"},
        {"absolute run with its padding byte", {0, 3, 0, 1, 2, 0xEE, 1, 1, 0, 1}, "........rgbg"},
        {"absolute run past the row",
         {0, 5, 2, 2, 2, 2, 1, 0xEE, 0, 0, 2, 0, 0, 1},
         "....rr..bbbb"},
        {"offsets are skipped without moving", {1, 0, 0, 2, 5, 5, 1, 1, 0, 1}, "........rg.."},
        {"end of picture leaves the rest black", {4, 2, 0, 1, 4, 0}, "........bbbb"},
        {"stream ends in an absolute run", {0, 0, 0, 6, 1, 2}, "....gb......"},
        {"stream ends in a pair", {3, 1, 0}, "........ggg."},
        {"more lines than rows",
         {1, 0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 4, 0, 0, 0, 4, 0},
         "b...g...r..."},
        {"indices past the palette are black", {2, 7, 1, 2}, "..........b."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("cg/rle.bmp", MakeBmp(4, 3, 8, 1, {0xFF0000, 0x00FF00, 0x0000FF}, c.stream));
        CDIBitmap bmp;
        ASSERT_TRUE(bmp.LoadBmp("cg\\rle.bmp"));
        std::string got;
        for (uint32_t px : FramePixels(bmp, 0)) {
            switch (px) {
            case 0xFFFF0000u:
                got += 'r';
                break;
            case 0xFF00FF00u:
                got += 'g';
                break;
            case 0xFF0000FFu:
                got += 'b';
                break;
            case 0xFF000000u:
                got += '.';
                break;
            default:
                got += '?';
            }
        }
        EXPECT_EQ(got, c.picture);
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(BmpLoad, DecodesFromMemoryAndKeepsUnusedPaletteEntriesBlack) {
    // Palette of 2 while indices go to 2: the third colour is opaque black, not bytes read
    // from beyond the palette.
    auto v = MakeBmp(3, 1, 8, 0, {0x112233, 0x445566}, {0, 1, 2, 0});
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.LoadBmpFromMemory(v, "mem"));
    EXPECT_EQ(FramePixels(bmp, 0), (std::vector<uint32_t>{0xFF112233u, 0xFF445566u, 0xFF000000u}));
    // A palette count of 0 means as many entries as fit before the pixels, up to 256.
    Put32LE(v, 46, 0);
    ASSERT_TRUE(bmp.LoadBmpFromMemory(v, "mem"));
    EXPECT_EQ(FramePixels(bmp, 0), (std::vector<uint32_t>{0xFF112233u, 0xFF445566u, 0xFF000000u}));
}

} // namespace
