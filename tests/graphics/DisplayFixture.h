// The display with the 400 screen objects, on the virtual clock, for the display's tests.
#pragma once

#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Cpu.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"
#include "tests/graphics/SpriteTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace display_test {

class Display : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        ResetSettings();
        SaveData.Reset();
        savedMmx = HasMmx;
        CreateScreenObjects();
        ASSERT_TRUE(display.Create(nullptr));
    }
    void TearDown() override {
        DeleteScreenObjects();
        HasMmx = savedMmx;
        ResetGlobals();
    }

    CDIBSprite& Object(int32_t n) { return *ScreenObjects[static_cast<size_t>(n)]; }
    // An opaque box of one colour at (x, y).
    void Box(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) {
        ASSERT_TRUE(sprite_test::SolidBox(Object(n), w, h, pixel, 0));
        Object(n).SetPosition(x, y);
    }
    uint32_t At(int32_t x, int32_t y) const {
        return display.GetBackBuffer()->GetBits(0)[y * CDIB::kWidth + x];
    }
    // Milliseconds from the start of one frame to the start of the next when composing takes
    // `work` ms.
    uint32_t FrameGap(uint32_t work) {
        display.Present(true, true, false);
        const uint32_t first = display.GetLastFrameTime();
        env.clock.Advance(work);
        display.Present(true, true, false);
        return display.GetLastFrameTime() - first;
    }

    testing_support::RecordedEnvironment env;
    CDIB display;
    uint8_t savedMmx = 0;
};

} // namespace display_test
