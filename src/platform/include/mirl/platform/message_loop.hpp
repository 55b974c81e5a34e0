#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QWidget;

namespace mirl {

class Application;

/// Called whenever the message loop has dispatched every waiting event. The loop sets `done` to
/// true before each call; a handler that leaves it true lets the loop block until the next event,
/// one that sets it false is called again as soon as the queue is empty.
using IdleHandler = std::function<void(bool& done)>;

/// The program's message loop with an idle event, written over Qt's event dispatching.
///
/// Qt has no idle event of the kind the program is built around, so the loop is our own:
/// dispatch every pending event; stop when terminated; call the idle handler; block for the next
/// event only when the handler asked for it. Terminate does not stop anything at once: it posts a
/// quit request, and whichever pump or loop dispatches that request marks the loop terminated. A
/// pump goes on until the queue is empty and returns; the loop then ends without another idle
/// call. An exception that escapes the idle handler is shown with the standard exception report
/// and the loop goes on (the rest of that idle call is lost).
class MessageLoop {
public:
    explicit MessageLoop(Application& application);
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    void SetIdleHandler(IdleHandler handler) { idle_ = std::move(handler); }

    /// Runs until the loop is terminated.
    void Run();

    /// Dispatches every pending event and returns when none is left.
    void ProcessMessages();

    /// Posts a quit request; the pump or loop that takes it marks the loop terminated.
    void Terminate();

    bool Terminated() const { return terminated_; }

    /// Dispatches events, without idle calls, until `window` is exposed on the screen, the loop is
    /// terminated or `limit` has passed.
    void WaitUntilExposed(const QWidget& window, std::chrono::milliseconds limit);

    /// Waits for events, without using the processor, until some have come and been dispatched
    /// or `limit` has passed, whichever is first. The limit is kept by a timer of the system's
    /// monotonic clock, to within microseconds; Qt's own timers count whole milliseconds.
    void WaitForEvents(std::chrono::nanoseconds limit);

private:
    class WakeTimer;

    /// Takes the quit request from the queue.
    class QuitReceiver final : public QObject {
    public:
        explicit QuitReceiver(MessageLoop& loop) : loop_(loop) {}
        bool event(QEvent* event) override;

    private:
        MessageLoop& loop_;
    };

    Application& application_;
    IdleHandler idle_;
    bool terminated_ = false;
    QuitReceiver quitReceiver_{*this};
    std::unique_ptr<WakeTimer> wakeTimer_; ///< made at the first WaitForEvents
};

} // namespace mirl
