/*
 * Turns cursor frames into QCursors and plays them on a widget. Show makes one QCursor per frame
 * and copies the steps; ShowStep then sets the current step's cursor and arms a single-shot timer,
 * whose timeout moves to the next step, wrapping at the end, and calls ShowStep again.
 */
#include "platform/qt/QtCursor.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>

namespace platform::qt {

QCursor CursorFromFrame(const CursorFrame& frame) {
    // The frame's pixels are 0xAARRGGBB words with straight alpha, which is Qt's ARGB32.
    const QImage view(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width,
                      frame.height, frame.width * 4, QImage::Format_ARGB32);
    // The view only borrows the frame's memory, so it is copied before a pixmap is made from it.
    return QCursor(QPixmap::fromImage(view.copy()), frame.hotX, frame.hotY);
}

CursorPlayer::CursorPlayer(QWidget& widget) : widget_(widget) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // Never a division by zero: only ShowStep starts the timer, and Show stops it before
        // emptying steps_.
        step_ = (step_ + 1) % steps_.size();
        ShowStep();
    });
}

void CursorPlayer::Show(const CursorImage* image) {
    timer_.stop();
    cursors_.clear();
    steps_.clear();
    step_ = 0;
    if (!image || image->frames.empty()) {
        widget_.setCursor(Qt::ArrowCursor);
        return;
    }
    for (const CursorFrame& frame : image->frames)
        cursors_.push_back(CursorFromFrame(frame));
    steps_ = image->steps;
    if (steps_.empty()) {
        widget_.setCursor(cursors_.front());
        return;
    }
    ShowStep();
}

void CursorPlayer::ShowStep() {
    const CursorStep& step = steps_[step_];
    // A frame number past the end shows the last frame.
    widget_.setCursor(cursors_[std::min<size_t>(step.frame, cursors_.size() - 1)]);
    // A jiffy is a sixtieth of a second.
    const int64_t ms = (int64_t{step.jiffies} * 1000 + 30) / 60;
    // Ten jiffies give (10000 + 30) / 60 = 167 ms; zero jiffies are raised to 1 ms, and an hour is
    // the longest wait.
    timer_.start(static_cast<int>(std::clamp<int64_t>(ms, 1, 60 * 60 * 1000)));
}

} // namespace platform::qt
