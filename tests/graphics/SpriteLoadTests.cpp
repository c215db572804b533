// Loading pictures into screen objects: the same name kept, recoloured pictures read again,
// failures that leave the object empty. Fixtures are written by ImageMagick.
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using testing_support::RecordedEnvironment;
using testing_support::RunCommand;
using testing_support::Sj;
using testing_support::TempGameFolder;

// GoogleTest builds a new fixture for each test, so each starts with its own folder, the two
// pictures from SetUp and an empty record of message boxes.
class ScreenObjectLoading : public ::testing::Test {
protected:
    void SetUp() override {
        Write("cg/pic.bmp", "#336699", "4x3");
        Write("cg/other.bmp", "#FF0000", "2x5");
    }
    void Write(const std::string& file, const std::string& colour, const std::string& size) {
        const std::string path = folder.Path() + "/" + file;
        RunCommand("mkdir -p '" + path.substr(0, path.rfind('/')) + "'");
        // TrueColor keeps ImageMagick from writing a palette for a one-colour picture, and the
        // BMP3 prefix fixes the header version. A failed ASSERT leaves only this helper, not the
        // test that called it.
        ASSERT_EQ(RunCommand("convert -size " + size + " xc:'" + colour +
                             "' -type TrueColor BMP3:'" + path + "'"),
                  0);
    }
    // The index runs row by row: in the 4 x 3 picture, 5 is (1, 1) and 11 is (3, 2), the last
    // pixel.
    static uint32_t Pixel(const CDIBSprite& o, int32_t i) { return o.GetPicture()->GetBits(0)[i]; }

    TempGameFolder folder;
    RecordedEnvironment env;
};

TEST_F(ScreenObjectLoading, LoadsAPictureAndItsSize) {
    CDIBSprite o;
    ASSERT_TRUE(o.LoadPicture("cg\\pic.bmp", 0));
    EXPECT_TRUE(o.IsReady());
    EXPECT_EQ(o.GetWidth(), 4);
    EXPECT_EQ(o.GetHeight(), 3);
    EXPECT_EQ(o.GetLastFrame(), 0);
    EXPECT_EQ(o.IsVisible(), 1);
    EXPECT_EQ(o.HasAlpha(), 1); // every loaded picture is blended, a BMP with alpha 255
    EXPECT_EQ(o.GetFileName(), "cg\\pic.bmp");
    EXPECT_EQ(Pixel(o, 0) & 0xFFFFFF, 0x336699u);
    EXPECT_TRUE(env.dialogs.boxes.empty());
    CDIBSprite hidden;
    // The second argument is a hidden flag: 1 loads the picture but leaves it invisible.
    ASSERT_TRUE(hidden.LoadPicture("cg\\pic.bmp", 1));
    EXPECT_EQ(hidden.IsVisible(), 0);
}

TEST_F(ScreenObjectLoading, TheSameNameKeepsThePixelsButStartsAfresh) {
    CDIBSprite o;
    ASSERT_TRUE(o.LoadPicture("cg\\pic.bmp", 0));
    const CDIBitmap* picture = o.GetPicture();
    // Writing through GetBits does not mark the object as modified, so the edited pixel can reveal
    // whether the next load took the pixels from memory or from the file.
    o.GetPicture()->GetBits(0)[0] = 0xFF010203; // the file is not read again
    o.SetPosition(40, 50);
    o.SetVelocity(3, 3);
    o.FadeTo(0, -4);
    o.SetBrightness(10);
    o.SetMosaic(80);
    o.SetMonochrome(1);
    o.SetScale(2.0f, 1.5f);
    o.SetScaleOrigin(1);
    // Names are compared without regard to case, so this counts as the same picture.
    ASSERT_TRUE(o.LoadPicture("CG\\PIC.BMP", 1));
    EXPECT_EQ(o.GetPicture(), picture);
    EXPECT_EQ(Pixel(o, 0), 0xFF010203u);
    EXPECT_EQ(o.GetX(), 0);
    EXPECT_EQ(o.GetVelocityX(), 0);
    EXPECT_EQ(o.GetMoveTargetFixedX(), CDIBSprite::kUnsetMoveTarget);
    EXPECT_EQ(o.GetFadeSpeed(), 0);
    EXPECT_EQ(o.GetOpacity(), 255);
    EXPECT_EQ(o.GetBrightness(), 255);
    EXPECT_EQ(o.GetMosaic(), 0);
    EXPECT_EQ(o.IsMonochrome(), 0);
    EXPECT_EQ(o.IsVisible(), 0);
    EXPECT_EQ(o.GetScaleX(), 2.0f); // scale and its origin stay on this path
    EXPECT_EQ(o.GetScaleOrigin(), 1);

    // Another name goes through Clear: the scale is reset.
    ASSERT_TRUE(o.LoadPicture("cg\\other.bmp", 0));
    EXPECT_EQ(o.GetWidth(), 2);
    EXPECT_EQ(o.GetScaleX(), 1.0f);
    EXPECT_EQ(o.GetScaleOrigin(), 0);
}

TEST_F(ScreenObjectLoading, RecolouredPicturesAreReadAgain) {
    CDIBSprite o;
    ASSERT_TRUE(o.LoadPicture("cg\\pic.bmp", 0));
    // At 100 a channel goes to its end: blue 0x99 becomes 0xFF, where adding 100 would give only
    // 0xFD, and red at -100 becomes 0. The change also sets the modified flag, which makes the
    // next load of the same name read the file.
    ASSERT_TRUE(o.AdjustRgb(-100, 0, 100));
    EXPECT_EQ(Pixel(o, 5) & 0xFFFFFF, 0x0066FFu);
    EXPECT_EQ(o.IsModified(), 1);
    ASSERT_TRUE(o.LoadPicture("cg\\pic.bmp", 0));
    EXPECT_EQ(Pixel(o, 5) & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(o.IsModified(), 0);

    ASSERT_TRUE(o.AdjustHsv(0, 0, -100));
    EXPECT_EQ(Pixel(o, 11) & 0xFFFFFF, 0u); // the last pixel too
    ASSERT_TRUE(o.LoadPicture("cg\\pic.bmp", 0));
    EXPECT_EQ(Pixel(o, 11) & 0xFFFFFF, 0x336699u);
}

TEST_F(ScreenObjectLoading, AFailedLoadLeavesTheObjectEmpty) {
    CDIBSprite o;
    ASSERT_TRUE(o.LoadPicture("cg\\pic.bmp", 0));
    // The old picture is given up even though the new one cannot be read, so a caller must not
    // count on it after a failure.
    EXPECT_FALSE(o.LoadPicture("cg\\missing.bmp", 0));
    EXPECT_FALSE(o.IsReady());
    EXPECT_EQ(o.IsVisible(), 0);
    EXPECT_EQ(o.GetFileName(), "");
    ASSERT_FALSE(env.dialogs.boxes.empty());
    const std::string& text = env.dialogs.boxes.back().text;
    EXPECT_NE(text.find("SCRIPT (438)"), std::string::npos) << text;
    EXPECT_NE(text.find(Sj("ファイルが開けません") + " cg\\missing.bmp"), std::string::npos);

    // The name is not remembered: once the file is there, the same name loads.
    Write("cg/missing.bmp", "#00FF00", "3x3");
    EXPECT_TRUE(o.LoadPicture("cg\\missing.bmp", 0));
    EXPECT_EQ(o.GetWidth(), 3);

    // An empty object with an empty name has nothing to keep.
    CDIBSprite empty;
    EXPECT_FALSE(empty.LoadPicture("", 0));
    EXPECT_FALSE(empty.IsReady());

    // The record is emptied so that the count below covers this load alone. The name is 3 + 300 +
    // 4 = 307 characters long and must end in one message box.
    env.dialogs.Clear();
    const std::string tooLong = "cg\\" + std::string(300, 'a') + ".bmp";
    EXPECT_FALSE(empty.LoadPicture(tooLong.c_str(), 0));
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_NE(env.dialogs.boxes[0].text.find("SCRIPT (438)"), std::string::npos);
}

} // namespace
