// The main window on Qt (offscreen platform): the event loop and its pump, posted messages,
// closing, presentation read back from the widget and the screen, and the mapping of Qt's key,
// mouse, wheel and drop events.
#include "platform/qt/QtWindows.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/platform/WindowRecorder.h"
#include "tests/support/TestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::Key;
using platform::WM_USER;
using window_test::Log;

// Each test gets its own main window on the shared Qt window system, with rec listening. The
// members would be destroyed in reverse order, rec before window, so TearDown lets the window go
// while its listener still exists.
class QtWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = qt_test::System().CreateMainWindow();
        ASSERT_TRUE(window);
        // The platform activates windows when it likes; the tests that care ask directly.
        rec.logActivation = false;
        window->SetListener(&rec);
        top = platform::qt::TopLevelOf(*window);
        view = platform::qt::GameViewOf(*window);
        ASSERT_TRUE(top && view);
    }
    void TearDown() override {
        window.reset();
        // One more pump handles what the destroyed window left in the event queue, so it does not
        // run into the next test.
        platform::PumpEvents();
    }
    // Clears the log at the end, so the expected logs of tests that call this do not start with
    // "shown".
    void ShowAndSettle() {
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
        platform::PumpEvents();
        rec.log.clear();
    }
    // Bounded by passes and not by time. The condition is evaluated once more after the loop, so
    // it must give the same answer when asked twice, and a condition met by the very last pass
    // still counts.
    bool PumpUntil(const std::function<bool()>& done, int passes = 2000) {
        for (int i = 0; i < passes && !done(); ++i)
            platform::PumpEvents();
        return done();
    }
    // Matches a whole line: "msg 1" does not match "msg 13:5".
    bool Logged(const std::string& line) const {
        return std::find(rec.log.begin(), rec.log.end(), line) != rec.log.end();
    }
    // The window's pixels as they reached the screen (the backing store), not a fresh paint.
    QImage ScreenPixels() const {
        return QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
    }
    // The pitch is in bytes: 800 pixels of 4 bytes make 3200. The pixel buffer is gone when this
    // returns, so a frame presented with `now` false has to show up later without it.
    void PresentSolid(uint32_t argb, bool now = true, int shakeX = 0, int shakeY = 0) {
        std::vector<uint32_t> pixels(800 * 600, argb);
        ASSERT_TRUE(window->Present({pixels.data(), 800, 600, 3200, shakeX, shakeY}, now));
    }

    std::unique_ptr<platform::GameWindow> window;
    window_test::Recorder rec;
    QMainWindow* top = nullptr;
    QWidget* view = nullptr;
};

// WM_USER and WM_USER+1 are queued before the showing. The first handler adds +2 behind +1, and
// the handler of +1 then stays on the stack while its own pumps deliver +2 and the message from
// the other thread.
TEST_F(QtWindowTest, MessagesRunInOrderInNestedPumpsAndComeFromOtherThreads) {
    window->Post(WM_USER);
    window->Post(WM_USER + 1);
    platform::PumpEvents();
    EXPECT_TRUE(rec.log.empty()) << "nothing runs before the window is shown";

    bool loopEnded = false;
    rec.onMessage = [&](uint32_t message, intptr_t) {
        if (message == WM_USER)
            window->Post(WM_USER + 2); // behind WM_USER+1
        if (message == WM_USER + 1) {
            // The main loop: it stays in this handler, and its pumps handle the rest.
            std::thread poster([&] { window->Post(WM_USER + 13, 5); });
            // Joining before the first pump fixes the order: the queue then holds +2 followed by
            // +13, whatever the thread's timing.
            poster.join();
            EXPECT_TRUE(PumpUntil([&] { return Logged("msg 13:5"); }));
            loopEnded = true;
            // Quit is called from inside the handler, so Run can return 3 only after this handler
            // has returned.
            qt_test::System().Quit(3);
        }
    };
    window->Show();
    EXPECT_EQ(qt_test::System().Run(), 3);
    EXPECT_TRUE(loopEnded);
    EXPECT_EQ(rec.log, (Log{"shown", "msg 0", "msg 1", "msg 2", "msg 13:5"}));
    EXPECT_EQ(window->PendingMessages(), 0u);
}

// The key handler posts +2 and pumps, which brings +1 first because it was posted earlier. The
// handler of +1 pumps in turn and receives +2, and that ends both waits. Two handlers are then
// open at once, hence the deepest level of 2.
TEST_F(QtWindowTest, PumpIsReentrantFromHandlersInsideHandlers) {
    ShowAndSettle();
    int depth = 0, deepest = 0;
    auto nested = [&](const std::string& until) {
        ++depth;
        deepest = std::max(deepest, depth);
        EXPECT_TRUE(PumpUntil([&] { return Logged(until); }));
        --depth;
    };
    rec.onKey = [&](const platform::KeyEvent&) {
        window->Post(WM_USER + 2);
        nested("msg 2");
    };
    rec.onMessage = [&](uint32_t message, intptr_t) {
        if (message == WM_USER + 1)
            nested("msg 2");
    };
    // postEvent takes ownership of the event, so it must come from the heap. Nothing is delivered
    // until the pump below.
    QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    window->Post(WM_USER + 1);
    platform::PumpEvents();
    EXPECT_EQ(rec.log, (Log{"down A", "msg 1", "msg 2"}));
    EXPECT_EQ(deepest, 2);
}

// Qt does not carry out a deleteLater from a nested pass of event processing while the handler
// that asked for it is still running. A main loop that lives inside a message handler would
// therefore keep such objects until it ended, unless the pump sees to them.
TEST_F(QtWindowTest, PumpInsideTheMainLoopFreesWhatWasLetGoOf) {
    QPointer<QObject> dropped;
    bool freed = false;
    rec.onMessage = [&](uint32_t, intptr_t) {
        dropped = new QObject;
        dropped->deleteLater();
        // The QPointer turns null when the object is destroyed. Ten passes must be enough, and
        // they all happen before the handler returns to Run.
        freed = PumpUntil([&] { return dropped.isNull(); }, 10);
        qt_test::System().Quit(0);
    };
    window->Post(WM_USER + 1);
    window->Show();
    qt_test::System().Run();
    EXPECT_TRUE(freed);
}

TEST_F(QtWindowTest, FirstShowingRunsOnceBeforeTheFirstMessage) {
    window->Post(WM_USER);
    // The message posted earlier is still waiting while the first showing runs, so the count is 1
    // here.
    rec.onShown = [&] { EXPECT_EQ(window->PendingMessages(), 1u); };
    window->Show();
    ASSERT_TRUE(PumpUntil([&] { return Logged("msg 0"); }));
    // Minimising, restoring and showing again must not count as another first showing: the log
    // checked at the end holds a single "shown".
    top->showMinimized();
    platform::PumpEvents();
    EXPECT_TRUE(window->IsMinimized());
    window->Restore();
    window->Show();
    platform::PumpEvents();
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_EQ(rec.log, (Log{"shown", "msg 0"}));
}

TEST_F(QtWindowTest, WindowIsAFixedCentredGameAreaWithItsCaptionAndIcon) {
    window->SetCaption(testing_support::Sj("ゲーム ver 1"));
    // A picture whose pixels do not fill it is no icon; a whole one is the window's and the
    // application's, pixel for pixel.
    platform::IconPicture icon{32, 32, std::vector<uint32_t>(32 * 31, 0xFFFF0000u)};
    EXPECT_FALSE(window->SetIcon(icon));
    EXPECT_FALSE(window->SetIcon(platform::IconPicture{}));
    EXPECT_TRUE(top->windowIcon().isNull());
    icon.pixels.assign(32 * 32, 0xFFFF0000u);
    icon.pixels[0] = 0x00000000u;
    // Index 33 is 1 * 32 + 1, the pixel at (1, 1). Together with the transparent pixel at (0, 0)
    // it would show up swapped rows, a wrong row length or lost alpha.
    icon.pixels[33] = 0xFF00FF00u;
    EXPECT_TRUE(window->SetIcon(icon));
    ASSERT_FALSE(top->windowIcon().isNull());
    const QImage shown = top->windowIcon().pixmap(32, 32).toImage();
    EXPECT_EQ(shown.pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(shown.pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(shown.pixel(5, 5), 0xFFFF0000u);
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    ShowAndSettle();
    EXPECT_EQ(top->windowTitle(), QString::fromUtf8("ゲーム ver 1"));
    EXPECT_EQ(view->size(), QSize(800, 600));
    EXPECT_EQ(top->minimumSize(), top->maximumSize());
    // With equal minimum and maximum sizes Qt clamps this request, so the game area keeps its
    // 800x600.
    top->resize(1000, 700);
    platform::PumpEvents();
    EXPECT_EQ(view->size(), QSize(800, 600));
    // Centred on the screen; the window frame may only become known once it is shown.
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    const QRect f = top->frameGeometry();
    // The tolerance is what the frame adds to the client width, and below to the height: a window
    // centred before its frame was known may be off by up to that much. Without a frame the
    // centres have to match exactly.
    EXPECT_LE(std::abs(f.center().x() - s.center().x()), f.width() - top->width());
    EXPECT_LE(std::abs(f.center().y() - s.center().y()), f.height() - top->height());
    // The game view starts at the very corner of the client area, with no margin or bar above or
    // beside it.
    EXPECT_EQ(view->mapToGlobal(QPoint(0, 0)), top->geometry().topLeft());
    EXPECT_TRUE(window->IsActive());
    EXPECT_TRUE(qt_test::System().IsApplicationActive());
}

// The close box during the main loop: the question runs at once, No keeps the game going, Yes
// hides the window, and Run returns only after the loop's handler has unwound.
TEST_F(QtWindowTest, CloseBoxAsksAndTheLoopUnwindsBeforeRunReturns) {
    bool terminating = false;
    int asked = 0;
    // The zero timer puts the close into the event queue, so it arrives in a later pump and not
    // inside the handler that calls closeBox. Closing the QWindow takes the path of the platform's
    // close box.
    auto closeBox = [&] { QTimer::singleShot(0, [&] { top->windowHandle()->close(); }); };
    rec.onClose = [&] {
        // The first answer is No, with another close already queued. That one arrives after this
        // question has been answered and gets the Yes that ends the loop.
        if (++asked == 1) {
            closeBox(); // the player tries again
            return false;
        }
        terminating = true;
        return true;
    };
    rec.onMessage = [&](uint32_t, intptr_t) {
        closeBox();
        // This wait ends only through the second question. The window is hidden by then, yet "loop
        // ended" must still come before "run returned" in the log.
        EXPECT_TRUE(PumpUntil([&] { return terminating; }));
        EXPECT_FALSE(top->isVisible());
        // The window object stays until the program destroys it.
        EXPECT_TRUE(window->IsClosed());
        rec.log.push_back("loop ended");
    };
    window->Post(WM_USER + 1);
    window->Show();
    qt_test::System().Run();
    rec.log.push_back("run returned");
    EXPECT_EQ(rec.log, (Log{"shown", "msg 1", "close?", "close?", "loop ended", "run returned"}));
}

TEST_F(QtWindowTest, RequestCloseWorksBeforeTheWindowIsShownAndCloseWithoutAskingNeverAsks) {
    rec.onClose = [] { return false; };
    // The listener is asked although the window was never shown, and its No is what comes back.
    EXPECT_FALSE(window->RequestClose());
    EXPECT_EQ(rec.log, (Log{"close?"}));
    ShowAndSettle();
    window->CloseWithoutAsking();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_FALSE(top->isVisible());
    EXPECT_TRUE(rec.log.empty());
    // The quit was requested before Run was entered, so it has to be remembered: Run returns 0 at
    // once and does not wait for events.
    EXPECT_EQ(qt_test::System().Run(), 0) << "closing quit the loop";
}

TEST_F(QtWindowTest, PresentShowsTheFrameOpaqueWithTheShakeBandBlack) {
    ShowAndSettle();
    // Top half red, bottom half blue, alpha 0 throughout; shaken up by 5 rows.
    std::vector<uint32_t> pixels(800 * 600);
    for (int y = 0; y < 600; ++y)
        std::fill_n(pixels.begin() + y * 800, 800, y < 300 ? 0x00FF0000u : 0x000000FFu);
    // A vertical shake of -5 makes window row r show frame row r + 5. Row 294 shows 299, the last
    // red one, row 295 shows 300, the first blue one, and row 594 shows 599. Rows 595 to 599 have
    // no frame row left and must be black.
    ASSERT_TRUE(window->Present({pixels.data(), 800, 600, 3200, 0, -5}));
    // grab() paints the widget afresh while ScreenPixels reads what was already shown, so both
    // ways to the picture are checked. qRgb sets alpha to 255, so the comparisons also demand an
    // opaque result from a frame whose alpha is 0.
    for (const QImage& img : {view->grab().toImage(), ScreenPixels()}) {
        ASSERT_GE(img.width(), 800);
        EXPECT_EQ(img.pixel(10, 0), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(10, 294), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(10, 295), qRgb(0, 0, 255)) << "row 300 of the frame";
        EXPECT_EQ(img.pixel(799, 594), qRgb(0, 0, 255));
        EXPECT_EQ(img.pixel(10, 595), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(799, 599), qRgb(0, 0, 0));
    }
}

TEST_F(QtWindowTest, PresentNowIsOnTheScreenAtOnceAndAMovieIsNotPaintedOver) {
    ShowAndSettle();
    PresentSolid(0x00204060);
    EXPECT_EQ(ScreenPixels().pixel(400, 300), qRgb(0x20, 0x40, 0x60)) << "before any pump";

    // With `now` false the frame may wait for a later paint, hence the pumping before it is
    // expected on the screen.
    PresentSolid(0x00112233, false);
    ASSERT_TRUE(
        PumpUntil([&] { return ScreenPixels().pixel(400, 300) == qRgb(0x11, 0x22, 0x33); }));

    // While a movie covers the window, neither a present nor a repaint may touch the screen, so
    // the earlier colour stays. The white frame is still kept: the repaint after the movie shows
    // it without another Present.
    window->SetMovieCovering(true);
    PresentSolid(0x00FFFFFF);
    window->Repaint();
    platform::PumpEvents();
    EXPECT_EQ(ScreenPixels().pixel(400, 300), qRgb(0x11, 0x22, 0x33));
    window->SetMovieCovering(false);
    window->Repaint();
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixels().pixel(400, 300) == qRgb(255, 255, 255); }));
}

TEST_F(QtWindowTest, KeysMapToOurCodes) {
    ShowAndSettle();
    // One Qt key with its modifiers, and what the listener must be told for both the press and the
    // release.
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers qtMods;
        Key key;
        uint8_t mods;
        bool keypad;
    };
    using platform::MOD_ALT;
    using platform::MOD_CTRL;
    using platform::MOD_SHIFT;
    // Return and the keypad's Enter share one key code and differ only in the keypad flag. Qt's
    // keypad modifier sets that flag and never appears among the modifier bits. A key without a
    // code of its own, such as the exclamation mark, arrives as Other with its modifiers intact.
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, Key::Left, 0, false},
        {Qt::Key_Up, Qt::KeypadModifier, Key::Up, 0, true},
        {Qt::Key_Right, Qt::NoModifier, Key::Right, 0, false},
        {Qt::Key_Down, Qt::KeypadModifier, Key::Down, 0, true},
        {Qt::Key_Return, Qt::NoModifier, Key::Enter, 0, false},
        {Qt::Key_Enter, Qt::KeypadModifier, Key::Enter, 0, true},
        {Qt::Key_Return, Qt::AltModifier, Key::Enter, MOD_ALT, false},
        {Qt::Key_Escape, Qt::NoModifier, Key::Escape, 0, false},
        {Qt::Key_Space, Qt::NoModifier, Key::Space, 0, false},
        {Qt::Key_PageUp, Qt::NoModifier, Key::PageUp, 0, false},
        {Qt::Key_PageDown, Qt::NoModifier, Key::PageDown, 0, false},
        {Qt::Key_Home, Qt::NoModifier, Key::Home, 0, false},
        {Qt::Key_End, Qt::NoModifier, Key::End, 0, false},
        {Qt::Key_F1, Qt::NoModifier, Key::F1, 0, false},
        {Qt::Key_F2, Qt::ShiftModifier, Key::F2, MOD_SHIFT, false},
        {Qt::Key_F4, Qt::AltModifier, Key::F4, MOD_ALT, false},
        {Qt::Key_O, Qt::ControlModifier, platform::CharKey('O'), MOD_CTRL, false},
        {Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier, platform::CharKey('X'),
         MOD_SHIFT | MOD_CTRL, false},
        {Qt::Key_5, Qt::KeypadModifier, platform::CharKey('5'), 0, true},
        {Qt::Key_Tab, Qt::NoModifier, Key::Tab, 0, false},
        // Qt leaves a modifier key's own bit out of its event.
        {Qt::Key_Control, Qt::ControlModifier, Key::Control, 0, false},
        {Qt::Key_Exclam, Qt::ShiftModifier, Key::Other, MOD_SHIFT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qtKey);
        // Emptied for each case, so index 0 is the press and index 1 the release. sendEvent
        // delivers before it returns, so no pump is needed.
        rec.keys.clear();
        QKeyEvent press(QEvent::KeyPress, c.qtKey, c.qtMods);
        QKeyEvent release(QEvent::KeyRelease, c.qtKey, c.qtMods);
        QApplication::sendEvent(view, &press);
        QApplication::sendEvent(view, &release);
        ASSERT_EQ(rec.keys.size(), 2u);
        for (const auto& k : rec.keys) {
            EXPECT_EQ(k.event.key, c.key);
            EXPECT_EQ(k.event.modifiers, c.mods);
            EXPECT_EQ(k.event.keypad, c.keypad);
            EXPECT_FALSE(k.event.repeat);
        }
        EXPECT_TRUE(rec.keys[0].down);
        EXPECT_FALSE(rec.keys[1].down);
    }
}

TEST_F(QtWindowTest, HeldKeyRepeatsAsDownsAndKeysReachTheGameThroughTheFocus) {
    ShowAndSettle();
    // One real press followed by two automatic repeats.
    for (bool repeat : {false, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(view, &press);
        // Qt can report a held key as pairs of release and press, all marked as repeats. The
        // repeated releases must be swallowed: the expected log has three downs and a single up,
        // from the real release below.
        if (repeat) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(view, &release);
        }
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    const std::string space = std::to_string(static_cast<int>(Key::Space));
    EXPECT_EQ(rec.log, (Log{"down " + space, "down " + space + " repeat",
                            "down " + space + " repeat", "up " + space}));

    // Through the window as the platform delivers it: Tab is not taken for focus handling.
    rec.log.clear();
    QTest::keyClick(top->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(top->windowHandle(), Qt::Key_S);
    const std::string tab = std::to_string(static_cast<int>(Key::Tab));
    EXPECT_EQ(rec.log, (Log{"down " + tab, "up " + tab, "down S", "up S"}));
}

TEST_F(QtWindowTest, MouseButtonsMovesAndTheContextMenuAfterTheRightButton) {
    ShowAndSettle();
    QWindow* w = top->windowHandle();
    // QTest takes positions relative to the top-level window while the log holds game coordinates,
    // so each position is shifted by the view's origin.
    const QPoint origin = view->mapTo(top, QPoint(0, 0));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, origin + QPoint(10, 20));
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, origin + QPoint(30, 40));
    QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, origin + QPoint(799, 599));
    QTest::mouseMove(w, origin + QPoint(50, 60));
    // A move is reported with Left as its button, hence the L although no button is held.
    ASSERT_TRUE(PumpUntil([&] { return Logged("move L 50,60"); }));
    // Qt moves the pointer to each click's place first.
    std::erase_if(rec.log, [](const std::string& l) { return l.starts_with("move"); });
    const Log expected{"press L 10,20", "release L 10,20", "press R 30,40",    "release R 30,40",
                       "menu R 30,40",  "press M 799,599", "release M 799,599"};
    ASSERT_GE(rec.log.size(), expected.size());
    EXPECT_EQ(rec.log, expected);
    EXPECT_EQ(window->LastMousePosition(), (platform::Point{50, 60}));

    // A double click is two presses.
    rec.log.clear();
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, origin + QPoint(5, 5));
    int presses = 0;
    // Qt hands a widget the second press of a double click as a separate double-click event, which
    // has to be reported as an ordinary press. Only presses are counted, so moves and releases in
    // the log do not matter.
    for (const auto& l : rec.log)
        presses += l == "press L 5,5";
    EXPECT_EQ(presses, 2);
}

TEST_F(QtWindowTest, WheelGivesOneEventPerNotchWithShift) {
    ShowAndSettle();
    struct Case {
        QPoint angle;
        Qt::KeyboardModifiers mods;
        Log events;
    };
    // One notch is 120 units, so -240 gives two events down. A horizontal rotation counts as
    // vertical only while Alt is held, and otherwise gives no event.
    const Case cases[] = {
        {{0, 120}, Qt::NoModifier, {"wheel up"}},
        {{0, -240}, Qt::ShiftModifier, {"wheel down shift", "wheel down shift"}},
        {{120, 0}, Qt::AltModifier, {"wheel up"}}, // X11's Alt swap
        {{120, 0}, Qt::NoModifier, {}},            // a real sideways tilt
    };
    for (const Case& c : cases) {
        rec.log.clear();
        QWheelEvent e(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(), c.angle,
                      Qt::NoButton, c.mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
        // Even the sideways tilt that yields no event must be accepted, or Qt would offer it to
        // the parent widgets.
        EXPECT_TRUE(e.isAccepted());
        EXPECT_EQ(rec.log, c.events) << c.angle.x() << "," << c.angle.y();
    }
}

TEST_F(QtWindowTest, OnlyLocalFilesAreDroppedAndOnlyWhileAccepted) {
    ShowAndSettle();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/音声.wav"), QUrl("https://example.org/a.bmp"),
                  QUrl::fromLocalFile("/tmp/b.psd")});
    QMimeData remoteOnly;
    remoteOnly.setUrls({QUrl("https://example.org/a.bmp")});
    // Sends the drop even when the enter was refused, and returns only whether the enter was
    // accepted. What became of the drop is seen in the log.
    auto drag = [&](QMimeData& data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        return enter.isAccepted();
    };
    EXPECT_FALSE(drag(mime));
    window->SetAcceptDrops(true);
    EXPECT_TRUE(view->acceptDrops());
    EXPECT_FALSE(drag(remoteOnly));
    EXPECT_TRUE(drag(mime));
    // Of the three drags only the last leaves a line. Its web address is left out, and the two
    // local files keep their order.
    EXPECT_EQ(rec.log, (Log{"drop /tmp/音声.wav /tmp/b.psd"}));
}

TEST(QtWindowSystem, ReportsTheScreenModes) {
    const auto modes = qt_test::System().ScreenModes();
    ASSERT_FALSE(modes.empty());
    const platform::ScreenMode desktop = qt_test::System().DesktopMode();
    // The list of modes begins with the one the desktop is using.
    EXPECT_EQ(modes.front(), desktop);
    EXPECT_GT(desktop.width, 0);
    EXPECT_GT(desktop.height, 0);
    EXPECT_GE(desktop.depth, 15);
}

} // namespace
