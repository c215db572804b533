// The main window's keys, buttons and wheel as the input words see them, the menu shortcuts
// that take their keys first, and the screenshot key. Events go through the fake window
// system's pump, as they come from the toolkit; the window is made but not shown, so the
// engine does not start and only the input handlers run.
#include "platform/Text.h"
#include "script/CScript.h"
#include "shell/DisplayModes.h"
#include "shell/InputMap.h"
#include "shell/Shortcuts.h"
#include "tests/shell/ShellFixture.h"
#include "tests/sound/SoundFixtures.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::CharKey;
using platform::Key;
using platform::MOD_ALT;
using platform::MOD_CTRL;
using platform::MOD_SHIFT;
using platform::MouseButton;

// Fixture for the key, button, wheel and screenshot tests. The form is created for each test, but
// the interpreter is not: a test that needs one calls StartInterpreter, so the handlers can also
// be checked without it.
class InputMap : public shell_test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The shortcut table is global and outlives a test, so it is put back before the form is
        // created. ASSERT_TRUE below stops a test from running its body on a form that failed to
        // create.
        ResetMenuShortcuts();
        form = std::make_unique<TMainForm>();
        MainForm = form.get();
        ASSERT_TRUE(form->FormCreate());
    }
    void TearDown() override {
        // The actions tests put into the table capture their local variables by reference, and
        // those are already gone here. The reset drops these dangling actions before the next
        // test.
        ShellTest::TearDown();
        ResetMenuShortcuts();
    }

    // Queues the event and pumps at once, so the handlers have run when this returns and the
    // caller can check the words on its next line.
    void Down(Key key, uint8_t modifiers = 0, bool repeat = false) {
        system.KeyDown(0, key, modifiers, repeat);
        system.Pump();
    }
    // The modifiers are those at the moment of release, which may differ from those at the press;
    // several cases below depend on that.
    void Up(Key key, uint8_t modifiers = 0) {
        system.KeyUp(0, key, modifiers);
        system.Pump();
    }
    // Overwrites the pointer without deleting what it held. A test that calls this more than once
    // must delete the old interpreter first, as the right-button test does.
    void StartInterpreter() { EngineObjects.MainScript = new CScript(); }
    // Compares the whole words, not single bits, so a stray bit from another key fails too. Held
    // follows what is down now; latched keeps a press after its release.
    void ExpectWords(int32_t held, int32_t latched) {
        EXPECT_EQ(HeldInput, held);
        EXPECT_EQ(LatchedInput, latched);
    }
};

// One entry of a case's sequence. KeyDown reads key, modifiers and repeat, KeyUp only the first
// two, Do only the action, and Consume none of them. The defaults let an entry name just the
// fields it needs.
struct Step {
    enum Kind { KeyDown, KeyUp, Consume, Do } kind;
    Key key = Key::None;
    uint8_t modifiers = 0;
    bool repeat = false;
    std::function<void()> action = {};
};
Step D(Key key, uint8_t modifiers = 0, bool repeat = false) {
    return {Step::KeyDown, key, modifiers, repeat};
}
Step U(Key key, uint8_t modifiers = 0) {
    return {Step::KeyUp, key, modifiers};
}
// Wraps a change of settings so that it happens at its place among the key events. Made while the
// table is built, the change would be undone by the reset before each case.
Step Act(std::function<void()> action) {
    return {Step::Do, Key::None, 0, false, std::move(action)};
}

// Plays each sequence from default settings and empty words and compares only the end state. In
// the first case, Left down sets both words and Left up clears held, which leaves 0 and
// INPUT_LEFT.
TEST_F(InputMap, KeysPressAndReleaseTheirBits) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int32_t held, latched;
    };
    // Needed by the case of the held key: unless the latch is emptied between the press and the
    // repeat, INPUT_DECIDE would still be there from the first press and the repeat would prove
    // nothing.
    const Step consume{Step::Consume};
    const Case cases[] = {
        {"a release clears the held bit only", {D(Key::Left), U(Key::Left)}, 0, INPUT_LEFT},
        {"arrows, F1 and F2 without Shift",
         {D(Key::Up), D(Key::Right, MOD_CTRL), D(Key::Down, MOD_ALT), D(Key::F1), D(Key::F2)},
         INPUT_UP | INPUT_RIGHT | INPUT_DOWN | INPUT_LOAD | INPUT_SAVE,
         INPUT_UP | INPUT_RIGHT | INPUT_DOWN | INPUT_LOAD | INPUT_SAVE},
        {"with Shift the arrows press nothing",
         {D(Key::Down, MOD_SHIFT), D(Key::Up, MOD_SHIFT), D(Key::Left, MOD_SHIFT | MOD_CTRL)},
         0,
         0},
        {"Shift+F1 and Shift+F2 belong to the quick load and save items",
         {D(Key::F1, MOD_SHIFT), D(Key::F2, MOD_SHIFT)},
         0,
         0},
        {"F1 and F2 released with Shift held",
         {D(Key::F1), D(Key::F2), U(Key::F1, MOD_SHIFT), U(Key::F2, MOD_SHIFT)},
         0,
         INPUT_LOAD | INPUT_SAVE},
        {"Enter decides with its setting 0", {D(Key::Enter)}, INPUT_DECIDE, INPUT_DECIDE},
        {"Enter cancels with its setting 1",
         {Act([] { Settings.KeyEnter = 1; }), D(Key::Enter, MOD_CTRL)},
         INPUT_CANCEL,
         INPUT_CANCEL},
        {"Esc and Space with any modifiers",
         {Act([] { Settings.KeyEsc = 0; }), D(Key::Escape, MOD_SHIFT),
          D(Key::Space, MOD_CTRL | MOD_ALT)},
         INPUT_DECIDE | INPUT_CANCEL,
         INPUT_DECIDE | INPUT_CANCEL},
        {"a key's setting is read again at its release",
         {D(Key::Space), Act([] { Settings.KeySpace = 0; }), U(Key::Space)},
         INPUT_CANCEL,
         INPUT_CANCEL},
        {"PageUp, PageDown, End and Home with any modifiers",
         {D(Key::PageUp, MOD_SHIFT), D(Key::PageDown, MOD_CTRL), D(Key::End, MOD_ALT),
          D(Key::Home, MOD_SHIFT | MOD_CTRL)},
         INPUT_WHEEL_UP | INPUT_WHEEL_DOWN | INPUT_END | INPUT_MIDDLE,
         INPUT_WHEEL_UP | INPUT_WHEEL_DOWN | INPUT_END | INPUT_MIDDLE},
        {"and their releases",
         {D(Key::PageUp), D(Key::PageDown), D(Key::End), D(Key::Home), U(Key::PageUp, MOD_SHIFT),
          U(Key::PageDown), U(Key::End), U(Key::Home)},
         0,
         INPUT_WHEEL_UP | INPUT_WHEEL_DOWN | INPUT_END | INPUT_MIDDLE},
        {"a held key latches again at every repeat",
         {D(Key::Enter), consume, D(Key::Enter, 0, true)},
         INPUT_DECIDE,
         INPUT_DECIDE},
        {"Alt+Enter switches the display mode and presses nothing",
         {D(Key::Enter, MOD_ALT), D(Key::Enter, MOD_ALT | MOD_SHIFT)},
         0,
         0},
        {"keys of no meaning",
         {D(Key::Tab), D(CharKey('A')), D(Key::Insert), D(Key::F3), D(CharKey('S'))},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases change KeyEnter, KeyEsc and KeySpace. Without this reset, KeyEnter = 1 from an
        // earlier case would turn the held Enter case's INPUT_DECIDE into INPUT_CANCEL.
        ResetSettings();
        // Many cases end with keys still down, so their bits would otherwise carry over into the
        // next case.
        HeldInput = LatchedInput = 0;
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::KeyDown:
                Down(s.key, s.modifiers, s.repeat);
                break;
            case Step::KeyUp:
                Up(s.key, s.modifiers);
                break;
            case Step::Consume:
                CScript::ClearInputBits(0, true);
                break;
            case Step::Do:
                s.action();
                break;
            }
        }
        ExpectWords(c.held, c.latched);
    }
}

// Calls TakeMenuShortcut directly instead of pumping events, since its return value, whether the
// key is taken, is part of what is checked.
TEST_F(InputMap, MenuItemsTakeTheirKeysWithExactlyTheirModifiers) {
    std::map<MenuShortcut, int> acted;
    for (size_t i = 0; i < kMenuShortcutCount; ++i) {
        const auto item = static_cast<MenuShortcut>(i);
        // Gives every item a counter in place of its real action, so the Exit case asks no
        // question. The item is captured by value because the loop variable is gone when the
        // action runs.
        MenuShortcuts[i].Action = [&acted, item] { ++acted[item]; };
    }
    // Being taken and acting are separate results. A disabled item, or a repeat of a held
    // shortcut, takes the key and does nothing, which the table writes as taken true with an empty
    // acting.
    struct Case {
        const char* name;
        Key key;
        uint8_t modifiers;
        bool repeat, developer, quickItemsEnabled;
        bool taken;
        std::optional<MenuShortcut> acting;
    };
    const Case cases[] = {
        {"T asks for the title", CharKey('T'), 0, false, false, false, true, MenuShortcut::Title},
        {"Shift+T is no shortcut", CharKey('T'), MOD_SHIFT, false, false, false, false, {}},
        {"Ctrl+T is no shortcut", CharKey('T'), MOD_CTRL, false, false, false, false, {}},
        {"a disabled item takes its key without acting",
         Key::F1,
         MOD_SHIFT,
         false,
         false,
         false,
         true,
         {}},
        {"quick load", Key::F1, MOD_SHIFT, false, false, true, true, MenuShortcut::QuickLoad},
        {"quick save", Key::F2, MOD_SHIFT, false, false, true, true, MenuShortcut::QuickSave},
        {"a repeat of a held shortcut is taken but does not act again",
         Key::F2,
         MOD_SHIFT,
         true,
         false,
         true,
         true,
         {}},
        {"Ctrl+Shift+F1 is no shortcut",
         Key::F1,
         MOD_SHIFT | MOD_CTRL,
         false,
         false,
         true,
         false,
         {}},
        {"F1 alone is the load key", Key::F1, 0, false, false, true, false, {}},
        {"Alt+F4 exits", Key::F4, MOD_ALT, false, false, false, true, MenuShortcut::Exit},
        {"debug letters outside developer mode", CharKey('D'), 0, false, false, false, false, {}},
        {"D in developer mode", CharKey('D'), 0, false, true, false, true, MenuShortcut::NowLine},
        {"C", CharKey('C'), 0, false, true, false, true, MenuShortcut::DebugCopy},
        {"P", CharKey('P'), 0, false, true, false, true, MenuShortcut::GetSp3},
        {"E", CharKey('E'), 0, false, true, false, true, MenuShortcut::Editor},
        {"F", CharKey('F'), 0, false, true, false, true, MenuShortcut::Flag},
        {"J", CharKey('J'), 0, false, true, false, true, MenuShortcut::Jump},
        {"N", CharKey('N'), 0, false, true, false, true, MenuShortcut::NextScr},
        {"Shift+J in developer mode", CharKey('J'), MOD_SHIFT, false, true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        acted.clear();
        // Developer mode and the two Enabled flags are set for every case, also to off, so that no
        // case depends on the one before it.
        DeveloperMode = c.developer ? 1 : 0;
        ShortcutOf(MenuShortcut::QuickLoad).Enabled = c.quickItemsEnabled;
        ShortcutOf(MenuShortcut::QuickSave).Enabled = c.quickItemsEnabled;
        EXPECT_EQ(TakeMenuShortcut({c.key, c.modifiers, c.repeat}), c.taken);
        std::map<MenuShortcut, int> expected;
        if (c.acting)
            expected[*c.acting] = 1;
        // Comparing the whole map shows that the expected item acted exactly once and that no
        // other item acted at all.
        EXPECT_EQ(acted, expected);
    }
}

TEST_F(InputMap, TakenKeysNeverReachTheKeyHandler) {
    StartInterpreter();
    CScript& script = *EngineObjects.MainScript;
    // The quick-save item as the menus will make it.
    ShortcutOf(MenuShortcut::QuickSave).Action = [&script] { script.RequestQuickSave(); };
    // Enabled is set by hand because a disabled item would swallow Shift+F2 without running the
    // action, and QuickSaveRequested would not become 1.
    ShortcutOf(MenuShortcut::QuickSave).Enabled = true;
    // A menu item on a key the handler knows takes it from the handler.
    int titleAsked = 0;
    // Enter is chosen because the handler gives it a bit by default. If the press got past the
    // shortcut, INPUT_DECIDE would show in the words checked below.
    ShortcutOf(MenuShortcut::Title).Key = Key::Enter;
    ShortcutOf(MenuShortcut::Title).Action = [&titleAsked] { ++titleAsked; };

    Down(Key::F2, MOD_SHIFT);
    EXPECT_EQ(script.QuickSaveRequested, 1);
    Down(Key::Enter);
    EXPECT_EQ(titleAsked, 1);
    ExpectWords(0, 0);
    Up(Key::F2, MOD_SHIFT);

    // Alt+F4 asks the quit question; No keeps the window.
    Down(Key::F4, MOD_ALT);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"本当に終了してもよろしいですか？"});
    EXPECT_FALSE(form->Window()->IsClosed());
    // X asks the same, once per press.
    Down(CharKey('X'));
    Down(CharKey('X'), 0, true);
    // The count runs from the start of the test: one box from Alt+F4 and one from the first X. The
    // repeated X adds none, so the total is 2.
    EXPECT_EQ(BoxTexts().size(), 2u);
}

TEST_F(InputMap, AltEnterSwitchesTheWindowModeOncePerPress) {
    // The settings file shows the mode: the window starts in a window.
    auto savedMode = [this] {
        // The mode is read through the settings file: saved, read back and parsed, each time the
        // lambda is called.
        EXPECT_TRUE(form->SaveSettings());
        const std::string ini = folder.Read("orvel.ini");
        const size_t section = ini.find("[Display]\r\n");
        // The leading line break keeps a longer key that merely ends in "Window=" from matching.
        // The break that ends the section header counts as well, so the key may be the section's
        // first line.
        const size_t key = ini.find("\r\nWindow=", section);
        if (section == std::string::npos || key == std::string::npos)
            return -1;
        // The searched text is 9 characters long, a line break of 2 and "Window=" of 7, so key + 9
        // is the digit after the equals sign. The -1 above matches neither mode, so a missing key
        // fails the test.
        return ini[key + 9] - '0';
    };
    ASSERT_EQ(savedMode(), 1);
    EnumerateFullScreenModes(); // as the window's first showing does
    // Taken as a base because messages may already be waiting. Of the three key events below the
    // repeat switches nothing, so the count must grow by exactly 2.
    const size_t posted = form->Window()->PendingMessages();
    Down(Key::Enter, MOD_ALT);
    EXPECT_EQ(savedMode(), 0);
    Down(Key::Enter, MOD_ALT, true);
    EXPECT_EQ(savedMode(), 0);
    // Another modifier beside Alt does not prevent the switch; this press takes the mode from 0
    // back to 1.
    Down(Key::Enter, MOD_ALT | MOD_CTRL);
    EXPECT_EQ(savedMode(), 1);
    // Each switch asks for the drawing to resume after the change.
    EXPECT_EQ(form->Window()->PendingMessages(), posted + 2);
}

// Left and middle set their bits when pressed. The right button sets nothing at its press and
// never shows as held; INPUT_CANCEL is latched at its release.
TEST_F(InputMap, ButtonsPressAndReleaseTheirBits) {
    system.ButtonDown(0, MouseButton::Left, {10, 10});
    system.ButtonDown(0, MouseButton::Middle, {10, 10});
    system.ButtonDown(0, MouseButton::Right, {10, 10});
    system.Pump();
    ExpectWords(INPUT_DECIDE | INPUT_MIDDLE, INPUT_DECIDE | INPUT_MIDDLE);
    system.ButtonUp(0, MouseButton::Left, {10, 10});
    system.ButtonUp(0, MouseButton::Middle, {10, 10});
    system.Pump();
    ExpectWords(0, INPUT_DECIDE | INPUT_MIDDLE);
    system.ButtonUp(0, MouseButton::Right, {10, 10});
    system.Pump();
    ExpectWords(0, INPUT_DECIDE | INPUT_MIDDLE | INPUT_CANCEL);
}

// Checks two answers for the same state: whether the click latches INPUT_CANCEL, and whether
// FormContextPopup reports a popup. They are not opposites: while text runs, ChoiceRunning is 0
// and both are true.
TEST_F(InputMap, TheRightButtonCancelsUnlessThePopupMenuTakesIt) {
    struct Case {
        const char* name;
        bool interpreter;
        uint8_t waiting, context, log, saveLoad;
        bool cancel, popup;
    };
    const Case cases[] = {
        {"the popup menu switched off", true, 1, 0, 0, 0, true, false},
        {"the backlog shown", true, 1, 1, 1, 0, true, false},
        {"the save/load list shown", true, 1, 1, 0, 1, true, false},
        {"the game waits for the player", true, 1, 1, 0, 0, false, true},
        {"text or an effect running", true, 0, 1, 0, 0, true, true},
        {"before the interpreter exists", false, 1, 1, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // StartInterpreter would leak the previous case's interpreter, and the last case needs the
        // pointer null. Deleting null in the first round is harmless.
        delete EngineObjects.MainScript;
        EngineObjects.MainScript = nullptr;
        if (c.interpreter) {
            StartInterpreter();
            EngineObjects.MainScript->ChoiceRunning = c.waiting;
        }
        Settings.KeyContext = c.context;
        LogShown = c.log;
        SaveLoadShown = c.saveLoad;
        HeldInput = 0;
        // Starts with an unrelated bit to show that the click adds INPUT_CANCEL to the word and
        // does not replace what was latched.
        LatchedInput = INPUT_UP;
        system.Click(0, MouseButton::Right, {400, 300});
        system.Pump();
        ExpectWords(0, INPUT_UP | (c.cancel ? INPUT_CANCEL : 0));
        EXPECT_EQ(form->FormContextPopup({MouseButton::Right, {400, 300}}), c.popup);
    }
    // The popup's cancel item: the click that opened it and whatever was latched are gone.
    HeldInput = INPUT_LEFT;
    LatchedInput = INPUT_LEFT | INPUT_CANCEL;
    form->CmCancelClick();
    // Only the latched word is emptied. The held word still describes keys that are down, so
    // INPUT_LEFT stays in it.
    ExpectWords(INPUT_LEFT, 0);
}

// Setting 0 latches wheel bits, 1 is for the sound level, and 2 does neither. Shift selects
// WheelShiftUoDown; Ctrl does not. The cases with 0 and 1 give the two settings opposite values,
// so reading the wrong one fails.
TEST_F(InputMap, TheWheelMovesItsBitsOrTheSoundLevelAsSet) {
    struct Case {
        const char* name;
        int32_t notches;
        uint8_t modifiers;
        int32_t plain, shifted; // Settings.WheelUoDown, Settings.WheelShiftUoDown
        int32_t bits;
    };
    const Case cases[] = {
        {"up", 1, 0, 0, 1, INPUT_WHEEL_UP},
        {"down", -1, 0, 0, 1, INPUT_WHEEL_DOWN},
        {"several notches down", -3, MOD_CTRL, 0, 1, INPUT_WHEEL_DOWN},
        {"with Shift its own setting", 1, MOD_SHIFT, 1, 0, INPUT_WHEEL_UP},
        {"the sound level instead", 1, 0, 1, 0, 0},
        {"the sound level with Shift", -1, MOD_SHIFT, 0, 1, 0},
        {"any other value does nothing", 1, 0, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings.WheelUoDown = c.plain;
        Settings.WheelShiftUoDown = c.shifted;
        HeldInput = LatchedInput = 0;
        system.Wheel(0, c.notches, c.modifiers);
        system.Pump();
        // Three notches latch the same bit as one. For the sound cases this shows only that no bit
        // is latched; the level itself is checked in the next test.
        EXPECT_EQ(LatchedInput, c.bits);
    }
}

TEST_F(InputMap, TheWheelStepsTheMasterLevelBy25WithinItsRange) {
    Settings.WheelUoDown = 1;
    // Before the sound device exists the wheel does nothing at all.
    system.Wheel(0, 1);
    system.Pump();
    EXPECT_EQ(LatchedInput, 0);

    // Has to come before the reference below, which dereferences the sound device, and has to live
    // as long as the device is used.
    sound_fixtures::FakeSound sound;
    CDS& device = *EngineObjects.SoundDevice;
    struct Case {
        const char* name;
        int32_t from, notches, to;
    };
    // Each notch is worth 25, and the result is kept within 0 to 255: 240 + 250 = 490 becomes 255,
    // 100 - 75 gives 25, and 30 - 100 = -70 becomes 0.
    const Case cases[] = {
        {"ten notches up from 240 stop at 255", 240, 10, 255},
        {"one notch up", 100, 1, 125},
        {"three notches down", 100, -3, 25},
        {"down to silence and no further", 30, -4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.SetMasterLevel(c.from);
        // Makes sure the starting level is stored exactly, so that a wrong result afterwards can
        // only come from the wheel.
        ASSERT_EQ(device.GetMasterLevel(), c.from);
        system.Wheel(0, c.notches);
        system.Pump();
        EXPECT_EQ(device.GetMasterLevel(), c.to);
        EXPECT_EQ(LatchedInput, 0);
    }
}

// ---- Screenshots ----

class Screenshots : public InputMap {
protected:
    // A frame whose every pixel differs from its neighbours; `seed` tells frames apart.
    std::vector<uint32_t> ShowFrame(uint32_t seed) {
        std::vector<uint32_t> pixels(platform::kGameWidth * platform::kGameHeight);
        // Red is x * 3 + seed, green y + seed and blue x ^ y, each cut to 8 bits. With seed 1, the
        // pixel at x = 10, y = 2 is 0xFF1F0308. Swapped channels or flipped rows therefore show up
        // in a comparison.
        for (int32_t y = 0; y < platform::kGameHeight; ++y)
            for (int32_t x = 0; x < platform::kGameWidth; ++x)
                pixels[static_cast<size_t>(y) * platform::kGameWidth + x] =
                    0xFF000000u | (static_cast<uint32_t>(x * 3 + seed) & 0xFF) << 16 |
                    (static_cast<uint32_t>(y + seed) & 0xFF) << 8 |
                    (static_cast<uint32_t>(x ^ y) & 0xFF);
        // The last value is the length of a row in bytes: four for each pixel, with no padding
        // between rows.
        platform::FrameView view{pixels.data(), platform::kGameWidth, platform::kGameHeight,
                                 platform::kGameWidth * 4};
        EXPECT_TRUE(form->Window()->Present(view));
        return pixels;
    }
    // The file's pixels as ImageMagick reads them, as 0xFFRRGGBB from the top row down.
    std::vector<uint32_t> ReadBack(const std::string& name) {
        const std::string raw = folder.Path() + "/raw.rgb";
        // The size is checked separately because the raw pixels read below carry no dimensions:
        // 800 by 600 and 600 by 800 would give the same number of bytes.
        EXPECT_EQ(testing_support::RunCommand("identify -format '%w %h' '" + folder.Path() + "/" +
                                              name + "' > '" + folder.Path() + "/size.txt'"),
                  0);
        EXPECT_EQ(folder.Read("size.txt"), "800 600");
        EXPECT_EQ(testing_support::RunCommand("convert '" + folder.Path() + "/" + name +
                                              "' -depth 8 'rgb:" + raw + "'"),
                  0);
        const std::string bytes = folder.Read("raw.rgb");
        std::vector<uint32_t> pixels;
        // Three bytes make a pixel, and an incomplete last one is dropped, so a short file gives a
        // shorter vector that cannot equal the frame. The uint8_t casts keep a signed char of 0x80
        // or more from spreading into the higher bits.
        for (size_t i = 0; i + 2 < bytes.size(); i += 3)
            pixels.push_back(0xFF000000u | static_cast<uint32_t>(uint8_t(bytes[i])) << 16 |
                             static_cast<uint32_t>(uint8_t(bytes[i + 1])) << 8 |
                             uint8_t(bytes[i + 2]));
        return pixels;
    }
    // Runs the convert command that ReadBack depends on and looks only at its exit status, so a
    // test can skip itself where the tool is missing.
    static bool HaveMagick() {
        return testing_support::RunCommand("convert -version >/dev/null 2>&1") == 0;
    }
};

// Parts below ten are padded to two digits, so 7:05:03 becomes 070503. The seventh value of the
// time does not appear in the name.
TEST_F(Screenshots, TheNameIsTheLocalTimeToTheSecond) {
    EXPECT_EQ(ScreenshotFileName({2026, 3, 9, 7, 5, 3, 1}), "20260309_070503.bmp");
    EXPECT_EQ(ScreenshotFileName({2031, 12, 31, 23, 59, 59, 3}), "20311231_235959.bmp");
}

TEST_F(Screenshots, SWritesTheShownPictureUnderTheTimeOfThePress) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // The clock is set once, so all presses below fall within the same second and lead to the same
    // file name.
    clock.SetLocal({2026, 3, 9, 7, 5, 3, 1});
    ShowFrame(0);
    // Without the interpreter the key does nothing.
    Down(CharKey('S'));
    EXPECT_FALSE(folder.Exists("20260309_070503.bmp"));

    StartInterpreter();
    ShowFrame(1);
    // Modifiers do not keep S from taking the screenshot, unlike the menu letters, which need an
    // exact match.
    Down(CharKey('S'), MOD_SHIFT | MOD_CTRL);
    ASSERT_TRUE(folder.Exists("20260309_070503.bmp"));
    // 54 bytes of BMP headers and 800 * 600 * 3 = 1440000 bytes of 24-bit pixels. A row is 2400
    // bytes, already a multiple of 4, so no padding is added.
    EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/20260309_070503.bmp"), 1440054u);
    // A second press within the same second replaces the file; a repeat of the held key does
    // not write again.
    const std::vector<uint32_t> second = ShowFrame(77);
    Down(CharKey('S'));
    // Shows another picture before the repeat. If the repeat wrote the file again, it would hold
    // this frame and the comparison with the second one would fail.
    ShowFrame(150);
    Down(CharKey('S'), 0, true);
    // Compared with == inside EXPECT_TRUE so that a mismatch does not print the pixel vectors.
    EXPECT_TRUE(ReadBack("20260309_070503.bmp") == second);
    EXPECT_TRUE(dialogs.boxes.empty());
    ExpectWords(0, 0);
}

TEST_F(Screenshots, AScreenshotThatCannotBeWrittenSaysSo) {
    StartInterpreter();
    clock.SetLocal({2026, 3, 9, 7, 5, 3, 1});
    // A directory that already has the screenshot's name makes the write fail without depending on
    // file permissions.
    std::filesystem::create_directory(folder.Path() + "/20260309_070503.bmp");
    ShowFrame(5);
    Down(CharKey('S'));
    // ASSERT, because the lines below index the first box and must not run on an empty list.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "スクリーンショットを保存できませんでした\n20260309_070503.bmp");
    EXPECT_EQ(dialogs.boxes[0].icon, platform::BoxIcon::Error);
    // The failed write must leave what stood under that name in place, neither removed nor
    // replaced.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/20260309_070503.bmp"));
}

} // namespace
