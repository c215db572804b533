// The settings dialog's OK while a page waits for its click, on the fake window system: the
// message and name windows keep their pictures (BMP windows, as the sample game's), and the
// black fill shows in the window at once, not at some later redraw.
#include "graphics/CDIBSprite.h"
#include "script/CScript.h"
#include "settings/OptionEffects.h"
#include "tests/shell/ShellFixture.h"

#include <string>
#include <vector>

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using shell_test::Script;

// The game area below y 400: the name and message windows, without the click-wait cursor's
// rectangle (it animates on its own).
std::vector<uint32_t> WindowArea(const platform::FakeWindowSystem& system) {
    const CDIBSprite* cursor = ScreenObjects[option::kWaitCursorObject];
    const bool hasCursor = cursor && cursor->IsReady();
    std::vector<uint32_t> pixels;
    for (int32_t y = 400; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            if (hasCursor && x >= cursor->GetX() && x < cursor->GetX() + cursor->GetWidth() &&
                y >= cursor->GetY() && y < cursor->GetY() + cursor->GetHeight())
                continue;
            pixels.push_back(system.PixelAt(x, y));
        }
    return pixels;
}

class OptionOkInPlay : public shell_test::ShellTest {};

TEST_F(OptionOkInPlay, WindowsKeepTheirPicturesAndTheBlackFillShowsAtOnce) {
    if (testing_support::RunCommand("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    shell_test::GameFiles files;
    files.firstScript = Script({"window 0 0 420 800 180 40 40 30 4 win 0 0",
                                "window 2 24 -20 168 16 0 0 7 1 name 0 0", "msg2 陽菜",
                                "「こんにちは」", "ret", "@end", "wait 1", "goto end"});
    WriteGame(files);
    // The window pictures are 24-bit BMPs only, as the sample game's.
    ASSERT_EQ(testing_support::RunCommand(
                  "cd '" + folder.Path() + "' && mkdir -p cg && " +
                  "convert -size 800x180 xc:'#102a60' -type TrueColor BMP3:cg/win.bmp && " +
                  "convert -size 192x40 xc:'#603018' -type TrueColor BMP3:cg/name.bmp"),
              0);
    // Opaque windows, so that the screen shows their pictures' own colours.
    folder.Write("orvel.ini", "[Window]\r\nAlpha=255\r\n");

    std::vector<uint32_t> before, kept, black, redrawn;
    uint32_t windowColour = 0, nameColour = 0;
    bool waiting = false;
    size_t boxesBefore = 0;
    system.AtTime(3000, [&] {
        const CScript* script = EngineObjects.MainScript;
        waiting = script && script->ChoiceRunning;
        boxesBefore = dialogs.boxes.size() + dialogs.scriptErrors.size();
        before = WindowArea(system);
        Settings.WindowBlack = 0;
        option::FinishOk();
        kept = WindowArea(system);
        windowColour = system.PixelAt(790, 590);
        nameColour = system.PixelAt(30, 405);
        Settings.WindowBlack = 1;
        option::FinishOk();
        black = WindowArea(system);
        EngineObjects.MainScript->Redraw();
        redrawn = WindowArea(system);
    });
    CloseAt(3500);
    StartForm();
    Run();

    ASSERT_TRUE(waiting) << "the page did not wait for its click";
    EXPECT_EQ(dialogs.boxes.size() + dialogs.scriptErrors.size(), boxesBefore + 1)
        << "boxes besides the quit question: " << testing::PrintToString(BoxTexts());
    EXPECT_EQ(windowColour & 0xFFFFFFu, 0x102A60u);
    EXPECT_EQ(nameColour & 0xFFFFFFu, 0x603018u);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(kept == before) << "OK changed the windows' pixels";
    EXPECT_FALSE(black == kept) << "the black fill did not show";
    EXPECT_TRUE(redrawn == black) << "the black fill showed only at the next redraw";
}

} // namespace
