/*
 * Runs a main window without a toolkit: scripted actions play the part of the player, painting
 * copies the window's picture into memory, and what the window asks of its peer ends up in plain
 * fields. A pump runs due script entries, then the messages that were waiting, then a pending
 * repaint; Run repeats this until Quit and brings the next entry forward when a pump had nothing
 * to do. The peer holds a plain reference to the system, so the system must outlive its window. A
 * handler may destroy the window, so window_ is tested again before the next call into it.
 */
#include "platform/FakeWindowSystem.h"

#include "platform/Clock.h"
#include "platform/Text.h"

#include <algorithm>

namespace platform {

class FakeWindowSystem::Peer : public WindowPeer {
public:
    Peer(FakeWindowSystem& system, GameWindow& window) : system_(system), window_(window) {}
    // Clears the system's borrowed pointers, so no later pump or query follows them to objects
    // that are gone. The last picture, the icon and the counters stay readable.
    ~Peer() override {
        if (system_.window_ == &window_) {
            system_.window_ = nullptr;
            system_.cursorImage_ = nullptr;
            system_.menuBar_ = nullptr;
        }
    }
    void SetCaption(const std::string&) override {}
    void SetIcon(const IconPicture& icon) override { system_.icon_ = icon; }
    void Show() override { system_.visible_ = true; }
    bool IsMinimized() const override { return system_.minimized_; }
    void Restore() override { system_.minimized_ = false; }
    void Raise() override {}
    void WakeForMessage() override {} // the pump drains the queue itself
    void Repaint(bool now) override {
        if (now)
            system_.PaintNow();
        else
            system_.repaintPending_ = true;
    }
    void RequestClose() override { window_.HandleCloseEvent(); }
    // Closing the window also ends the loop, with code 0 unless an earlier Quit has already set
    // one.
    void Closed() override {
        system_.visible_ = false;
        system_.Quit(0);
    }
    bool IsActive() const override {
        return system_.applicationActive_ && system_.windowActive_ && system_.visible_ &&
               !system_.minimized_;
    }
    Point CursorPosition() const override { return system_.cursor_; }
    void SetAcceptDrops(bool) override {}
    void SetCursor(const CursorImage* cursor) override {
        ++system_.cursorChanges_;
        system_.cursorImage_ = cursor;
    }
    void SetMenuBar(Menu* menu) override { system_.menuBar_ = menu; }
    // In full screen the bar takes no height even while a menu is set, and revealing it does not
    // change that.
    int32_t MenuBarHeight() const override {
        return system_.menuBar_ && !window_.IsFullScreen() ? kMenuBarHeight : 0;
    }
    void RevealMenuBar(bool revealed) override { system_.menuBarRevealed_ = revealed; }
    // The entries are recorded before the callback, so they show the menu as it opened. The answer
    // is taken after it, so whilePopupOpen may still queue one.
    int32_t PopupMenu(const Menu& menu, Point client) override {
        system_.popups.push_back({client, Menu::Describe(menu.Items())});
        if (system_.whilePopupOpen)
            system_.whilePopupOpen();
        if (system_.popupAnswers.empty())
            return 0;
        const int32_t id = system_.popupAnswers.front();
        system_.popupAnswers.pop_front();
        return id;
    }
    // Returns the client size the window gets. With the initial 1920x1080 desktop and no mode
    // switching, asking for 1280x720 yields 1920x1080. Going back to a window ignores `size` and
    // yields the game's own size.
    Point SetFullScreen(bool on, Point size) override {
        ++(on ? system_.fullScreenSwitches_ : system_.windowedSwitches_);
        // Like a borderless window over a desktop this large: the screen is the desktop,
        // unless the system switches it to the mode asked for.
        if (on && !system_.switchesModes_ && system_.desktop_.width > 0 &&
            system_.desktop_.height > 0)
            return {system_.desktop_.width, system_.desktop_.height};
        return on ? size : Point{kGameWidth, kGameHeight};
    }

private:
    FakeWindowSystem& system_;
    GameWindow& window_;
};

// The picture starts as opaque black, so pixels can be read before the first paint. Two modes
// repeat a listed size with one other value changed, so code that goes by size alone meets
// duplicates.
FakeWindowSystem::FakeWindowSystem()
    : screen_(static_cast<size_t>(kGameWidth) * kGameHeight, 0xFF000000u),
      modes_{{800, 600, 32, 60},  {1024, 768, 32, 60},  {1280, 720, 32, 60},  {1280, 1024, 32, 60},
             {1600, 900, 32, 60}, {1920, 1080, 32, 60}, {1920, 1080, 32, 50}, {1280, 720, 16, 60}},
      desktop_{1920, 1080, 32, 60} {}

FakeWindowSystem::~FakeWindowSystem() = default;

// There is one main window at a time: a second call returns null until the first window's peer is
// destroyed. The caller owns the window, and window_ only observes it.
std::unique_ptr<GameWindow> FakeWindowSystem::CreateMainWindow() {
    if (window_)
        return nullptr;
    auto window = std::make_unique<GameWindow>();
    window->AttachPeer(std::make_unique<Peer>(*this, *window));
    window_ = window.get();
    return window;
}

void FakeWindowSystem::Pump() {
    PumpOnce();
}

// A repaint alone does not count as work, so Run still treats such a pump as idle and moves on to
// the script.
bool FakeWindowSystem::PumpOnce() {
    bool did = RunDueScripted();
    // Only what was waiting: a message posted by a handler waits for the next pump.
    for (size_t n = window_ ? window_->PendingMessages() : 0; n > 0 && window_; --n) {
        if (!window_->DispatchPosted())
            break;
        did = true;
    }
    // Painting comes last, so one paint shows what the actions and messages above have changed.
    if (repaintPending_)
        PaintNow();
    return did;
}

// Quit is looked at only between pumps, so the pump in which it is called still finishes its
// messages and repaint. A Quit made before Run makes it return at once.
int FakeWindowSystem::Run() {
    while (!quitRequested_) {
        if (PumpOnce())
            continue;
        if (script_.empty())
            return kStalled;
        // Nothing moves: the program waits for the player, so the next event comes now.
        Scripted next = std::move(script_.front());
        // The front entry is taken in the order of scheduling, even if a later one has an earlier
        // time. A frame entry runs here although its frame was not presented yet.
        script_.pop_front();
        if (next.timeMs) {
            const uint32_t now = GetClock().NowMs();
            // The signed difference holds when the 32-bit clock wraps: a target of 5 with the
            // clock at 0xFFFFFFFB sleeps 10 ms. A time already past gives a negative value and no
            // sleep.
            if (static_cast<int32_t>(*next.timeMs - now) > 0)
                GetClock().SleepMs(*next.timeMs - now);
        }
        next.action();
    }
    // Cleared on the way out so that Run can be called again; the code itself stays readable.
    quitRequested_ = false;
    return quitCode_;
}

// The first code wins while a quit is pending: Quit(3) followed by the Quit(0) of a closing window
// leaves 3.
void FakeWindowSystem::Quit(int code) {
    if (!quitRequested_)
        quitCode_ = code;
    quitRequested_ = true;
}

void FakeWindowSystem::SetApplicationTitle(std::string_view cp932) {
    title_ = Cp932ToUtf8(cp932);
}

uint32_t FakeWindowSystem::PixelAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= kGameWidth || y >= kGameHeight)
        return 0;
    return screen_[static_cast<size_t>(y) * kGameWidth + x];
}

uint32_t FakeWindowSystem::ClientPixelAt(int32_t x, int32_t y) const {
    if (!window_)
        return PixelAt(x, y);
    const Point size = window_->ClientSize();
    if (x < 0 || y < 0 || x >= size.x || y >= size.y)
        return 0;
    // The area saved by the last paint is used, not the window's present one, because only that
    // one fits the saved pixels.
    const GameArea area = paintedArea_;
    const int32_t ax = x - area.origin.x, ay = y - area.origin.y;
    if (ax < 0 || ay < 0 || ax >= area.size.x || ay >= area.size.y)
        return 0xFF000000u;
    // For an area of 1440x1080 at (240, 0), client point (250, 3) is column 10 of row 3, index 3 *
    // 1440 + 10 = 4330. A point with x = 100 lies in the band and has already returned black.
    const size_t at = static_cast<size_t>(ay) * area.size.x + ax;
    return at < shownArea_.size() ? shownArea_[at] : 0xFF000000u;
}

// The request is dropped even when nothing can be painted, so one made under a movie is not made
// up for later. Picture, area picture and area are copied together to keep the pixel queries
// consistent.
void FakeWindowSystem::PaintNow() {
    repaintPending_ = false;
    if (!window_ || window_->MovieCovering())
        return;
    screen_ = window_->Screen();
    shownArea_ = window_->ShownArea();
    paintedArea_ = window_->Area();
    ++paints_;
}

// AtFrame and AtTime each fill just one of the two fields, which is why timeMs is read without a
// check. A frame entry is never due without a window. Times must lie less than 2^31 ms ahead, or
// the signed difference takes them for past.
bool FakeWindowSystem::IsDue(const Scripted& s) const {
    if (s.frame)
        return window_ && window_->PresentCount() >= *s.frame;
    return static_cast<int32_t>(GetClock().NowMs() - *s.timeMs) >= 0;
}

bool FakeWindowSystem::RunDueScripted() {
    bool ran = false;
    // At most the entries that were there: an action that schedules more leaves them for the
    // next pump.
    for (size_t budget = script_.size(); budget > 0; --budget) {
        // The search starts from the front after each action, since that action may have added
        // entries, moved the clock or presented frames. Entries due together run in the order they
        // were scheduled.
        auto it = std::find_if(script_.begin(), script_.end(),
                               [this](const Scripted& s) { return IsDue(s); });
        if (it == script_.end())
            break;
        auto action = std::move(it->action);
        // Erased before the call: the action may add entries, which would invalidate the iterator,
        // or pump again, which would run the same entry twice.
        script_.erase(it);
        action();
        ran = true;
    }
    return ran;
}

void FakeWindowSystem::AtFrame(uint32_t frame, std::function<void()> action) {
    script_.push_back({frame, std::nullopt, std::move(action)});
}

void FakeWindowSystem::AtTime(uint32_t ms, std::function<void()> action) {
    script_.push_back({std::nullopt, ms, std::move(action)});
}

void FakeWindowSystem::KeyDown(uint32_t frame, Key key, uint8_t modifiers, bool repeat) {
    AtFrame(frame, [this, key, modifiers, repeat] {
        // The window is looked up when the event runs, not when it is scheduled, so input can be
        // scripted before the window exists and does nothing once it is gone.
        if (window_)
            window_->DeliverKeyDown({key, modifiers, repeat, false});
    });
}

void FakeWindowSystem::KeyUp(uint32_t frame, Key key, uint8_t modifiers) {
    AtFrame(frame, [this, key, modifiers] {
        if (window_)
            window_->DeliverKeyUp({key, modifiers, false, false});
    });
}

void FakeWindowSystem::Click(uint32_t frame, MouseButton button, Point client, uint8_t modifiers) {
    AtFrame(frame, [this, button, client, modifiers] {
        cursor_ = client;
        if (window_)
            window_->DeliverMouseDown(button, client, modifiers);
        // Tested again because the handler of the press may have destroyed the window.
        if (window_)
            window_->DeliverMouseUp(button, client, modifiers);
    });
}

void FakeWindowSystem::ButtonDown(uint32_t frame, MouseButton button, Point client,
                                  uint8_t modifiers) {
    AtFrame(frame, [this, button, client, modifiers] {
        cursor_ = client;
        if (window_)
            window_->DeliverMouseDown(button, client, modifiers);
    });
}

void FakeWindowSystem::ButtonUp(uint32_t frame, MouseButton button, Point client,
                                uint8_t modifiers) {
    AtFrame(frame, [this, button, client, modifiers] {
        cursor_ = client;
        if (window_)
            window_->DeliverMouseUp(button, client, modifiers);
    });
}

void FakeWindowSystem::MoveMouse(uint32_t frame, Point client) {
    AtFrame(frame, [this, client] {
        cursor_ = client;
        // The modifiers are those set at the time the move runs, while clicks and keys carry the
        // ones given when they were scheduled.
        if (window_)
            window_->DeliverMouseMove(client, modifiers_);
    });
}

void FakeWindowSystem::Wheel(uint32_t frame, int32_t notches, uint8_t modifiers, Point client) {
    // One notch is a delta of 120: 2 notches deliver 240, and 500 are cut to 100 and deliver
    // 12000.
    notches = std::clamp(notches, -100, 100);
    AtFrame(frame, [this, notches, modifiers, client] {
        if (window_)
            window_->DeliverWheelDelta(notches * 120, modifiers, client);
    });
}

void FakeWindowSystem::CloseBox(uint32_t frame) {
    AtFrame(frame, [this] {
        if (window_)
            window_->HandleCloseEvent();
    });
}

void FakeWindowSystem::SetActiveAt(uint32_t frame, bool applicationActive, bool windowActive) {
    AtFrame(frame, [this, applicationActive, windowActive] {
        SetActive(applicationActive, windowActive);
    });
}

void FakeWindowSystem::Drop(uint32_t frame, std::vector<std::string> paths) {
    AtFrame(frame, [this, paths = std::move(paths)] {
        if (window_)
            window_->DeliverDrop(paths);
    });
}

// Both fields are set before the window hears of it, so its handler sees the new state. A change
// of the window's focus alone is not delivered; it only shows in the peer's IsActive.
void FakeWindowSystem::SetActive(bool applicationActive, bool windowActive) {
    const bool changed = applicationActive != applicationActive_;
    applicationActive_ = applicationActive;
    windowActive_ = windowActive;
    if (changed && window_)
        window_->DeliverActivation(applicationActive);
}

void FakeWindowSystem::SetModes(std::vector<ScreenMode> modes, ScreenMode desktop,
                                bool switchesModes) {
    modes_ = std::move(modes);
    desktop_ = desktop;
    switchesModes_ = switchesModes;
}

BoxResult FakeDialogs::ShowMessageBox(const MessageBoxRequest& request) {
    boxes.push_back(request);
    // Our own box takes the focus from the main window while it is open.
    const bool windowWasActive = system && system->WindowActive();
    if (system)
        system->SetActive(system->IsApplicationActive(), false);
    if (whileOpen)
        whileOpen(request);
    // The application's state is read afresh, so a switch made by whileOpen stays in force. When a
    // box opens inside another, the inner one puts back false and leaves it to the outer one to
    // return the focus.
    if (system)
        system->SetActive(system->IsApplicationActive(), windowWasActive);
    if (request.buttons == BoxButtons::Ok)
        return BoxResult::Ok;
    // OK boxes have returned above without using up an answer, so the queue needs entries for
    // questions only.
    if (answers.empty())
        return BoxResult::No;
    const BoxResult answer = answers.front();
    answers.pop_front();
    return answer;
}

void FakeDialogs::ShowScriptError(const std::string& lineCaption,
                                  const std::vector<std::string>& memoLines) {
    scriptErrors.push_back({lineCaption, memoLines});
}

std::vector<std::string> FakeWindowSystem::MenuBarText() const {
    return menuBar_ ? Menu::Describe(menuBar_->Items()) : std::vector<std::string>{};
}

void FakeWindowSystem::ChooseMenuItem(uint32_t frame, int32_t id) {
    AtFrame(frame, [this, id] {
        // The id goes straight to the window, without a check that the shown bar has such an
        // entry.
        if (window_)
            window_->ChooseMenuItem(id);
    });
}

} // namespace platform
