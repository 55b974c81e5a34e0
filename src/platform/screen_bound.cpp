/*
 * Caps a window's size by the virtual desktop and recomputes the cap when the screens change.
 */
#include "mirl/platform/screen_bound.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace mirl {

QSize ScreenBound(const QWidget& window) {
    // expandedTo takes the larger value for each side separately: screens of 3840 x 1080 together
    // give 3840 x 2048.
    return window.screen()->virtualSize().expandedTo(kSmallestScreenBound);
}

void KeepWithinScreens(QWidget& window, std::function<void(QSize)> bounded) {
    const auto rebound = [&window, bounded = std::move(bounded)] {
        const QSize bound = ScreenBound(window);
        window.setMaximumSize(bound);
        if (bounded) bounded(bound);
    };
    rebound();
    // The connections end with the window.
    for (QScreen* each : QGuiApplication::screens()) {
        QObject::connect(each, &QScreen::virtualGeometryChanged, &window, rebound);
    }
    QObject::connect(
        qApp, &QGuiApplication::screenAdded, &window, [&window, rebound](QScreen* added) {
            // The loop above connected only the screens present at that time, so a new one needs
            // its own connection.
            QObject::connect(added, &QScreen::virtualGeometryChanged, &window, rebound);
            rebound();
        });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, &window, rebound);
}

} // namespace mirl
