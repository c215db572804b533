// The stage of the click-wait and icon-bar tests: a game folder with the bar's and the
// cursor's pictures (layered PSD files made by ImageMagick for each test), the screen
// objects, a shown main window on the fake window system, the virtual clock, and a running
// story with its message window at (0, 400).
//
// Every icon picture is a 300 x 40 canvas holding its icon, a 16 x 20 square, at
// x = 20 (k - 1), y = 10 for slot k, in two frames (normal and hovered); the bar's back plate
// fills the whole canvas. The bar lies at (6, 377), so slot k's centre is IconCentre(k).
#pragma once

#include "graphics/CDIBSprite.h"
#include "messages/ClickWait.h"
#include "messages/FrameSeams.h"
#include "platform/FakeWindowSystem.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace click_test {

inline constexpr int32_t kWindowX = 0, kWindowY = 400;
inline constexpr int32_t kBarX = kWindowX + 6, kBarY = kWindowY - 23;

inline platform::Point IconCentre(int32_t slot) {
    return {kBarX + 20 * (slot - 1) + 8, kBarY + 20};
}

// The pictures: file name in cg/ and the ImageMagick arguments before it.
inline std::string PictureCommand() {
    auto icon = [](int32_t slot) {
        const std::string page = "-set page +" + std::to_string(20 * (slot - 1)) + "+10";
        return "-size 300x40 xc:'rgb(10,20,30)' \\( -size 16x20 xc:'rgba(200,0,0,1)' " + page +
               " \\) \\( -size 16x20 xc:'rgba(0,200,0,1)' " + page + " \\)";
    };
    std::vector<std::pair<std::string, std::string>> files = {
        {"_iBack.psd", "-size 300x40 xc:'rgb(10,20,30)' \\( -size 300x40 xc:'rgba(90,90,90,1)' "
                       "-set page +0+0 \\)"},
        {"_iLog.psd", icon(1)},
        {"_iPrevSel.psd", icon(4)},
        {"_iNextSel.psd", icon(5)},
        {"_iSkip.psd", icon(6)},
        {"_iAuto.psd", icon(7)},
        {"_iOption.psd", icon(8)},
        {"_iExit.psd", icon(9)},
        {"_RetAuto.psd", icon(1)},
        {"_RetSkip.psd", icon(2)},
        {"_Ret.psd", "-size 8x8 xc:'rgb(10,20,30)' \\( -size 8x8 xc:'rgba(255,255,255,1)' -set "
                     "page +0+0 \\) \\( -size 8x8 xc:'rgba(0,0,255,1)' -set page +0+0 \\)"},
    };
    std::string help = "-size 300x40 xc:'rgb(10,20,30)'";
    for (int i = 0; i < 9; ++i)
        help +=
            " \\( -size 10x10 xc:'rgba(" + std::to_string(i * 20) + ",0,0,1)' -set page +0+0 \\)";
    files.emplace_back("_iMessage.psd", help);
    std::string command = "mkdir -p cg";
    for (const auto& [name, args] : files)
        command += " && convert " + args + " -depth 8 -type TrueColorAlpha cg/" + name;
    return command;
}

inline bool HaveMagick() {
    static const bool have = testing_support::RunCommand("convert -version >/dev/null 2>&1") == 0;
    return have;
}

class ClickWaitTest : public ::testing::Test {
protected:
    ClickWaitTest() {
        ResetGlobals();
        ResetSettings();
        ResetClickWaitState();
        ReadList.Clear();
        CreateScreenObjects();
        platform::SetWindowSystem(&windows);
        window = windows.CreateMainWindow();
        window->Show();
        script.State = state.get();
        script.StoryMode = 1;
        CopyName(script.ScriptPath, "scr\\s01.scr");
        ReadList.BeginScript(script.ScriptPath);
        state->CurrentWindow.X = kWindowX;
        state->CurrentWindow.Y = kWindowY;
        InGame = 1;
        MoveMouse({790, 10}); // over nothing
        sound = std::make_unique<sound_fixtures::FakeSound>();
    }
    ~ClickWaitTest() override {
        sound.reset();
        window.reset();
        platform::SetWindowSystem(nullptr);
        DeleteScreenObjects();
        ReadList.Clear();
        ResetClickWaitState();
        ResetSettings();
        ResetGlobals();
    }

    void SetUp() override {
        if (!HaveMagick())
            GTEST_SKIP() << "ImageMagick is needed to make the bar's pictures";
        ASSERT_EQ(testing_support::RunCommand("cd '" + folder.Path() + "' && " + PictureCommand()),
                  0);
    }

    void MoveMouse(platform::Point p) {
        MainForm->MouseX = p.x;
        MainForm->MouseY = p.y;
        script.MouseX = p.x;
        script.MouseY = p.y;
    }

    CDIBSprite& Object(int32_t n) { return *ScreenObjects[static_cast<size_t>(n)]; }

    // A line voice on channel 5 that plays until StopVoice: the fake device renders nothing
    // by itself, so the voice lasts as long as the test says.
    void StartVoice() {
        const std::vector<int16_t> samples(44100, 500);
        folder.Write("wav/voice.wav", sound_fixtures::PcmWave(samples, 2, 44100, true));
        CDSB* channel = SoundChannels[kFirstVoiceChannel];
        ASSERT_TRUE(channel->LoadStatic("wav\\voice.wav"));
        channel->SetLevel(255, 1);
        channel->Play(0);
    }
    static void StopVoice() { SoundChannels[kFirstVoiceChannel]->Release(); }

    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
    platform::FakeWindowSystem windows;
    std::unique_ptr<platform::GameWindow> window;
    std::unique_ptr<tagSAVE_DATA> state = std::make_unique<tagSAVE_DATA>();
    CScript script;
    // Made after the globals are reset, which would forget its device.
    std::unique_ptr<sound_fixtures::FakeSound> sound;
};

} // namespace click_test
