// A windowing backend without a toolkit, for tests: the main window paints into memory, input
// comes from a script of events due at given frames or times, the loop runs on the installed
// clock (a VirtualClock in tests), and the screen modes are a fixed list. Everything the Qt
// backend decides in GameWindow (message order, first showing, closing, shake, wheel notches,
// the context menu after the right button) behaves the same here.
#pragma once

#include "platform/Dialogs.h"
#include "platform/Menu.h"
#include "platform/WindowSystem.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class FakeWindowSystem : public WindowSystem {
public:
    // Run's result when nothing is left to do and Quit never came.
    static constexpr int kStalled = -1;

    FakeWindowSystem();
    ~FakeWindowSystem() override;

    std::unique_ptr<GameWindow> CreateMainWindow() override;
    GameWindow* MainWindow() const override { return window_; }
    // Runs the scripted events that are due, then the posted messages that were waiting, then
    // a repaint that was asked for.
    void Pump() override;
    // Pumps until Quit. When nothing is due, the next scripted event is brought forward (the
    // clock is slept up to its time); with nothing left at all it returns kStalled.
    int Run() override;
    void Quit(int code) override;
    bool IsApplicationActive() const override { return applicationActive_; }
    uint8_t ModifiersNow() const override { return modifiers_; }
    std::vector<ScreenMode> ScreenModes() const override { return modes_; }
    ScreenMode DesktopMode() const override { return desktop_; }
    bool SwitchesVideoModes() const override { return switchesModes_; }
    void SetApplicationTitle(std::string_view cp932) override;

    // ---- What the program did ----
    bool QuitRequested() const { return quitRequested_; }
    int QuitCode() const { return quitCode_; }
    const std::string& ApplicationTitleUtf8() const { return title_; }
    bool Visible() const { return visible_; }
    // The window's icon as last set (no pixels before).
    const IconPicture& Icon() const { return icon_; }
    // Paints that reached the screen (not while a movie covers the window).
    uint32_t Paints() const { return paints_; }
    // The window's picture as last painted: kGameWidth x kGameHeight, 0xFFRRGGBB.
    const std::vector<uint32_t>& Screen() const { return screen_; }
    uint32_t PixelAt(int32_t x, int32_t y) const;
    // The whole client area as painted: the game picture at the window's game area, at the
    // area's size, black bands around it in full screen (0 outside the client).
    uint32_t ClientPixelAt(int32_t x, int32_t y) const;
    // Full-screen switches the window asked for, and its last client size.
    uint32_t FullScreenSwitches() const { return fullScreenSwitches_; }
    uint32_t WindowedSwitches() const { return windowedSwitches_; }
    // Cursor changes the window asked for, and the picture it shows now (null: the arrow).
    uint32_t CursorChanges() const { return cursorChanges_; }
    const CursorImage* ShownCursor() const { return cursorImage_; }

    // ---- Scripted input ----
    // An action that runs at the first pump after `frame` frames were presented.
    void AtFrame(uint32_t frame, std::function<void()> action);
    // An action that runs at the first pump once the clock reads `ms` or later.
    void AtTime(uint32_t ms, std::function<void()> action);
    size_t ScriptedLeft() const { return script_.size(); }

    void KeyDown(uint32_t frame, Key key, uint8_t modifiers = 0, bool repeat = false);
    void KeyUp(uint32_t frame, Key key, uint8_t modifiers = 0);
    // Down and up within the same pump (the right button's context menu follows).
    void Click(uint32_t frame, MouseButton button, Point client, uint8_t modifiers = 0);
    void ButtonDown(uint32_t frame, MouseButton button, Point client, uint8_t modifiers = 0);
    void ButtonUp(uint32_t frame, MouseButton button, Point client, uint8_t modifiers = 0);
    void MoveMouse(uint32_t frame, Point client);
    // Positive notches turn the wheel up.
    void Wheel(uint32_t frame, int32_t notches, uint8_t modifiers = 0, Point client = {});
    // The player uses the close box.
    void CloseBox(uint32_t frame);
    void SetActiveAt(uint32_t frame, bool applicationActive, bool windowActive);
    void Drop(uint32_t frame, std::vector<std::string> paths);

    // ---- State the tests set directly ----
    void SetActive(bool applicationActive, bool windowActive);
    bool WindowActive() const { return windowActive_; }
    void SetModifiers(uint8_t modifiers) { modifiers_ = modifiers; }
    void SetCursor(Point client) { cursor_ = client; }
    void SetMinimized(bool minimized) { minimized_ = minimized; }
    // The modes listed and the desktop's. A system that switches modes gives full screen the
    // size of the mode asked for; one that does not (like every real backend of ours) gives it
    // the desktop's size.
    void SetModes(std::vector<ScreenMode> modes, ScreenMode desktop, bool switchesModes = false);

    // ---- Menus ----
    // The height the menu bar takes above the game area while the window has one.
    static constexpr int32_t kMenuBarHeight = 20;
    // The menu bar's shown entries (Menu::Describe), empty without one.
    std::vector<std::string> MenuBarText() const;
    // The player clicks an item of the menu bar at the first pump after `frame` frames.
    void ChooseMenuItem(uint32_t frame, int32_t id);
    // Each popup shown, with its entries as they showed (Menu::Describe).
    struct ShownPopup {
        Point client;
        std::vector<std::string> entries;
    };
    std::vector<ShownPopup> popups;
    // The player's answers to the popups in turn: the id chosen, 0 to close the menu without
    // a choice (also once the answers have run out). `whilePopupOpen` runs while a popup
    // would be open, as its modal loop does.
    std::deque<int32_t> popupAnswers;
    std::function<void()> whilePopupOpen;
    bool MenuBarRevealed() const { return menuBarRevealed_; }

private:
    class Peer;
    friend class Peer;
    struct Scripted {
        std::optional<uint32_t> frame;
        std::optional<uint32_t> timeMs;
        std::function<void()> action;
    };
    bool PumpOnce();
    bool RunDueScripted();
    bool IsDue(const Scripted& s) const;
    void PaintNow();

    GameWindow* window_ = nullptr;
    std::deque<Scripted> script_;
    bool quitRequested_ = false;
    int quitCode_ = 0;
    bool applicationActive_ = true;
    bool windowActive_ = true;
    bool visible_ = false;
    bool minimized_ = false;
    bool repaintPending_ = false;
    uint8_t modifiers_ = 0;
    Point cursor_;
    uint32_t paints_ = 0;
    uint32_t fullScreenSwitches_ = 0;
    uint32_t windowedSwitches_ = 0;
    uint32_t cursorChanges_ = 0;
    const CursorImage* cursorImage_ = nullptr;
    Menu* menuBar_ = nullptr;
    bool menuBarRevealed_ = false;
    std::string title_;
    IconPicture icon_;
    std::vector<uint32_t> screen_;
    std::vector<uint32_t> shownArea_;
    GameArea paintedArea_;
    std::vector<ScreenMode> modes_;
    ScreenMode desktop_;
    bool switchesModes_ = false;
};

// Message boxes for tests: records each one and answers from a queue (then with the default:
// OK, or No for a question). `whileOpen` runs while the box would be open, as a modal loop
// does; it may pump. With `system` set, the main window is not the active window meanwhile.
class FakeDialogs : public DialogBackend {
public:
    FakeWindowSystem* system = nullptr;
    BoxResult ShowMessageBox(const MessageBoxRequest& request) override;
    void ShowScriptError(const std::string& lineCaption,
                         const std::vector<std::string>& memoLines) override;

    // The font chooser is open while fontChooserOpen is set; each time it was brought forward.
    bool BringFontChooserForward() override {
        fontChooserForwarded += fontChooserOpen ? 1 : 0;
        return fontChooserOpen;
    }
    bool fontChooserOpen = false;
    int fontChooserForwarded = 0;

    std::deque<BoxResult> answers;
    std::function<void(const MessageBoxRequest&)> whileOpen;
    std::vector<MessageBoxRequest> boxes;
    std::vector<RecordingDialogs::ScriptError> scriptErrors;
};

} // namespace platform
