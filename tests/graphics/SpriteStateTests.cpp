// Screen objects without drawing: readiness, motion, fades, brightness, scale and frame
// animation step by step, the set-ups and what Clear keeps.
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "tests/graphics/SpriteTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using sprite_test::SolidBox;

// Runs frames of an object against a private 800 x 600 target.
struct Stepper {
    CDIBitmap target;
    // A real target of screen size lets objects be drawn without a display back buffer.
    Stepper() { target.Create(800, 600, 1, false); }
    void Step(CDIBSprite& object, int times = 1) {
        for (int i = 0; i < times; ++i) {
            // One call is one frame: motion, fades, scale and animation each advance by one step.
            object.UpdateAndDraw(0, 0, &target);
        }
    }
};

// The getters report fixed values for an object without a picture, whatever it stores: the
// position is (800, 600), just past the bottom-right corner of the screen, and the frame numbers
// are -1.
void ExpectIdle(const CDIBSprite& o) {
    EXPECT_FALSE(o.IsReady());
    EXPECT_EQ(o.GetX(), 800);
    EXPECT_EQ(o.GetY(), 600);
    EXPECT_EQ(o.GetWidth(), 0);
    EXPECT_EQ(o.GetHeight(), 0);
    EXPECT_EQ(o.GetVelocityX(), 0);
    EXPECT_EQ(o.GetVelocityY(), 0);
    EXPECT_EQ(o.GetFadeSpeed(), 0);
    EXPECT_EQ(o.GetBrightnessSpeed(), 0);
    EXPECT_EQ(o.GetScaleX(), 1.0f);
    EXPECT_EQ(o.GetScaleY(), 1.0f);
    EXPECT_EQ(o.GetScaleSpeedX(), 0.0f);
    EXPECT_EQ(o.GetFrame(), -1);
    EXPECT_EQ(o.GetShownFrame(), -1);
    EXPECT_EQ(o.GetLastFrame(), -1);
    EXPECT_FALSE(o.IsLastFrame());
    EXPECT_FALSE(o.IsHoldAtEnd());
    EXPECT_EQ(o.IsVisible(), 0);
    EXPECT_EQ(o.HasAlpha(), 0);
    EXPECT_FALSE(o.HitTest(0, 0));
}

// Every setter that needs a picture refuses on an object without one and leaves it idle.
void ExpectSettersRefused(CDIBSprite& o) {
    EXPECT_FALSE(o.SetVelocity(65536, 65536));
    EXPECT_FALSE(o.SetMoveTarget(5, 5));
    EXPECT_FALSE(o.SetVisible(1));
    EXPECT_FALSE(o.SetOpacity(10));
    EXPECT_FALSE(o.FadeTo(0, -5));
    EXPECT_FALSE(o.SetBrightness(10));
    EXPECT_FALSE(o.SetBrightnessSpeed(5));
    EXPECT_FALSE(o.SetMosaic(40));
    EXPECT_FALSE(o.SetMonochrome(1));
    EXPECT_FALSE(o.AdjustRgb(10, 10, 10));
    EXPECT_FALSE(o.AdjustHsv(10, 10, 10));
    EXPECT_FALSE(o.SetScale(2.0f, 2.0f));
    EXPECT_FALSE(o.SetScaleSpeed(0.1f, 0.1f));
    EXPECT_FALSE(o.SetScaleTarget(3.0f, 3.0f));
    EXPECT_FALSE(o.SetFrame(2));
    EXPECT_FALSE(o.SetHoldAtEnd(1));
    EXPECT_FALSE(o.SetAnimationStopped(1));
    EXPECT_FALSE(o.SetFrameDelay(4));
    EXPECT_FALSE(o.SetHasAlpha(1));
    EXPECT_FALSE(o.SetRotationTarget(3.0f));
    EXPECT_FALSE(o.CopyRectFrom(nullptr, 0, 0, 0, 0, 1, 1));
    // A refusal must also leave nothing behind, hence the full check after the calls. Opacity and
    // the modified flag are not part of the idle check and are looked at separately.
    ExpectIdle(o);
    EXPECT_EQ(o.GetOpacity(), 255);
    EXPECT_EQ(o.IsModified(), 0);
}

TEST(ScreenObjectState, EmptyAndTextObjectsAreNotReady) {
    CDIBSprite empty;
    ExpectIdle(empty);
    ExpectSettersRefused(empty);

    CDIBSprite text;
    // A text object holds no picture, so it refuses the same setters as an empty one. Its idle
    // getters are not all tested, only what the setters leave.
    ASSERT_TRUE(text.SetMessageText("abc", nullptr, 0xFFFFFF, 24, 32, 20, 3, 1));
    ExpectSettersRefused(text);
    ASSERT_NE(text.GetText(), nullptr);
    EXPECT_EQ(*text.GetText(), "abc");
    EXPECT_EQ(text.GetHangingIndent(), -1);
    EXPECT_EQ(text.GetCharLimit(), 10000);
    EXPECT_EQ(text.GetMessageMode(), 1);

    // What needs no picture still works on both.
    for (CDIBSprite* o : {&empty, &text}) {
        // The position is stored although the object is not ready, and it also moves the end of
        // the text to x 12.
        EXPECT_TRUE(o->SetPosition(12, 34));
        EXPECT_EQ(o->GetTextEndX(), 12);
        EXPECT_EQ(o->GetX(), 800); // but the position reads idle
        EXPECT_TRUE(o->SetScaleOrigin(1));
        // The call reports success, yet 2 does not become the wrap mode, which still reads 0.
        EXPECT_TRUE(o->SetWrapMode(2));
        EXPECT_EQ(o->GetWrapMode(), 0);
        EXPECT_TRUE(o->SetRotationCenter(3));
        EXPECT_TRUE(o->UpdateAndDraw(0, 0, nullptr));
        EXPECT_EQ(o->GetPictureDC(), nullptr);
    }
}

TEST(ScreenObjectState, MotionSnapsWhenItPassesTheTarget) {
    struct Case {
        const char* name;
        int32_t start;                  // pixels
        int32_t velocity;               // 16.16
        int32_t target;                 // pixels
        std::vector<int32_t> positions; // 16.16 after each step
        std::vector<int32_t> velocities;
    };
    // A step adds the velocity first and then compares. Going right by 2 to 5, the position runs
    // 2, 4, 6; 6 is past 5, so it is put back to 5 and the velocity becomes 0. Landing exactly on
    // 4 is not past it: the velocity lives on until the next step reaches 6 and is put back. Code
    // that waits for velocity 0 therefore sees it one frame after the arrival.
    const std::vector<Case> cases = {
        {"right by 2 to 5",
         0,
         2 << 16,
         5,
         {2 << 16, 4 << 16, 5 << 16, 5 << 16},
         {2 << 16, 2 << 16, 0, 0}},
        {"lands on the target, moves once more",
         0,
         2 << 16,
         4,
         {2 << 16, 4 << 16, 4 << 16},
         {2 << 16, 2 << 16, 0}},
        {"left by 3 to -4", 0, -3 << 16, -4, {-3 << 16, -4 << 16}, {-3 << 16, 0}},
        {"half pixels",
         0,
         -(1 << 15),
         -1,
         {-(1 << 15), -(1 << 16), -(1 << 16)},
         {-(1 << 15), -(1 << 15), 0}},
    };
    Stepper stepper;
    for (const Case& c : cases) {
        CDIBSprite o;
        ASSERT_TRUE(SolidBox(o, 4, 4, 0xFF000000, 0));
        o.SetPosition(c.start, 0);
        o.SetMoveTarget(c.target, 0);
        o.SetVelocity(c.velocity, 0);
        for (size_t i = 0; i < c.positions.size(); ++i) {
            // Position and velocity are checked after each step, since the end position alone
            // would not show in which frame the object stopped.
            stepper.Step(o);
            EXPECT_EQ(o.GetFixedX(), c.positions[i]) << c.name << " step " << i + 1;
            EXPECT_EQ(o.GetVelocityX(), c.velocities[i]) << c.name << " step " << i + 1;
        }
    }
}

TEST(ScreenObjectState, UnsetTargetIsTheRawNumber10000) {
    Stepper stepper;
    for (const int32_t velocity : {1 << 16, -(3 << 16)}) {
        CDIBSprite o;
        ASSERT_TRUE(SolidBox(o, 4, 4, 0xFF000000, 0));
        EXPECT_EQ(o.GetMoveTargetFixedX(), CDIBSprite::kUnsetMoveTarget);
        // No move target is set before this, and that is what the test is about: velocity without
        // a target ends in the first step. Callers that want lasting motion have to give a target.
        o.SetVelocity(velocity, velocity);
        stepper.Step(o);
        // Either way the position passes raw 10000 at once and stops there: pixel 0.
        EXPECT_EQ(o.GetFixedX(), 10000) << velocity;
        EXPECT_EQ(o.GetFixedY(), 10000) << velocity;
        EXPECT_EQ(o.GetX(), 0);
        EXPECT_EQ(o.GetVelocityX(), 0);
        EXPECT_EQ(o.GetVelocityY(), 0);
    }
}

TEST(ScreenObjectState, WholePixelsRoundTowardMinusInfinity) {
    Stepper stepper;
    CDIBSprite o;
    ASSERT_TRUE(SolidBox(o, 4, 4, 0xFF000000, 0));
    o.SetPosition(0, 0);
    o.SetMoveTarget(-10, -10);
    // Velocities of -0.5 and -1.5 pixels. Cutting toward zero would give pixels 0 and -1, and an
    // object crossing the left or top edge would rest on pixel 0 twice as long as on the others.
    o.SetVelocity(-(1 << 15), -(3 << 15));
    stepper.Step(o);
    EXPECT_EQ(o.GetX(), -1); // -0.5
    EXPECT_EQ(o.GetY(), -2); // -1.5
    // Positions beyond what 16.16 holds are kept at its edge instead of wrapping around.
    o.SetPosition(100000, -100000);
    EXPECT_EQ(o.GetX(), 32767);
    EXPECT_EQ(o.GetY(), -32768);
}

TEST(ScreenObjectState, FadesAndBrightnessStepToTheirEnds) {
    struct Case {
        const char* name;
        int32_t start, target, speed;
        bool brightness;
        std::vector<int32_t> values;
        std::vector<int32_t> speeds;
    };
    // Fades follow the rule of motion and end only when the value goes past its target: 255, 155,
    // 55, then -45, which is put back to 0. The target of a fade is not limited to 255, so 250
    // runs on to 270 and 290 and ends at 300. Brightness has no target of its own; it ends at 0 or
    // 255, and the target column is unused in those rows.
    const std::vector<Case> cases = {
        {"fade out", 255, 0, -100, false, {155, 55, 0}, {-100, -100, 0}},
        {"fade in past 255", 0, 255, 100, false, {100, 200, 255}, {100, 100, 0}},
        {"fade lands on its target, goes once more",
         0,
         200,
         100,
         false,
         {100, 200, 200},
         {100, 100, 0}},
        {"fade to a target beyond 255", 250, 300, 20, false, {270, 290, 300}, {20, 20, 0}},
        {"darken", 255, 0, -100, true, {155, 55, 0}, {-100, -100, 0}},
        {"brighten", 0, 0, 100, true, {100, 200, 255}, {100, 100, 0}},
        {"brighten stays at 255 one frame", 155, 0, 100, true, {255, 255}, {100, 0}},
    };
    Stepper stepper;
    for (const Case& c : cases) {
        CDIBSprite o;
        ASSERT_TRUE(SolidBox(o, 4, 4, 0xFF000000, 1));
        if (c.brightness) {
            o.SetBrightness(c.start);
            o.SetBrightnessSpeed(c.speed);
        } else {
            // The start value has to be set before the fade, because SetOpacity ends a running
            // fade and makes its own value the target.
            o.SetOpacity(c.start);
            o.FadeTo(c.target, c.speed);
        }
        for (size_t i = 0; i < c.values.size(); ++i) {
            stepper.Step(o);
            const int32_t value = c.brightness ? o.GetBrightness() : o.GetOpacity();
            const int32_t speed = c.brightness ? o.GetBrightnessSpeed() : o.GetFadeSpeed();
            EXPECT_EQ(value, c.values[i]) << c.name << " step " << i + 1;
            EXPECT_EQ(speed, c.speeds[i]) << c.name << " step " << i + 1;
        }
    }
}

TEST(ScreenObjectState, SettersClampAndEndFades) {
    CDIBSprite o;
    ASSERT_TRUE(SolidBox(o, 4, 4, 0xFF000000, 1));
    o.FadeTo(0, -3);
    // 300 is clamped to 255, and the clamped value becomes the fade target too, so the fade to 0
    // cannot resume in the next frame.
    o.SetOpacity(300);
    EXPECT_EQ(o.GetOpacity(), 255);
    EXPECT_EQ(o.GetFadeTarget(), 255);
    EXPECT_EQ(o.GetFadeSpeed(), 0);
    o.SetOpacity(-5);
    EXPECT_EQ(o.GetOpacity(), 0);
    o.SetBrightness(-1);
    EXPECT_EQ(o.GetBrightness(), 0);
    o.SetBrightness(999);
    EXPECT_EQ(o.GetBrightness(), 255);
    o.SetMosaic(300);
    EXPECT_EQ(o.GetMosaic(), 255);
    o.SetMosaic(-2);
    EXPECT_EQ(o.GetMosaic(), 0);
}

TEST(ScreenObjectState, ScaleStepsToItsTarget) {
    Stepper stepper;
    CDIBSprite o;
    ASSERT_TRUE(SolidBox(o, 4, 4, 0xFF000000, 0));
    o.SetScaleTarget(2.0f, 0.5f);
    o.SetScaleSpeed(0.25f, -0.2f);
    // Each axis stops by itself. The height goes 1.0, 0.8, 0.6, then 0.4, which is past 0.5 and
    // put back, while the width still grows for another step.
    const std::vector<std::pair<float, float>> want = {
        {1.25f, 0.8f}, {1.5f, 0.6f}, {1.75f, 0.5f}, {2.0f, 0.5f}};
    for (size_t i = 0; i < want.size(); ++i) {
        stepper.Step(o);
        EXPECT_FLOAT_EQ(o.GetScaleX(), want[i].first) << i;
        EXPECT_FLOAT_EQ(o.GetScaleY(), want[i].second) << i;
    }
    // The width reached 2.0 exactly in the fourth step and its speed is already 0. Unlike motion
    // and fades, a scale that lands on its target ends there without one more step.
    EXPECT_EQ(o.GetScaleSpeedX(), 0.0f);
    EXPECT_EQ(o.GetScaleSpeedY(), 0.0f);
    o.SetScaleSpeed(0.5f, 0.0f);
    o.SetScale(3.0f, 3.0f); // sets the target too and ends the change
    EXPECT_EQ(o.GetScaleSpeedX(), 0.0f);
    stepper.Step(o);
    EXPECT_EQ(o.GetScaleX(), 3.0f);
}

TEST(ScreenObjectState, HiddenObjectsKeepTheirEffectsFrozen) {
    Stepper stepper;
    CDIBSprite o;
    ASSERT_TRUE(sprite_test::PaintedBox(o, 4, 4, 3, 0,
                                        [](int32_t, int32_t, int32_t) { return 0xFF000000u; }));
    o.SetPosition(0, 0);
    o.SetMoveTarget(100, 0);
    o.SetVelocity(1 << 16, 0);
    o.FadeTo(0, -10);
    o.SetVisible(0);
    // Five frames pass while the object is hidden, and none of them counts: position, opacity and
    // frame number stay as they were. The shown frame reads -1 for as long as the object is
    // invisible.
    stepper.Step(o, 5);
    EXPECT_EQ(o.GetX(), 0);
    EXPECT_EQ(o.GetOpacity(), 255);
    EXPECT_EQ(o.GetFrame(), 0);
    EXPECT_EQ(o.GetShownFrame(), -1);
    o.SetVisible(1);
    // The effects go on from where they stood, not from where they would be by now: two steps give
    // x 2, opacity 255 - 20 = 235 and frame 2.
    stepper.Step(o, 2);
    EXPECT_EQ(o.GetX(), 2);
    EXPECT_EQ(o.GetOpacity(), 235);
    EXPECT_EQ(o.GetShownFrame(), 2);
}

TEST(ScreenObjectState, FrameAnimation) {
    struct Case {
        const char* name;
        int32_t frames, delay;
        bool hold, stopped;
        std::vector<int32_t> shown; // frame after each step
    };
    // The numbers are read after each step, so the start frame 0 does not appear first. With a
    // delay of 2, step one only counts and step two moves to frame 1. After the last frame the
    // animation returns to 0 unless it is held there.
    const std::vector<Case> cases = {
        {"every frame", 3, 1, false, false, {1, 2, 0, 1}},
        {"every second frame", 3, 2, false, false, {0, 1, 1, 2, 2, 0}},
        {"held on the last", 3, 1, true, false, {1, 2, 2, 2}},
        {"stopped", 3, 1, false, true, {0, 0, 0}},
        {"one frame stays", 1, 1, false, false, {0, 0, 0}},
        {"delay 0 advances every frame", 2, 0, false, false, {1, 0, 1}},
    };
    Stepper stepper;
    for (const Case& c : cases) {
        CDIBSprite o;
        ASSERT_TRUE(sprite_test::PaintedBox(o, 4, 4, c.frames, 0,
                                            [](int32_t, int32_t, int32_t) { return 0xFF000000u; }));
        o.SetPosition(0, 0);
        o.SetFrameDelay(c.delay);
        o.SetHoldAtEnd(c.hold);
        o.SetAnimationStopped(c.stopped);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            stepper.Step(o);
            EXPECT_EQ(o.GetFrame(), c.shown[i]) << c.name << " step " << i + 1;
        }
    }
}

TEST(ScreenObjectState, SetFrameSelectsWithinTheFrames) {
    CDIBSprite o;
    ASSERT_TRUE(
        sprite_test::PaintedBox(o, 2, 2, 4, 0, [](int32_t, int32_t, int32_t) { return 0u; }));
    struct Case {
        int32_t request, frame;
    };
    // Requests outside 0 to 3 go to the nearer end: 4 and 99 select frame 3, -7 selects frame 0.
    for (const Case c :
         {Case{2, 2}, Case{3, 3}, Case{4, 3}, Case{99, 3}, Case{0, 0}, Case{-7, 0}}) {
        o.SetFrame(c.request);
        EXPECT_EQ(o.GetFrame(), c.frame) << c.request;
        EXPECT_EQ(o.IsLastFrame(), c.frame == 3) << c.request;
    }
    EXPECT_EQ(o.GetLastFrame(), 3);
}

TEST(ScreenObjectState, ClearKeepsPlacementAndLooks) {
    CDIBSprite o;
    ASSERT_TRUE(SolidBox(o, 6, 5, 0xFF000000, 1));
    o.SetPosition(7, 8);
    o.SetOpacity(100);
    o.SetBrightness(90);
    o.SetMosaic(50);
    o.SetMonochrome(1);
    o.SetScale(2.0f, 2.0f);
    o.SetScaleOrigin(1);
    o.SetVelocity(5, 5);
    o.SetTextColour(0x123456);
    o.Clear();
    EXPECT_FALSE(o.IsReady());
    // The stored 16.16 position is read here because GetX gives the idle value 800 once the
    // picture is gone.
    EXPECT_EQ(o.GetFixedX(), 7 << 16);
    EXPECT_EQ(o.GetFixedY(), 8 << 16);
    EXPECT_EQ(o.GetOpacity(), 100);
    // The fade target is 100 because SetOpacity had set it along with the opacity; Clear leaves
    // both alone.
    EXPECT_EQ(o.GetFadeTarget(), 100);
    EXPECT_EQ(o.GetBrightness(), 90);
    EXPECT_EQ(o.GetTextColour(), 0x123456u);
    EXPECT_EQ(o.GetMosaic(), 0);
    EXPECT_EQ(o.IsMonochrome(), 0);
    EXPECT_EQ(o.GetScaleOrigin(), 0);
    EXPECT_EQ(o.GetMoveTargetFixedX(), CDIBSprite::kUnsetMoveTarget);
    // A new box is visible, opaque and at full brightness at (0, 0).
    ASSERT_TRUE(SolidBox(o, 3, 2, 0, 0));
    EXPECT_EQ(o.GetX(), 0);
    EXPECT_EQ(o.GetOpacity(), 255);
    EXPECT_EQ(o.GetBrightness(), 255);
    EXPECT_EQ(o.IsVisible(), 1);
    EXPECT_EQ(o.GetWidth(), 3);
    EXPECT_EQ(o.GetHeight(), 2);
    EXPECT_EQ(o.GetScaleX(), 1.0f);
}

TEST(ScreenObjectState, ABoxThatCannotBeMadeLeavesTheObjectEmpty) {
    // It records the message boxes, whose text is checked below.
    testing_support::RecordedEnvironment env;
    CDIBSprite o;
    EXPECT_FALSE(o.CreateBox(0, 10, 1, 1));
    // 100000 x 100000 pixels of four bytes are 40,000,000,000 bytes, more than a 32-bit size can
    // hold, so the request has to fail instead of wrapping round to a small buffer.
    EXPECT_FALSE(o.CreateBox(100000, 100000, 1, 1));
    ExpectIdle(o);
    ASSERT_FALSE(env.dialogs.boxes.empty());
    EXPECT_NE(env.dialogs.boxes.back().text.find("SCRIPT (522)"), std::string::npos);
    EXPECT_NE(env.dialogs.boxes.back().text.find(testing_support::Sj("ボックスが作れません")),
              std::string::npos);
}

TEST(ScreenObjectState, LabelsArePictureObjects) {
    CDIBSprite o;
    ASSERT_TRUE(o.SetMessageText("old text", nullptr, 0xFFFFFF, 24, 32, 20, 3, 1));
    // The position belongs to the text object and must be gone once the label is made, which
    // starts at x 0.
    o.SetPosition(30, 40);
    ASSERT_TRUE(o.SetLabelText("abcde", nullptr, 0x808080, 22, 0, 0, 1));
    EXPECT_TRUE(o.IsReady());
    EXPECT_EQ(o.GetText(), nullptr); // nothing left of the text object
    // Five characters of 12 pixels and 4 pixels more make 64, which is also the width of the
    // picture itself.
    EXPECT_EQ(o.GetWidth(), 12 * 5 + 4);
    EXPECT_EQ(o.GetHeight(), 28);
    EXPECT_EQ(o.GetPicture()->GetWidth(), 64);
    EXPECT_EQ(o.GetPicture()->GetHeight(), 28);
    EXPECT_EQ(o.HasAlpha(), 1);
    EXPECT_EQ(o.IsVisible(), 1);
    EXPECT_EQ(o.GetX(), 0);
    EXPECT_EQ(o.GetOpacity(), 255);
    EXPECT_EQ(o.GetTextColour(), 0x808080u);
    EXPECT_EQ(o.GetFontSize(), 22);
    EXPECT_EQ(o.GetHangingIndent(), -1);
}

TEST(ScreenObjectTable, FourHundredObjectsMadeClearedAndDeleted) {
    CreateScreenObjects();
    for (CDIBSprite* o : ScreenObjects) {
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(o->IsReady());
    }
    CDIBSprite* first = ScreenObjects[0];
    // Without this rule a second call would replace the pointers, and the first set of objects
    // would be lost to its users.
    CreateScreenObjects(); // a second call keeps the objects
    EXPECT_EQ(ScreenObjects[0], first);
    ASSERT_TRUE(SolidBox(*ScreenObjects[399], 2, 2, 0, 0));
    // Clearing empties the objects but keeps them allocated, so the pointer can still be used on
    // the next line. Deleting also sets the entries to null.
    ClearScreenObjects();
    EXPECT_FALSE(ScreenObjects[399]->IsReady());
    DeleteScreenObjects();
    for (CDIBSprite* o : ScreenObjects) {
        EXPECT_EQ(o, nullptr);
    }
}

} // namespace
