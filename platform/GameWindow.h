// The program's main window: an 800x600 game area, the window's own queue of posted messages,
// presentation of frames, input events and the close request. The behaviour that does not
// depend on the toolkit lives here; a backend (Qt, or the fake one of the tests) supplies a
// WindowPeer for the rest and calls the Deliver and Handle operations from its events.
#pragma once

#include "platform/CursorFile.h"
#include "platform/Input.h"
#include "platform/PictureScaler.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Menu;

constexpr int32_t kGameWidth = 800;
constexpr int32_t kGameHeight = 600;

// The window messages the program posts to its own main window.
constexpr uint32_t WM_USER = 0x0400;

// Where the game area lies in the client area, and its size there: kGameWidth x kGameHeight,
// or larger where full screen scales the game up.
struct GameArea {
    Point origin;
    Point size{kGameWidth, kGameHeight};
};

// How full screen fills a client larger than the game area: the game area centred at its own
// size (the screen was switched to a mode that suits it), or scaled up to the largest size
// that fits with its shape kept, centred (the screen keeps its own size).
enum class AreaFit { Centred, Scaled };

// A frame to present: 32-bit pixels 0xAARRGGBB, rows top-down, pitch in bytes. The alpha byte
// is ignored: frames show opaque. The shake offsets move the picture inside the game area; a
// vertical one wins over a horizontal one, and what the shift uncovers is black.
struct FrameView {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitchBytes = 0;
    int32_t shakeX = 0;
    int32_t shakeY = 0;
};

// The window's icon: width x height pixels 0xAARRGGBB (straight alpha), rows top-down.
struct IconPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};
// Sides beyond this are no icon.
inline constexpr int32_t kMaxIconSide = 256;

// What the program is told. Every call comes on the UI thread from inside a pump or a Show or
// close call; handlers set flags, requests and input bits, and may pump again.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    // Once, at the first showing, before any posted message is handled.
    virtual void OnShown() {}
    virtual void OnPostedMessage(uint32_t /*message*/, intptr_t /*param*/) {}
    // A request to close (close box, window manager, RequestClose). True lets the window
    // close; the handler may ask a question first.
    virtual bool OnCloseRequest() { return true; }
    // The application as a whole gained (true) or lost the foreground.
    virtual void OnActivationChanged(bool /*applicationActive*/) {}
    virtual void OnKeyDown(const KeyEvent&) {}
    virtual void OnKeyUp(const KeyEvent&) {}
    virtual void OnMouseDown(const MouseEvent&) {}
    virtual void OnMouseUp(const MouseEvent&) {}
    virtual void OnMouseMove(const MouseEvent&) {}
    virtual void OnWheel(const WheelEvent&) {}
    // After the right button went up (following its OnMouseUp).
    virtual void OnContextMenu(const MouseEvent&) {}
    // Local files dropped on the window (native UTF-8 paths), only while drops are accepted.
    virtual void OnFilesDropped(const std::vector<std::string>& /*paths*/) {}
};

// The toolkit side of one window.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void SetCaption(const std::string& utf8) = 0;
    // The icon of the window and of the application (a picture checked by GameWindow).
    virtual void SetIcon(const IconPicture& icon) = 0;
    virtual void Show() = 0;
    virtual bool IsMinimized() const = 0;
    virtual void Restore() = 0;
    virtual void Raise() = 0;
    // Thread-safe: arrange for GameWindow::DispatchPosted to be called once from the event
    // loop. A backend whose pump drains the queue itself may do nothing.
    virtual void WakeForMessage() = 0;
    // Show GameWindow::Screen(); now = before returning, else at the next pass of the loop.
    virtual void Repaint(bool now) = 0;
    // Runs GameWindow::HandleCloseEvent the way the toolkit closes a window.
    virtual void RequestClose() = 0;
    // The window closed for good: hide it and let the application's loop end once control
    // returns to it.
    virtual void Closed() = 0;
    virtual bool IsActive() const = 0;
    virtual Point CursorPosition() const = 0;
    virtual void SetAcceptDrops(bool accept) = 0;
    // The pointer's look over the game area: the picture (stepping through an animated one on
    // its own), or the standard arrow for null. The image stays alive until the next call.
    virtual void SetCursor(const CursorImage* /*cursor*/) {}
    // Full screen: a borderless window over the whole screen, the client area `size` where
    // the toolkit allows it; back: the 800 x 600 client in a framed window, centred on the
    // screen. Returns the client size the window now has.
    virtual Point SetFullScreen(bool on, Point size) {
        return on ? size : Point{kGameWidth, kGameHeight};
    }
    // The menu bar above the game area (null: none). The model outlives the window or is
    // taken away first; MenuBarChanged follows every change of it.
    virtual void SetMenuBar(Menu* /*menu*/) {}
    virtual void MenuBarChanged() {}
    // The bar's height in pixels while the window shows it above the game area; 0 without.
    virtual int32_t MenuBarHeight() const { return 0; }
    // Full screen: the bar shows over the top of the screen while revealed.
    virtual void RevealMenuBar(bool /*revealed*/) {}
    // Shows the shown entries of the menu at the client point and waits for the player: the
    // id of the chosen item, 0 when the menu was closed without a choice.
    virtual int32_t PopupMenu(const Menu& /*menu*/, Point /*client*/) { return 0; }
};

class GameWindow {
public:
    GameWindow();
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // By the backend that made the window.
    void AttachPeer(std::unique_ptr<WindowPeer> peer);
    WindowPeer* Peer() const { return peer_.get(); }

    // Not owned; null stops the events.
    void SetListener(WindowListener* listener) { listener_ = listener; }

    void SetCaption(std::string_view cp932);
    const std::string& CaptionUtf8() const { return caption_; }
    // False for a picture without pixels, larger than kMaxIconSide or of the wrong size.
    bool SetIcon(const IconPicture& icon);

    // The first call runs OnShown and then lets posted messages through.
    void Show();
    bool WasShown() const { return shown_; }
    bool IsMinimized() const;
    void Restore();
    void Raise();

    // Thread-safe. Messages are handled in the order posted, one per pass of the event loop,
    // also inside nested pumps; none is handled before the first showing or after closing.
    void Post(uint32_t message, intptr_t param = 0);
    size_t PendingMessages() const;

    // A close request as from the close box: the listener decides at once; true when the
    // window is now closed. A request while the listener is still deciding is refused.
    bool RequestClose();
    // Closes without asking the listener.
    void CloseWithoutAsking();
    bool IsClosed() const { return closed_; }

    // The application is active and this window is its active window (false while one of
    // our own dialogs has the focus).
    bool IsActive() const;

    // Copies the frame (shifted by its shake offsets) and shows it, before returning when
    // immediately is set. False when the frame is unusable (nothing changes then).
    bool Present(const FrameView& frame, bool immediately = true);
    // Shows the last frame again at the next pass of the loop.
    void Repaint();
    // While a movie covers the window, painting leaves the window alone.
    void SetMovieCovering(bool covering) { movieCovering_ = covering; }
    bool MovieCovering() const { return movieCovering_; }
    uint32_t PresentCount() const { return presentCount_; }
    // The game's picture as the window shows it: kGameWidth x kGameHeight pixels 0xFFRRGGBB
    // (black before the first frame).
    const std::vector<uint32_t>& Screen() const { return screen_; }
    // The same at the game area's size in the client (Area().size), what painting puts there.
    const std::vector<uint32_t>& ShownArea() const { return scaled_.empty() ? screen_ : scaled_; }

    // Full screen with a client of width x height (sizes below the game area count as the
    // game area; the toolkit may give another size): the game area fitted into the client
    // the toolkit gave, black bands around it. Off: the 800 x 600 client, game area at its
    // top left, the window centred on the screen.
    void SetFullScreen(bool on, int32_t width = kGameWidth, int32_t height = kGameHeight,
                       AreaFit fit = AreaFit::Scaled);
    bool IsFullScreen() const { return fullScreen_; }
    Point ClientSize() const { return clientSize_; }
    // Where the window's top edge is asked to be in full screen (the caption and menu bar
    // above the screen or slid into view).
    void SetFullScreenTop(int32_t top) { fullScreenTop_ = top; }
    int32_t FullScreenTop() const { return fullScreenTop_; }

    GameArea Area() const { return area_; }
    // A size below the game area's counts as the game area's.
    void SetArea(const GameArea& area);
    // Relative to the game area's origin and divided by its scale, truncated toward zero:
    // points left of or above the area are negative, right of or below it 800 or 600 and more.
    Point ClientToGame(Point client) const;
    // The pointer now, in client coordinates.
    Point CursorPosition() const;
    // The position of the last mouse event, in client coordinates.
    Point LastMousePosition() const { return lastMouse_; }

    void SetAcceptDrops(bool accept);
    bool AcceptsDrops() const { return acceptDrops_; }

    // The pointer over the game area: a cursor picture, or null for the standard arrow.
    void SetCursor(std::shared_ptr<const CursorImage> cursor);
    const CursorImage* Cursor() const { return cursor_.get(); }

    // The menu bar (not owned; null takes it away). Its changes show at once.
    void SetMenuBar(Menu* menu);
    Menu* MenuBar() const { return menuBar_; }
    // The model of the bar changed: the backend shows it anew.
    void MenuBarChanged();
    int32_t MenuBarHeight() const;
    // In full screen the bar is off the screen unless revealed (the pointer at the top edge).
    void RevealMenuBar(bool revealed);
    bool MenuBarRevealed() const { return menuBarRevealed_; }
    // The popup menu at the client point; returns once it has closed, after the chosen item's
    // handler has run. The chosen id, 0 for none (also after the window closed).
    int32_t PopupMenu(Menu& menu, Point client);
    // The player chose an item of the menu bar.
    bool ChooseMenuItem(int32_t id);

    // ---- Backend side ----
    // Handles the oldest posted message; false when there is none or it may not run yet.
    bool DispatchPosted();
    // A close event from the toolkit: asks the listener (unless closing without asking) and
    // returns whether the window may close; on true the window is closed.
    bool HandleCloseEvent();
    void DeliverKeyDown(const KeyEvent& e);
    void DeliverKeyUp(const KeyEvent& e);
    void DeliverMouseDown(MouseButton button, Point client, uint8_t modifiers);
    void DeliverMouseUp(MouseButton button, Point client, uint8_t modifiers);
    void DeliverMouseMove(Point client, uint8_t modifiers);
    // Wheel rotation in eighths of a degree (120 per notch, positive away from the player);
    // smaller steps add up, one event per whole notch.
    void DeliverWheelDelta(int32_t delta, uint8_t modifiers, Point client);
    void DeliverDrop(const std::vector<std::string>& paths);
    void DeliverActivation(bool applicationActive);

private:
    struct Posted {
        uint32_t message;
        intptr_t param;
    };
    MouseEvent MakeMouseEvent(MouseButton button, Point client, uint8_t modifiers) const;
    bool Listening() const { return listener_ && !closed_; }

    // Before the peer, which may show the cursor until it is gone.
    std::shared_ptr<const CursorImage> cursor_;
    std::unique_ptr<WindowPeer> peer_;
    WindowListener* listener_ = nullptr;
    Menu* menuBar_ = nullptr;
    bool menuBarRevealed_ = false;
    std::string caption_;

    mutable std::mutex queueLock_;
    std::deque<Posted> queue_;

    bool shown_ = false;
    bool showing_ = false;
    bool closed_ = false;
    bool deciding_ = false;
    bool closeWithoutAsking_ = false;
    bool movieCovering_ = false;
    bool acceptDrops_ = false;
    bool activationKnown_ = false;
    bool applicationActive_ = false;
    int32_t wheelRemainder_ = 0;
    uint32_t presentCount_ = 0;
    bool fullScreen_ = false;
    Point clientSize_{kGameWidth, kGameHeight};
    int32_t fullScreenTop_ = 0;
    GameArea area_;
    Point lastMouse_;
    std::vector<uint32_t> screen_;
    // The game area's picture where it is scaled (empty at the game's own size).
    PictureScaler scaler_;
    std::vector<uint32_t> scaled_;
};

} // namespace platform
