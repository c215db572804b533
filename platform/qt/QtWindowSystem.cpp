#include "platform/qt/QtWindowSystem.h"

#include "platform/Text.h"
#include "platform/qt/QtCursor.h"
#include "platform/qt/QtMenus.h"
#include "platform/qt/QtWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

class QtWindowSystem;

Point PointFrom(const QPointF& p) {
    return {static_cast<int32_t>(std::floor(p.x())), static_cast<int32_t>(std::floor(p.y()))};
}

bool ButtonFrom(Qt::MouseButton b, MouseButton& out) {
    switch (b) {
    case Qt::LeftButton:
        out = MouseButton::Left;
        return true;
    case Qt::MiddleButton:
        out = MouseButton::Middle;
        return true;
    case Qt::RightButton:
        out = MouseButton::Right;
        return true;
    default:
        return false;
    }
}

QEvent::Type DrainEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The widget of the game area. Everything the player does reaches the program through it.
class GameView : public QWidget {
public:
    GameView(GameWindow& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setFixedSize(kGameWidth, kGameHeight);
        // Every pixel is painted (or deliberately left alone while a movie covers it).
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        // The right button is ours alone: the context menu comes after it goes up.
        setContextMenuPolicy(Qt::PreventContextMenu);
    }

    // Where the game area's picture lies.
    QRect AreaRect() const {
        const GameArea a = owner_.Area();
        return {a.origin.x, a.origin.y, a.size.x, a.size.y};
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == DrainEventType()) {
            owner_.DispatchPosted();
            return true;
        }
        // Every key, Tab included, goes to the program rather than to focus handling.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const KeyEvent ke = qt::KeyFromQt(k->key(), k->modifiers(), k->isAutoRepeat());
            if (ke.key != Key::None) {
                if (e->type() == QEvent::KeyPress)
                    owner_.DeliverKeyDown(ke);
                else if (!k->isAutoRepeat()) // a held key repeats as downs only
                    owner_.DeliverKeyUp(ke);
            }
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent*) override {
        if (owner_.MovieCovering())
            return;
        QPainter p(this);
        const QRect target = AreaRect();
        const QRegion bands = QRegion(rect()).subtracted(QRegion(target));
        for (const QRect& r : bands)
            p.fillRect(r, Qt::black);
        // The window keeps the picture at the size it shows (scaled where full screen scales
        // it): painting only copies.
        const QImage frame(reinterpret_cast<const uchar*>(owner_.ShownArea().data()),
                           target.width(), target.height(), target.width() * 4,
                           QImage::Format_RGB32);
        p.drawImage(target.topLeft(), frame);
    }

    void mousePressEvent(QMouseEvent* e) override { Button(e, true); }
    // A second press in quick succession is a press like any other.
    void mouseDoubleClickEvent(QMouseEvent* e) override { Button(e, true); }
    void mouseReleaseEvent(QMouseEvent* e) override { Button(e, false); }
    void mouseMoveEvent(QMouseEvent* e) override {
        owner_.DeliverMouseMove(PointFrom(e->position()), qt::ModifiersFromQt(e->modifiers()));
        e->accept();
    }

    void wheelEvent(QWheelEvent* e) override {
        int delta = e->angleDelta().y();
        // X11 turns the vertical wheel into a horizontal one while Alt is held.
        if (delta == 0 && (e->modifiers() & Qt::AltModifier))
            delta = e->angleDelta().x();
        owner_.DeliverWheelDelta(delta, qt::ModifiersFromQt(e->modifiers()),
                                 PointFrom(e->position()));
        e->accept(); // the window never scrolls
    }

    void dragEnterEvent(QDragEnterEvent* e) override {
        if (owner_.AcceptsDrops() && !LocalPaths(e->mimeData()).empty())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (owner_.AcceptsDrops())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override {
        const std::vector<std::string> paths = LocalPaths(e->mimeData());
        if (!owner_.AcceptsDrops() || paths.empty()) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        owner_.DeliverDrop(paths);
    }

private:
    void Button(QMouseEvent* e, bool down) {
        MouseButton b;
        if (ButtonFrom(e->button(), b)) {
            const Point p = PointFrom(e->position());
            const uint8_t mods = qt::ModifiersFromQt(e->modifiers());
            if (down)
                owner_.DeliverMouseDown(b, p, mods);
            else
                owner_.DeliverMouseUp(b, p, mods);
        }
        e->accept();
    }

    // Only files on this machine: remote addresses are dropped.
    static std::vector<std::string> LocalPaths(const QMimeData* data) {
        std::vector<std::string> paths;
        if (!data || !data->hasUrls())
            return paths;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        return paths;
    }

    GameWindow& owner_;
};

class MainFrame : public QMainWindow {
public:
    explicit MainFrame(GameWindow& owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* e) override { e->setAccepted(owner_.HandleCloseEvent()); }

private:
    GameWindow& owner_;
};

class QtPeer : public WindowPeer {
public:
    QtPeer(QtWindowSystem& system, GameWindow& window);
    ~QtPeer() override;

    void SetCaption(const std::string& utf8) override {
        top_->setWindowTitle(QString::fromStdString(utf8));
    }
    void SetIcon(const IconPicture& picture) override {
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                           picture.height, picture.width * 4, QImage::Format_ARGB32);
        const QIcon icon(QPixmap::fromImage(image.copy()));
        top_->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
    }
    void Show() override {
        if (!placed_) {
            placed_ = true;
            top_->adjustSize();
            top_->winId(); // the platform window, so that its frame is known where it can be
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect s = screen->geometry();
                const QSize size = top_->frameGeometry().size();
                top_->move(s.x() + s.width() / 2 - size.width() / 2,
                           s.y() + s.height() / 2 - size.height() / 2);
            }
        }
        top_->show();
        view_->setFocus();
    }
    bool IsMinimized() const override { return top_->isMinimized(); }
    void Restore() override { top_->showNormal(); }
    void Raise() override {
        top_->raise();
        top_->activateWindow();
    }
    void WakeForMessage() override {
        QCoreApplication::postEvent(view_, new QEvent(DrainEventType()));
    }
    void Repaint(bool now) override {
        // A new frame changes the game area only; the bands were painted when the window
        // last changed its size or showed.
        const QRect area = view_->AreaRect();
        if (now)
            view_->repaint(area);
        else
            view_->update(area);
    }
    void RequestClose() override {
        // A window that is not on the screen has nothing for Qt to close.
        if (top_->isVisible())
            top_->close();
        else
            window_.HandleCloseEvent();
    }
    void Closed() override;
    bool IsActive() const override {
        return QGuiApplication::applicationState() == Qt::ApplicationActive &&
               top_->isActiveWindow();
    }
    Point CursorPosition() const override {
        return PointFrom(view_->mapFromGlobal(QCursor::pos()));
    }
    void SetAcceptDrops(bool accept) override { view_->setAcceptDrops(accept); }
    void SetCursor(const CursorImage* cursor) override { cursor_->Show(cursor); }
    void SetMenuBar(Menu* menu) override;
    void MenuBarChanged() override {
        if (menus_ && window_.MenuBar())
            menus_->Sync(*window_.MenuBar());
    }
    int32_t MenuBarHeight() const override {
        if (!menus_ || top_->isFullScreen() || !top_->menuBar()->isVisibleTo(top_))
            return 0;
        return top_->menuBar()->sizeHint().height();
    }
    void RevealMenuBar(bool revealed) override;
    int32_t PopupMenu(const Menu& menu, Point client) override {
        return qt::ExecPopupMenu(menu, view_->mapToGlobal(QPoint(client.x, client.y)), view_);
    }
    Point SetFullScreen(bool on, Point size) override {
        // No video-mode switch: full screen is a borderless window over the screen the window
        // is on, the game area letterboxed in it.
        QScreen* screen = top_->screen() ? top_->screen() : QGuiApplication::primaryScreen();
        if (on) {
            const QRect s = screen ? screen->geometry() : QRect(0, 0, size.x, size.y);
            // The menu bar is off the screen; it shows over the top edge when revealed. It goes
            // before the layout settles, or the window keeps its height on top of the screen's.
            if (menus_)
                top_->menuBar()->hide();
            // The fixed-size layout would resize the window after the fact, and an explicit
            // resize drops the full-screen state: the layout settles first, unconstrained.
            top_->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
            view_->setFixedSize(s.size());
            top_->layout()->activate();
            if (!top_->windowFlags().testFlag(Qt::FramelessWindowHint))
                top_->setWindowFlag(Qt::FramelessWindowHint, true);
            top_->setGeometry(s);
            top_->showFullScreen();
            view_->setFocus();
            return {s.width(), s.height()};
        }
        // Only a window coming back from full screen is placed again: one that already is a
        // window stays where the player put it.
        const bool wasFull =
            top_->isFullScreen() || top_->windowFlags().testFlag(Qt::FramelessWindowHint);
        view_->setFixedSize(kGameWidth, kGameHeight);
        if (menus_) {
            overlay_->hide();
            top_->menuBar()->show();
        }
        if (wasFull) {
            // A window that closed (the desktop comes back at exit) stays hidden.
            const bool visible = top_->isVisible();
            // The frame comes back on a new platform window, which gets the keyboard only when
            // asked for it (without a window manager, nobody else gives it); a window that lost
            // the foreground to another program does not take it back.
            const bool active = top_->isActiveWindow();
            top_->setWindowFlag(Qt::FramelessWindowHint, false);
            if (visible)
                top_->showNormal();
            if (visible && active)
                top_->activateWindow();
            if (!visible)
                top_->setWindowState(top_->windowState() & ~Qt::WindowFullScreen);
            top_->layout()->setSizeConstraint(QLayout::SetFixedSize);
            top_->layout()->activate();
            top_->adjustSize();
            if (screen) {
                const QRect s = screen->geometry();
                const QSize frame = top_->frameGeometry().size();
                top_->move(s.x() + s.width() / 2 - frame.width() / 2,
                           s.y() + s.height() / 2 - frame.height() / 2);
            }
            view_->setFocus();
        }
        return {kGameWidth, kGameHeight};
    }

    QMainWindow* Top() const { return top_; }
    QWidget* View() const { return view_; }

private:
    QtWindowSystem& system_;
    GameWindow& window_;
    MainFrame* top_;
    GameView* view_;
    std::unique_ptr<qt::CursorPlayer> cursor_;
    // The menu bar over the top of the screen in full screen; made with the menus.
    QMenuBar* overlay_ = nullptr;
    std::unique_ptr<qt::MenuBarBinding> menus_;
    bool placed_ = false;
};

void QtPeer::SetMenuBar(Menu* menu) {
    if (!menu) {
        menus_.reset();
        if (overlay_)
            overlay_->hide();
        if (top_->menuWidget())
            top_->menuBar()->hide();
        return;
    }
    if (!menus_) {
        QMenuBar* bar = top_->menuBar();
        // In the window itself, never handed to a desktop-wide menu: the window's size and
        // the place of its game area stay known.
        bar->setNativeMenuBar(false);
        overlay_ = new QMenuBar(view_);
        overlay_->setNativeMenuBar(false);
        overlay_->hide();
        menus_ =
            std::make_unique<qt::MenuBarBinding>(window_, std::vector<QMenuBar*>{bar, overlay_});
    }
    top_->menuBar()->setVisible(!top_->isFullScreen());
    menus_->Sync(*menu);
}

void QtPeer::RevealMenuBar(bool revealed) {
    if (!overlay_ || !menus_)
        return;
    if (revealed && top_->isFullScreen()) {
        overlay_->setGeometry(0, 0, view_->width(), overlay_->sizeHint().height());
        overlay_->show();
        overlay_->raise();
    } else {
        overlay_->hide();
    }
}

class QtWindowSystem : public WindowSystem {
public:
    QtWindowSystem(int& argc, char** argv) : app_(std::make_unique<QApplication>(argc, argv)) {
        // The program decides when it ends: closing the main window asks first and the main
        // loop unwinds before anything is destroyed.
        QApplication::setQuitOnLastWindowClosed(false);
        stateConnection_ =
            QObject::connect(app_.get(), &QGuiApplication::applicationStateChanged, app_.get(),
                             [this](Qt::ApplicationState state) {
                                 if (window_)
                                     window_->DeliverActivation(state == Qt::ApplicationActive);
                             });
    }
    ~QtWindowSystem() override {
        QObject::disconnect(stateConnection_);
        if (&GetWindowSystem() == this)
            SetWindowSystem(nullptr);
    }

    std::unique_ptr<GameWindow> CreateMainWindow() override {
        if (window_)
            return nullptr;
        auto window = std::make_unique<GameWindow>();
        window->AttachPeer(std::make_unique<QtPeer>(*this, *window));
        window_ = window.get();
        return window;
    }
    GameWindow* MainWindow() const override { return window_; }
    void Forget(GameWindow* window) {
        if (window_ == window)
            window_ = nullptr;
    }

    void Pump() override {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // While a menu of the menu bar is open the game waits, as it does while the popup
        // menu or a box is open; the window still repaints meanwhile.
        while (qobject_cast<QMenu*>(QApplication::activePopupWidget()) && window_ &&
               !window_->IsClosed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The GLib dispatcher only delivers posted events after a new post woke it up; a pump
        // nested inside the handler of a posted event would otherwise skip the events queued
        // behind that one (our posted messages among them).
        QCoreApplication::sendPostedEvents();
        // The main loop never returns to Qt's loop, which is where objects let go of with
        // deleteLater would otherwise be freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int Run() override {
        if (quitRequested_) {
            quitRequested_ = false;
            return quitCode_;
        }
        // A loop of our own: QCoreApplication::exit would also end every modal loop that
        // happens to be open.
        QEventLoop loop;
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
        quitRequested_ = false;
        return quitCode_;
    }
    void Quit(int code) override {
        if (!quitRequested_)
            quitCode_ = code;
        quitRequested_ = true;
        if (loop_)
            loop_->exit(quitCode_);
    }

    bool IsApplicationActive() const override {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    }
    uint8_t ModifiersNow() const override {
        return qt::ModifiersFromQt(QGuiApplication::queryKeyboardModifiers());
    }

    std::vector<ScreenMode> ScreenModes() const override {
        std::vector<ScreenMode> modes;
        QList<QScreen*> screens = QGuiApplication::screens();
        if (QScreen* primary = QGuiApplication::primaryScreen()) {
            screens.removeAll(primary);
            screens.prepend(primary);
        }
        for (QScreen* s : screens) {
            const ScreenMode m = ModeOf(s);
            if (std::find(modes.begin(), modes.end(), m) == modes.end())
                modes.push_back(m);
        }
        return modes;
    }
    ScreenMode DesktopMode() const override {
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? ModeOf(s) : ScreenMode{};
    }

    void SetApplicationTitle(std::string_view cp932) override {
        QCoreApplication::setApplicationName(QString::fromStdString(Cp932ToUtf8(cp932)));
    }

private:
    static ScreenMode ModeOf(QScreen* s) {
        // The size in device pixels: the screen's own mode, not Qt's scaled coordinates.
        const qreal ratio = s->devicePixelRatio();
        return {static_cast<int32_t>(std::lround(s->geometry().width() * ratio)),
                static_cast<int32_t>(std::lround(s->geometry().height() * ratio)), s->depth(),
                static_cast<int32_t>(std::lround(s->refreshRate()))};
    }

    std::unique_ptr<QApplication> app_;
    QMetaObject::Connection stateConnection_;
    QEventLoop* loop_ = nullptr;
    GameWindow* window_ = nullptr;
    bool quitRequested_ = false;
    int quitCode_ = 0;
};

QtPeer::QtPeer(QtWindowSystem& system, GameWindow& window)
    : system_(system), window_(window), top_(new MainFrame(window)),
      view_(new GameView(window, top_)), cursor_(std::make_unique<qt::CursorPlayer>(*view_)) {
    top_->setCentralWidget(view_);
    // Not resizable: the window is as large as its game area (and a menu bar, once there).
    top_->layout()->setSizeConstraint(QLayout::SetFixedSize);
    top_->setFocusProxy(view_);
}

QtPeer::~QtPeer() {
    system_.Forget(&window_);
    cursor_.reset(); // its timer before the widget it animates
    menus_.reset();
    delete top_;
}

void QtPeer::Closed() {
    top_->hide();
    system_.Quit(0);
}

} // namespace

namespace qt {

QMainWindow* TopLevelOf(const GameWindow& window) {
    auto* peer = dynamic_cast<QtPeer*>(window.Peer());
    return peer ? peer->Top() : nullptr;
}

QWidget* GameViewOf(const GameWindow& window) {
    auto* peer = dynamic_cast<QtPeer*>(window.Peer());
    return peer ? peer->View() : nullptr;
}

} // namespace qt

std::unique_ptr<WindowSystem> CreateQtWindowSystem(int& argc, char** argv) {
    if (QCoreApplication::instance()) {
        std::fprintf(stderr, "a Qt application already exists\n");
        return nullptr;
    }
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (!chosen || !*chosen) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        chosen = "xcb";
    }
    // Qt ends the process when it cannot open its display; say so and fail softly instead.
    if (std::strncmp(chosen, "xcb", 3) == 0 && !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "cannot open a window: DISPLAY is not set\n");
        return nullptr;
    }
    return std::make_unique<QtWindowSystem>(argc, argv);
}

} // namespace platform
