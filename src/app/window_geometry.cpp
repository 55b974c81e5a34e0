#include "mirl/app/window_geometry.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "mirl/platform/client_area.hpp"
#include "mirl/platform/screen_bound.hpp"
#include "mirl/shell/window_layout.hpp"

namespace mirl {

WindowGeometry::WindowGeometry(QWidget& window, ClientArea& client)
    : QObject(&window), window_(window), client_(client) {
    // The window is created at its maximised size. The window manager maximises a window only
    // when it maps it, so the screen's available area is the best estimate of that size until the
    // window is shown; the first idle call records the client height again from the real one.
    KeepWithinScreens(window_, [this](QSize bound) { client_.SetSurfaceLimit(bound); });
    window_.setGeometry(window_.screen()->availableGeometry());
    window_.installEventFilter(this);
}

void WindowGeometry::ShowMaximised() {
    // The restored bounds: move() places the frame's top-left corner; resize() sets the client
    // size, which is the outer size less the frame (fitted once the frame is known, see
    // FitRestoredSize).
    window_.move(kRestoredBounds.left, kRestoredBounds.top);
    window_.resize(kRestoredBounds.width, kRestoredBounds.height);
    window_.showMaximized();
}

bool WindowGeometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return false;
    if (event->type() == QEvent::Resize) {
        if (restoredFitPending_) QueueRestoredFit();
    } else if (event->type() == QEvent::WindowStateChange && !restoredSizeFitted_) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMaximized) &&
            window_.windowState() == Qt::WindowNoState) {
            restoredSizeFitted_ = true;
            restoredFitPending_ = true;
            QueueRestoredFit();
        }
    }
    return false;
}

void WindowGeometry::QueueRestoredFit() {
    QMetaObject::invokeMethod(
        this, [this] { FitRestoredSize(); }, Qt::QueuedConnection);
}

// The restored bounds are outer bounds, frame included, and the frame of the restored window is
// known only once the window manager has put the window back. On X11 the news of that comes in
// pieces: the new state may reach the program before the new size, and the new frame extents come
// with the new size. While the window still has the size of the available area it has not heard
// of its restored size yet, and a fit from the maximised frame would put it in the wrong place with
// the wrong size; the fit waits for the resize that brings the restored size.
void WindowGeometry::FitRestoredSize() {
    const QWindow* handle = window_.windowHandle();
    if (!restoredFitPending_ || handle == nullptr || window_.windowState() != Qt::WindowNoState)
        return;
    if (handle->frameGeometry().size() == window_.screen()->availableGeometry().size()) return;
    restoredFitPending_ = false;
    const QRect restored(kRestoredBounds.left, kRestoredBounds.top, kRestoredBounds.width,
                         kRestoredBounds.height);
    window_.setGeometry(restored.marginsRemoved(handle->frameMargins()));
}

} // namespace mirl
