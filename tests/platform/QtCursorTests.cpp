// Cursor pictures on Qt (offscreen platform): the main window's game area takes a still cursor
// with its picture and hot spot and goes back to the arrow, and an animated cursor steps through
// its frames on the event loop at its own pace.
#include "platform/qt/QtCursor.h"
#include "platform/qt/QtWindows.h"
#include "tests/platform/QtTestSupport.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::CursorFrame;
using platform::CursorImage;

CursorFrame Frame(int32_t side, uint32_t argb, int32_t hotX, int32_t hotY) {
    CursorFrame f;
    f.width = f.height = side;
    f.hotX = hotX;
    f.hotY = hotY;
    f.pixels.assign(static_cast<size_t>(side * side), argb);
    return f;
}

bool PumpUntil(const std::function<bool()>& done, int ms = 2000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        platform::PumpEvents();
    return done();
}

TEST(QtCursor, TheGameAreaShowsAStillCursorWithItsHotSpotAndTheArrowForNone) {
    std::unique_ptr<platform::GameWindow> window = qt_test::System().CreateMainWindow();
    ASSERT_TRUE(window);
    QWidget* view = platform::qt::GameViewOf(*window);
    ASSERT_TRUE(view);

    auto image = std::make_shared<CursorImage>();
    image->frames.push_back(Frame(4, 0x80FF0000, 3, 1));
    image->frames[0].pixels[5] = 0xFF00FF00;
    window->SetCursor(image);
    EXPECT_EQ(window->Cursor(), image.get());
    const QCursor shown = view->cursor();
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.hotSpot(), QPoint(3, 1));
    const QImage pixels = shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(pixels.size(), QSize(4, 4));
    EXPECT_EQ(pixels.pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(qAlpha(pixels.pixel(0, 0)), 0x80);

    window->SetCursor(nullptr);
    EXPECT_EQ(window->Cursor(), nullptr);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

TEST(QtCursor, AnAnimatedCursorStepsThroughItsSequenceUntilAnotherReplacesIt) {
    QWidget widget;
    platform::qt::CursorPlayer player(widget);
    CursorImage image;
    image.frames = {Frame(2, 0xFFFF0000, 0, 0), Frame(6, 0xFF0000FF, 5, 5)};
    image.steps = {{1, 3}, {0, 3}, {1, 3}}; // 50 ms each
    player.Show(&image);
    EXPECT_EQ(widget.cursor().pixmap().width(), 6);
    EXPECT_EQ(widget.cursor().hotSpot(), QPoint(5, 5));
    ASSERT_TRUE(PumpUntil([&] { return player.CurrentStep() == 1; }));
    EXPECT_EQ(widget.cursor().pixmap().width(), 2);
    // The last step goes on to the first.
    ASSERT_TRUE(PumpUntil([&] { return player.CurrentStep() == 0; }));
    EXPECT_EQ(widget.cursor().pixmap().width(), 6);

    CursorImage still;
    still.frames = {Frame(3, 0xFFFFFFFF, 1, 1)};
    player.Show(&still);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120)
        platform::PumpEvents();
    EXPECT_EQ(player.CurrentStep(), 0u);
    EXPECT_EQ(widget.cursor().pixmap().width(), 3);
}

} // namespace
