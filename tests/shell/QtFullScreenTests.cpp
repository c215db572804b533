// Full screen on Qt's offscreen platform with a 1280 x 720 screen: the window covers the
// screen without a frame, the game area shows 1.2 times its size, centred between black bands
// left and right, and the window comes back as an 800 x 600 game area.
#include "platform/qt/QtWindowSystem.h"
#include "platform/qt/QtWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int g_argc = 1;
char g_name[] = "test_fullscreen_qt";
char* g_argv[] = {g_name, nullptr};
std::unique_ptr<platform::WindowSystem> g_system;
std::string g_config;

class OffscreenWithWideScreen : public ::testing::Environment {
public:
    void SetUp() override {
        char path[] = "/tmp/orvel-screen-XXXXXX.json";
        const int fd = mkstemps(path, 5);
        ASSERT_GE(fd, 0);
        const std::string json =
            R"({"screens":[{"name":"wide","x":0,"y":0,"width":1280,"height":720,)"
            R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
        ASSERT_EQ(write(fd, json.data(), json.size()), static_cast<ssize_t>(json.size()));
        close(fd);
        g_config = path;
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + g_config).c_str(), 1);
        g_system = platform::CreateQtWindowSystem(g_argc, g_argv);
        ASSERT_TRUE(g_system);
        platform::SetWindowSystem(g_system.get());
    }
    void TearDown() override {
        platform::SetWindowSystem(nullptr);
        g_system.reset();
        std::remove(g_config.c_str());
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OffscreenWithWideScreen);

uint32_t Marked(int32_t x, int32_t y) {
    return 0xFF000000u | (static_cast<uint32_t>(y % 256) << 16) |
           (static_cast<uint32_t>(x % 256) << 8) | static_cast<uint32_t>((x / 256) * 64);
}

bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
        platform::PumpEvents();
        QTest::qWait(5);
    }
    return done();
}

TEST(QtFullScreen, CoversTheScreenAndLetterboxesTheGameArea) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->geometry(), QRect(0, 0, 1280, 720));
    // The mode list is the screen's own size.
    const std::vector<platform::ScreenMode> modes = g_system->ScreenModes();
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].width, 1280);
    EXPECT_EQ(modes[0].height, 720);

    std::unique_ptr<platform::GameWindow> window = g_system->CreateMainWindow();
    ASSERT_TRUE(window);
    QMainWindow* top = platform::qt::TopLevelOf(*window);
    QWidget* view = platform::qt::GameViewOf(*window);
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));

    std::vector<uint32_t> pixels(800 * 600);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x)
            pixels[static_cast<size_t>(y) * 800 + x] = Marked(x, y);
    ASSERT_TRUE(window->Present({pixels.data(), 800, 600, 800 * 4, 0, 0}));

    window->SetFullScreen(true, 1280, 720);
    ASSERT_TRUE(PumpUntil([&] { return top->geometry() == QRect(0, 0, 1280, 720); }))
        << top->geometry().width() << "x" << top->geometry().height();
    EXPECT_TRUE(top->isFullScreen());
    EXPECT_TRUE(top->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 1280, 720));
    EXPECT_EQ(window->Area().origin, (platform::Point{160, 0}));
    EXPECT_EQ(window->Area().size, (platform::Point{960, 720}));
    {
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(1280, 720));
        struct Probe {
            int x, y;
            uint32_t expect;
        };
        // At 1.2 a game pixel n covers the client pixels from 1.2 n on: client 160 + 480 lies
        // wholly in game column 400, and the first and last client pixels in the first and last
        // game pixels.
        for (const Probe p : {Probe{160, 0, Marked(0, 0)}, Probe{1119, 719, Marked(799, 599)},
                              Probe{640, 360, Marked(400, 300)}, Probe{159, 300, 0xFF000000u},
                              Probe{1120, 300, 0xFF000000u}, Probe{0, 0, 0xFF000000u},
                              Probe{1279, 719, 0xFF000000u}}) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(shown.pixel(p.x, p.y), p.expect);
        }
    }

    window->SetFullScreen(false);
    ASSERT_TRUE(PumpUntil([&] { return !top->isFullScreen() && view->size() == QSize(800, 600); }));
    EXPECT_FALSE(top->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->Area().origin, (platform::Point{0, 0}));
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(800, 600));
    EXPECT_EQ(shown.pixel(0, 0), Marked(0, 0));
    EXPECT_EQ(shown.pixel(799, 599), Marked(799, 599));
    // Centred on the screen again.
    const QRect frame = top->frameGeometry();
    EXPECT_NEAR(frame.center().x(), 640, 2);
    EXPECT_NEAR(frame.center().y(), 360, 2);

    // Leaving full screen after the window closed (as at exit) does not show it again.
    window->SetFullScreen(true, 1280, 720);
    ASSERT_TRUE(PumpUntil([&] { return top->isFullScreen(); }));
    top->hide();
    window->SetFullScreen(false);
    platform::PumpEvents();
    EXPECT_FALSE(top->isVisible());
    EXPECT_FALSE(top->isFullScreen());

    window.reset();
    platform::PumpEvents();
}

} // namespace
