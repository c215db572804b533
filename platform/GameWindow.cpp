#include "platform/GameWindow.h"

#include "platform/Menu.h"
#include "platform/Text.h"

#include <algorithm>

namespace platform {
namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int32_t kNotch = 120;
// A toolkit may report a whole fling as one event; more notches than this at once are noise.
constexpr int32_t kMostNotchesAtOnce = 100;

// The frame as painting shows it: shifted by the shake offsets (a vertical one wins), what the
// shift uncovers black, every pixel opaque.
void ComposeScreen(const FrameView& f, uint32_t* dst) {
    int32_t dx = 0, dy = 0;
    if (f.shakeY != 0)
        dy = std::clamp(f.shakeY, -kGameHeight, kGameHeight);
    else
        dx = std::clamp(f.shakeX, -kGameWidth, kGameWidth);
    const auto* base = reinterpret_cast<const uint8_t*>(f.pixels);
    const int32_t x0 = std::max(0, dx);
    const int32_t x1 = std::clamp(f.width + dx, x0, kGameWidth);
    for (int32_t y = 0; y < kGameHeight; ++y) {
        uint32_t* row = dst + static_cast<size_t>(y) * kGameWidth;
        const int32_t sy = y - dy;
        if (sy < 0 || sy >= f.height || x0 >= x1) {
            std::fill(row, row + kGameWidth, kOpaqueBlack);
            continue;
        }
        const auto* src =
            reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(sy) * f.pitchBytes);
        std::fill(row, row + x0, kOpaqueBlack);
        for (int32_t x = x0; x < x1; ++x)
            row[x] = src[x - dx] | kOpaqueBlack;
        std::fill(row + x1, row + kGameWidth, kOpaqueBlack);
    }
}

} // namespace

GameWindow::GameWindow() : screen_(static_cast<size_t>(kGameWidth) * kGameHeight, kOpaqueBlack) {}

GameWindow::~GameWindow() = default;

void GameWindow::AttachPeer(std::unique_ptr<WindowPeer> peer) {
    peer_ = std::move(peer);
}

void GameWindow::SetCaption(std::string_view cp932) {
    caption_ = Cp932ToUtf8(cp932);
    if (peer_)
        peer_->SetCaption(caption_);
}

bool GameWindow::SetIcon(const IconPicture& icon) {
    if (!peer_ || icon.width <= 0 || icon.height <= 0 || icon.width > kMaxIconSide ||
        icon.height > kMaxIconSide ||
        icon.pixels.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height))
        return false;
    peer_->SetIcon(icon);
    return true;
}

void GameWindow::Show() {
    if (!peer_ || closed_)
        return;
    peer_->Show();
    if (shown_ || showing_)
        return;
    // Messages stay queued while the listener's first-show work runs, even if it pumps.
    showing_ = true;
    if (listener_)
        listener_->OnShown();
    showing_ = false;
    shown_ = true;
    // Wake-ups consumed before the first showing found nothing to do: give every waiting
    // message its own again.
    for (size_t n = PendingMessages(); n > 0; --n)
        peer_->WakeForMessage();
}

bool GameWindow::IsMinimized() const {
    return peer_ && peer_->IsMinimized();
}

void GameWindow::Restore() {
    if (peer_ && !closed_)
        peer_->Restore();
}

void GameWindow::Raise() {
    if (peer_ && !closed_)
        peer_->Raise();
}

void GameWindow::Post(uint32_t message, intptr_t param) {
    {
        std::lock_guard<std::mutex> hold(queueLock_);
        queue_.push_back({message, param});
    }
    if (peer_)
        peer_->WakeForMessage();
}

size_t GameWindow::PendingMessages() const {
    std::lock_guard<std::mutex> hold(queueLock_);
    return queue_.size();
}

bool GameWindow::DispatchPosted() {
    if (!shown_ || closed_)
        return false;
    Posted p;
    {
        std::lock_guard<std::mutex> hold(queueLock_);
        if (queue_.empty())
            return false;
        p = queue_.front();
        queue_.pop_front();
    }
    // The handler may run for the rest of the program (the main loop) and pump again; the
    // message is off the queue by then, so nested pumps go on with the next one.
    if (listener_)
        listener_->OnPostedMessage(p.message, p.param);
    return true;
}

bool GameWindow::RequestClose() {
    if (closed_)
        return true;
    if (deciding_ || !peer_)
        return false;
    peer_->RequestClose();
    return closed_;
}

void GameWindow::CloseWithoutAsking() {
    closeWithoutAsking_ = true;
    // While the listener is deciding, its request closes the window once it returns.
    if (!closed_ && !deciding_ && peer_)
        peer_->RequestClose();
}

bool GameWindow::HandleCloseEvent() {
    if (closed_)
        return true;
    // The question of the first request is still open: a second one does not stack on it.
    if (deciding_)
        return false;
    bool allow = true;
    if (!closeWithoutAsking_ && listener_) {
        deciding_ = true;
        allow = listener_->OnCloseRequest();
        deciding_ = false;
    }
    // A close without asking that came while the question was open wins over its answer.
    if (closeWithoutAsking_)
        allow = true;
    if (!allow)
        return false;
    closed_ = true;
    if (peer_)
        peer_->Closed();
    return true;
}

bool GameWindow::IsActive() const {
    return peer_ && !closed_ && peer_->IsActive();
}

bool GameWindow::Present(const FrameView& frame, bool immediately) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.pitchBytes % 4 != 0 ||
        static_cast<int64_t>(frame.pitchBytes) < static_cast<int64_t>(frame.width) * 4)
        return false;
    ComposeScreen(frame, screen_.data());
    if (!scaled_.empty())
        scaler_.Scale(screen_.data(), scaled_.data());
    ++presentCount_;
    if (peer_ && !closed_)
        peer_->Repaint(immediately);
    return true;
}

void GameWindow::Repaint() {
    if (peer_ && !closed_)
        peer_->Repaint(false);
}

void GameWindow::SetFullScreen(bool on, int32_t width, int32_t height, AreaFit fit) {
    const Point wanted{std::max(width, kGameWidth), std::max(height, kGameHeight)};
    Point client = peer_ ? peer_->SetFullScreen(on, wanted) : (on ? wanted : Point{});
    if (!on)
        client = {kGameWidth, kGameHeight};
    // A toolkit that gave less than the game area still shows the game from the top left.
    client = {std::max(client.x, kGameWidth), std::max(client.y, kGameHeight)};
    fullScreen_ = on;
    clientSize_ = client;
    fullScreenTop_ = 0;
    if (menuBarRevealed_)
        RevealMenuBar(false);
    GameArea area;
    if (on && fit == AreaFit::Scaled) {
        // The largest size of the game's shape that fits, rounded to whole pixels along the
        // side that does not fill the client.
        if (int64_t{client.x} * kGameHeight >= int64_t{client.y} * kGameWidth)
            area.size = {static_cast<int32_t>((int64_t{client.y} * kGameWidth + kGameHeight / 2) /
                                              kGameHeight),
                         client.y};
        else
            area.size = {client.x,
                         static_cast<int32_t>((int64_t{client.x} * kGameHeight + kGameWidth / 2) /
                                              kGameWidth)};
    }
    if (on)
        area.origin = {client.x / 2 - area.size.x / 2, client.y / 2 - area.size.y / 2};
    SetArea(area);
}

void GameWindow::SetArea(const GameArea& area) {
    area_ = {area.origin, {std::max(area.size.x, kGameWidth), std::max(area.size.y, kGameHeight)}};
    if (area_.size == Point{kGameWidth, kGameHeight}) {
        scaled_ = {};
        return;
    }
    if (scaler_.ToWidth() != area_.size.x || scaler_.ToHeight() != area_.size.y)
        scaler_.Prepare(kGameWidth, kGameHeight, area_.size.x, area_.size.y);
    scaled_.resize(static_cast<size_t>(area_.size.x) * area_.size.y);
    // The last frame at the new size, for the paint that comes before the next one.
    scaler_.Scale(screen_.data(), scaled_.data());
}

Point GameWindow::ClientToGame(Point client) const {
    const int64_t x = (int64_t{client.x} - area_.origin.x) * kGameWidth / area_.size.x;
    const int64_t y = (int64_t{client.y} - area_.origin.y) * kGameHeight / area_.size.y;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

Point GameWindow::CursorPosition() const {
    return peer_ ? peer_->CursorPosition() : lastMouse_;
}

void GameWindow::SetAcceptDrops(bool accept) {
    acceptDrops_ = accept;
    if (peer_)
        peer_->SetAcceptDrops(accept);
}

void GameWindow::SetCursor(std::shared_ptr<const CursorImage> cursor) {
    // An image without a picture to show counts as none.
    if (cursor && cursor->frames.empty())
        cursor.reset();
    if (peer_)
        peer_->SetCursor(cursor.get());
    cursor_ = std::move(cursor);
}

MouseEvent GameWindow::MakeMouseEvent(MouseButton button, Point client, uint8_t modifiers) const {
    return {button, client, ClientToGame(client), modifiers};
}

void GameWindow::DeliverKeyDown(const KeyEvent& e) {
    if (Listening())
        listener_->OnKeyDown(e);
}

void GameWindow::DeliverKeyUp(const KeyEvent& e) {
    if (Listening())
        listener_->OnKeyUp(e);
}

void GameWindow::DeliverMouseDown(MouseButton button, Point client, uint8_t modifiers) {
    lastMouse_ = client;
    if (Listening())
        listener_->OnMouseDown(MakeMouseEvent(button, client, modifiers));
}

void GameWindow::DeliverMouseUp(MouseButton button, Point client, uint8_t modifiers) {
    lastMouse_ = client;
    if (!Listening())
        return;
    const MouseEvent e = MakeMouseEvent(button, client, modifiers);
    listener_->OnMouseUp(e);
    if (button == MouseButton::Right && Listening())
        listener_->OnContextMenu(e);
}

void GameWindow::DeliverMouseMove(Point client, uint8_t modifiers) {
    lastMouse_ = client;
    if (Listening())
        listener_->OnMouseMove(MakeMouseEvent(MouseButton::Left, client, modifiers));
}

void GameWindow::DeliverWheelDelta(int32_t delta, uint8_t modifiers, Point client) {
    if (!Listening() || delta == 0)
        return;
    delta = std::clamp(delta, -kNotch * kMostNotchesAtOnce, kNotch * kMostNotchesAtOnce);
    // A turn the other way starts afresh instead of paying off what the last one left.
    if (wheelRemainder_ != 0 && (delta > 0) != (wheelRemainder_ > 0))
        wheelRemainder_ = 0;
    wheelRemainder_ += delta;
    while (wheelRemainder_ >= kNotch || wheelRemainder_ <= -kNotch) {
        const int8_t direction = wheelRemainder_ > 0 ? 1 : -1;
        wheelRemainder_ -= direction * kNotch;
        listener_->OnWheel({direction, modifiers, client, ClientToGame(client)});
        if (!Listening())
            break;
    }
}

void GameWindow::DeliverDrop(const std::vector<std::string>& paths) {
    if (acceptDrops_ && !paths.empty() && Listening())
        listener_->OnFilesDropped(paths);
}

void GameWindow::DeliverActivation(bool applicationActive) {
    if (activationKnown_ && applicationActive == applicationActive_)
        return;
    activationKnown_ = true;
    applicationActive_ = applicationActive;
    if (Listening())
        listener_->OnActivationChanged(applicationActive);
}

void GameWindow::SetMenuBar(Menu* menu) {
    menuBar_ = menu;
    if (peer_)
        peer_->SetMenuBar(menu);
}

void GameWindow::MenuBarChanged() {
    if (peer_ && menuBar_)
        peer_->MenuBarChanged();
}

int32_t GameWindow::MenuBarHeight() const {
    return peer_ && menuBar_ ? peer_->MenuBarHeight() : 0;
}

void GameWindow::RevealMenuBar(bool revealed) {
    if (revealed == menuBarRevealed_)
        return;
    menuBarRevealed_ = revealed;
    if (peer_)
        peer_->RevealMenuBar(revealed);
}

int32_t GameWindow::PopupMenu(Menu& menu, Point client) {
    if (!peer_ || closed_)
        return 0;
    const int32_t id = peer_->PopupMenu(menu, client);
    // The choice acts once the menu has gone, as a click on it would; not after the window
    // closed meanwhile.
    if (id == 0 || closed_)
        return 0;
    menu.Choose(id);
    return id;
}

bool GameWindow::ChooseMenuItem(int32_t id) {
    return menuBar_ && !closed_ && menuBar_->Choose(id);
}

} // namespace platform
