// Cursor pictures on a Qt widget: a still cursor as one QCursor, an animated one stepped
// through on a timer of the Qt event loop (so it runs inside every pump of the engine too).
#pragma once

#include "platform/CursorFile.h"

#include <QCursor>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace platform::qt {

// The picture with its hot spot.
QCursor CursorFromFrame(const CursorFrame& frame);

class CursorPlayer {
public:
    explicit CursorPlayer(QWidget& widget);
    CursorPlayer(const CursorPlayer&) = delete;
    CursorPlayer& operator=(const CursorPlayer&) = delete;

    // Null: the standard arrow. The image is copied; the caller may let it go afterwards.
    void Show(const CursorImage* image);
    // The step of the animation shown now (0 for a still cursor).
    size_t CurrentStep() const { return step_; }

private:
    void ShowStep();

    QWidget& widget_;
    QTimer timer_;
    std::vector<QCursor> cursors_;
    std::vector<CursorStep> steps_;
    size_t step_ = 0;
};

} // namespace platform::qt
