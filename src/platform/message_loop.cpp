/*
 * Alternates between dispatching Qt events and calling an idle handler until a posted quit event
 * has been taken. The quit event travels through the ordinary queue to a receiver object, which
 * sets the flag that the loops test between passes. Nothing clears that flag, so a terminated loop
 * that is run again pumps once and returns.
 */
#include "mirl/platform/message_loop.hpp"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "mirl/platform/application.hpp"

namespace mirl {

namespace {

QEvent::Type QuitRequestType() {
    // Registered once, on the first call, so that posting and receiving compare the same number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool IsExposed(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr && handle->isExposed();
}

} // namespace

MessageLoop::MessageLoop(Application& application) : application_(application) {}

MessageLoop::~MessageLoop() = default;

bool MessageLoop::QuitReceiver::event(QEvent* event) {
    if (event->type() != QuitRequestType()) return QObject::event(event);
    loop_.terminated_ = true;
    return true;
}

void MessageLoop::Run() {
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (terminated_) return;
        bool done = true;
        if (idle_) {
            try {
                idle_(done);
            } catch (...) {
                application_.ReportCurrentException();
            }
        }
        // The idle handler may itself pump events and take the quit request; without this test the
        // loop could then block, waiting for an event that may not come.
        if (terminated_) return;
        if (done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void MessageLoop::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MessageLoop::Terminate() {
    QCoreApplication::postEvent(&quitReceiver_, new QEvent(QuitRequestType()));
}

void MessageLoop::WaitUntilExposed(const QWidget& window, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    // Wakes the wait below now and then, so that the time limit holds even when no event comes.
    QTimer wake;
    wake.start(std::chrono::milliseconds(10));
    while (!terminated_ && !IsExposed(window) && clock.elapsed() < limit.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace mirl
