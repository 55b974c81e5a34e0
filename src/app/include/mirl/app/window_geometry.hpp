#pragma once

#include <QObject>

class QWidget;

namespace mirl {

class ClientArea;

/// The main window's bounds on the screens. From the start the window is bounded by the screens
/// together (never below 2048 x 2048 pixels), and so is the surface beneath its controls; the
/// bound follows every change of the screens' geometry. The window opens at the size of the
/// screen's available area and is shown maximised; restored, its frame takes the restored bounds
/// (kRestoredBounds, outer bounds) once.
class WindowGeometry final : public QObject {
public:
    /// Bounds `window` and `client` (the window's client area) and sizes the window to the screen's
    /// available area; follows the window's events and the screens from now on.
    WindowGeometry(QWidget& window, ClientArea& client);

    /// Sets the restored bounds and shows the window maximised.
    void ShowMaximised();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void QueueRestoredFit();
    void FitRestoredSize();

    QWidget& window_;
    ClientArea& client_;
    bool restoredSizeFitted_ = false;
    bool restoredFitPending_ = false;
};

} // namespace mirl
