// Fixture for the stage tests: a game folder with generated pictures, the 400 screen objects,
// recorded reports on the virtual clock, and hooks that let a test look at the stage at every
// tick and at every drawn frame. Without a display a frame is a sleep of one frame interval,
// so the clock sees each redraw.
#pragma once

#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "messages/FrameSeams.h"
#include "platform/FakeWindowSystem.h"
#include "script/CList.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "stage/Stage.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stage_test {

// Counts the ticks and runs the test's look at the stage before each one.
class TickRecorder : public platform::FakeWindowSystem {
public:
    void Pump() override {
        ++ticks;
        if (onTick)
            onTick(ticks);
        FakeWindowSystem::Pump();
    }
    int ticks = 0;
    std::function<void(int tick)> onTick;
};

// Virtual time that also runs the test's look at the stage at every drawn frame.
class FrameClock : public platform::VirtualClock {
public:
    void SleepMs(uint32_t ms) override {
        VirtualClock::SleepMs(ms);
        if (ms == FrameIntervalWithoutDisplay()) {
            ++frames;
            if (onFrame)
                onFrame(frames);
        }
    }
    int frames = 0;
    std::function<void(int frame)> onFrame;
};

inline bool HaveMagick() {
    static const bool have = testing_support::RunCommand("convert -version >/dev/null 2>&1") == 0;
    return have;
}

class StageTest : public ::testing::Test {
protected:
    StageTest() {
        ResetGlobals();
        ResetSettings();
        InitScriptTables();
        SaveData.Reset();
        TintPresets = {};
        CreateScreenObjects();
        ClearScreenObjects();
        platform::SetWindowSystem(&windows);
        platform::SetClock(&clock);
        std::filesystem::create_directories(folder.Path() + "/cg");
        script.State = state.get();
    }
    ~StageTest() override {
        platform::SetClock(&env.clock);
        platform::SetWindowSystem(nullptr);
        DeleteScreenObjects();
        ExitScriptTables();
        SaveData.Reset();
        TintPresets = {};
        ResetSettings();
        ResetGlobals();
    }

    // An opaque one-colour BMP "cg\<name>.bmp" of the given size.
    void Bmp(const std::string& name, int32_t width, int32_t height, uint32_t colour) {
        CDIBitmap picture;
        ASSERT_TRUE(picture.Create(width, height, 1, false));
        ASSERT_TRUE(picture.Fill(colour, 0));
        ASSERT_TRUE(picture.SaveBmp(("cg\\" + name + ".bmp").c_str(), 0, 0));
    }
    // A PSD "cg\<name>.psd" of one layer: a rectangle of one colour at (x, y) on a transparent
    // canvas, written by ImageMagick. The canvas has a colour, or the file would be greyscale.
    void Psd(const std::string& name, int32_t width, int32_t height, int32_t x, int32_t y,
             int32_t w, int32_t h, const std::string& colour) {
        const std::string command =
            "cd '" + folder.Path() + "' && mkdir -p cg && convert -size " + std::to_string(width) +
            "x" + std::to_string(height) + " xc:'rgba(1,2,3,0)' \\( -size " + std::to_string(w) +
            "x" + std::to_string(h) + " xc:'" + colour + "' -set page +" + std::to_string(x) + "+" +
            std::to_string(y) + " \\) -depth 8 -type TrueColorAlpha cg/" + name + ".psd";
        ASSERT_EQ(testing_support::RunCommand(command), 0) << command;
    }

    // Runs the script's statements one by one until its end; false when one stopped the run.
    bool Run(const std::string& body) {
        script_test::SetText(script, body, state.get());
        EndOfScriptLatch = 1;
        for (int i = 0; i < 500; ++i) {
            const int32_t before = script.Position;
            if (!script.Step())
                return false;
            if (EndOfScriptLatch == 0 || script.Position == before)
                return true;
        }
        ADD_FAILURE() << "the script did not end";
        return false;
    }

    // The report lines of the script-error view (message and detail), in order.
    std::vector<std::string> Reports() const {
        std::vector<std::string> out;
        for (const auto& e : env.dialogs.scriptErrors)
            if (e.memoLines.size() > 1 &&
                e.memoLines[1] != testing_support::Sj("最後まで実行しました "))
                out.push_back(e.memoLines[1]);
        return out;
    }

    CDIBSprite& Object(int32_t n) { return *ScreenObjects[static_cast<size_t>(n)]; }

    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
    TickRecorder windows;
    FrameClock clock;
    std::unique_ptr<tagSAVE_DATA> state = std::make_unique<tagSAVE_DATA>();
    CScript script;
};

} // namespace stage_test
