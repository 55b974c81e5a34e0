/*
 * Holds the one reporter that a whole test run shares, and waits for windows to become active.
 */
#include "widget_test_support.hpp"

#include <QTest>
#include <QWidget>

namespace mirl::test {

RecordingReporter& Reports() {
    static RecordingReporter reporter;
    return reporter;
}

bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace mirl::test
