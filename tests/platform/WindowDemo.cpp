// Opens the real main window and runs a main loop in it the way the program does: the first
// message is posted before the window shows, its handler posts the main loop, and the loop
// presents frames and pumps until the window is closed. Prints what the window reports.
//   window_demo [seconds]   (0 = until closed; the close box then asks first)
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/WindowSystem.h"
#include "platform/qt/QtWindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using platform::WM_USER;

// Everything hangs on terminating_: a Yes to the close question or the end of the time limit sets
// it, and MainLoop leaves at its next check. The callbacks arrive from the pumps that MainLoop
// itself makes.
class Demo : public platform::WindowListener {
public:
    Demo(platform::GameWindow& window, uint32_t seconds) : window_(window), seconds_(seconds) {}

    void OnShown() override { std::printf("shown\n"); }
    bool OnCloseRequest() override {
        // Once the end is decided, a further request is granted without a second question.
        if (terminating_)
            return true;
        terminating_ =
            platform::ShowMessageBox(CP932("本当に終了してもよろしいですか？"), CP932("確認"),
                                     platform::BoxIcon::Question, platform::BoxButtons::YesNo,
                                     true) == platform::BoxResult::Yes;
        return terminating_;
    }
    void OnPostedMessage(uint32_t message, intptr_t) override {
        std::printf("message WM_USER+%u\n", message - WM_USER);
        // The first message only posts the next one, whose handler runs the main loop. That
        // handler does not return until the demo ends, so later events depend on the pumps inside
        // it.
        if (message == WM_USER)
            window_.Post(WM_USER + 1);
        else if (message == WM_USER + 1)
            MainLoop();
    }
    void OnKeyDown(const platform::KeyEvent& e) override {
        std::printf("key down %d mods %d%s\n", static_cast<int>(e.key), e.modifiers,
                    e.repeat ? " repeat" : "");
        if (e.key == platform::Key::Escape)
            window_.RequestClose();
    }
    void OnMouseDown(const platform::MouseEvent& e) override {
        std::printf("button %d at %d,%d\n", static_cast<int>(e.button), e.game.x, e.game.y);
    }
    void OnWheel(const platform::WheelEvent& e) override { std::printf("wheel %d\n", e.direction); }
    void OnContextMenu(const platform::MouseEvent&) override { std::printf("context menu\n"); }

private:
    void MainLoop() {
        auto& clock = platform::GetClock();
        const uint32_t start = clock.NowMs();
        std::vector<uint32_t> frame(800 * 600);
        for (uint32_t n = 0; !terminating_; ++n) {
            platform::PumpEvents();
            // The pump may have run the close question and got a Yes, so the flag is checked again
            // before another frame is drawn for a closed window.
            if (terminating_)
                break;
            Draw(frame, n);
            // The picture jumps down 3 rows in every other group of eight frames: 0 to 7 are
            // unshaken, 8 to 15 are shifted, 16 to 23 are unshaken again.
            window_.Present({frame.data(), 800, 600, 800 * 4, 0, (n / 8) % 2 ? 3 : 0});
            clock.SleepMs(16);
            // A limit of 0 switches this check off, and the default of 5 ends the loop once 5000
            // ms have passed.
            if (seconds_ && clock.NowMs() - start >= seconds_ * 1000) {
                terminating_ = true;
                window_.CloseWithoutAsking();
            }
        }
        std::printf("main loop ended\n");
    }
    // A gradient with eight colour bars across the top and a square that moves.
    static void Draw(std::vector<uint32_t>& f, uint32_t n) {
        static const uint32_t bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                         0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                // Red grows from 0 at x = 0 to 255 at x = 799, green likewise from the top row to
                // the bottom one, and blue stays at 0x40.
                uint32_t c = (static_cast<uint32_t>(x * 255 / 799) << 16) |
                             (static_cast<uint32_t>(y * 255 / 599) << 8) | 0x40;
                if (y < 100)
                    c = bars[x / 100];
                f[y * 800 + x] = c; // alpha 0 on purpose: it must show opaque
            }
        // The left edge moves 4 pixels a frame and wraps at 700, so it is 696 at most. The square,
        // 100 pixels wide, then ends before column 796 and stays inside its rows.
        const int bx = static_cast<int>(n * 4 % 700), by = 250;
        for (int y = by; y < by + 100; ++y)
            for (int x = bx; x < bx + 100; ++x)
                f[y * 800 + x] = 0xFFFFFF;
    }

    platform::GameWindow& window_;
    uint32_t seconds_;
    bool terminating_ = false;
};

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, which means running until the window is closed.
    const uint32_t seconds = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 5;
    auto system = platform::CreateQtWindowSystem(argc, argv);
    if (!system)
        return 1;
    platform::SetWindowSystem(system.get());
    auto dialogs = platform::CreateQtDialogs();
    platform::SetDialogBackend(dialogs.get());
    int result = 0;
    {
        // The block ends the window's life before the dialogs and the window system are
        // uninstalled and destroyed.
        auto window = system->CreateMainWindow();
        Demo demo(*window, seconds);
        window->SetListener(&demo);
        window->Post(WM_USER);
        window->SetCaption(CP932("ウィンドウ試験"));
        system->SetApplicationTitle(CP932("ウィンドウ試験"));
        const auto mode = system->DesktopMode();
        std::printf("desktop %dx%d, %d bits, %d Hz\n", mode.width, mode.height, mode.depth,
                    mode.refresh);
        window->Show();
        result = system->Run();
        std::printf("run returned %d\n", result);
    }
    // The installed pointers are cleared while their objects still exist, as both objects are
    // destroyed when main returns.
    platform::SetDialogBackend(nullptr);
    platform::SetWindowSystem(nullptr);
    return result;
}
