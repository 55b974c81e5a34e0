#include "mirl/platform/message_loop.hpp"

#include <QElapsedTimer>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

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

// A timer of the kernel's (timerfd) watched by the event loop as any descriptor is: armed for the
// time left, it makes the loop's blocking wait end on time, to within microseconds, where Qt's
// timers would round the wait to whole milliseconds, longer than a tick's interval.
class MessageLoop::WakeTimer {
public:
    WakeTimer()
        : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
          notifier_(fd_, QSocketNotifier::Read) {
        if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] {
            std::uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t read = ::read(fd_, &expirations, sizeof expirations);
            fired_ = true;
        });
    }
    ~WakeTimer() { close(fd_); }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

    /// Fires once `limit` from now; a limit of 0 or less disarms it.
    void Arm(std::chrono::nanoseconds limit) {
        fired_ = false;
        const auto ns = limit.count() > 0 ? limit.count() : 0;
        itimerspec due{};
        due.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        due.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        timerfd_settime(fd_, 0, &due, nullptr);
    }

    bool fired() const { return fired_; }

private:
    int fd_;
    QSocketNotifier notifier_;
    bool fired_ = false;
};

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

void MessageLoop::WaitForEvents(std::chrono::nanoseconds limit) {
    if (limit.count() <= 0 || terminated_) return;
    if (!wakeTimer_) wakeTimer_ = std::make_unique<WakeTimer>();
    wakeTimer_->Arm(limit);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Disarming also forgets an expiry that came after the events, so that it wakes no later wait.
    if (!wakeTimer_->fired()) wakeTimer_->Arm(std::chrono::nanoseconds{0});
}

} // namespace mirl
