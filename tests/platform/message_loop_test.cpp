// The message loop over Qt's event dispatching: the pump, the quit request, the idle calls and
// their done flag, exceptions escaping an idle call, and the wait for events with a limit.
#include "mirl/platform/message_loop.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "mirl/platform/application.hpp"
#include "widget_test_support.hpp"

namespace mirl::test {
namespace {

/// Counts the events of its own type that reach it.
class CountingReceiver final : public QObject {
public:
    // The type is registered once, on the first call, and differs from those Qt uses itself, so
    // other events sent to the receiver are not counted.
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    // The queue takes ownership of the event and deletes it after delivery; nothing is counted
    // until a pump runs.
    void Post() { QCoreApplication::postEvent(this, new QEvent(Type())); }

    bool event(QEvent* event) override {
        if (event->type() != Type()) return QObject::event(event);
        ++received;
        return true;
    }

    int received = 0;
};

class MessageLoopTest : public ::testing::Test {
protected:
    // The queue and the reports are shared by all tests in the program. The queue is emptied
    // first, because an event left over from an earlier test could itself add a report.
    void SetUp() override {
        QCoreApplication::processEvents();
        Reports().reports.clear();
    }

    MessageLoop loop{Application::instance()};
    CountingReceiver receiver;
};

TEST_F(MessageLoopTest, ProcessMessagesDispatchesEveryPendingEvent) {
    for (int i = 0; i < 3; ++i)
        receiver.Post();
    loop.ProcessMessages();
    EXPECT_EQ(receiver.received, 3);
    EXPECT_FALSE(loop.Terminated());
}

TEST_F(MessageLoopTest, TheQuitRequestTakesEffectInThePumpThatTakesIt) {
    // Posted ahead of the counting event, so the count of 1 below proves that the pump did not
    // stop at the quit request.
    loop.Terminate();
    EXPECT_FALSE(loop.Terminated()) << "Terminate only posts the request";
    receiver.Post();
    loop.ProcessMessages();
    EXPECT_TRUE(loop.Terminated());
    EXPECT_EQ(receiver.received, 1) << "the pump goes on until the queue is empty";
}

TEST_F(MessageLoopTest, AQuitRequestWaitingAtStartEndsTheLoopWithoutAnIdleCall) {
    int calls = 0;
    loop.SetIdleHandler([&](bool&) { ++calls; });
    loop.Terminate();
    loop.Run();
    EXPECT_EQ(calls, 0);
}

// Although the handler clears done each time, it finds it set on every entry, so the loop must set
// it again before each call. The third call pumps the queue itself and takes the quit request
// there; Run must notice this on return and make no fourth call.
TEST_F(MessageLoopTest, IdleCallsComeWithDoneSetAndEndOnceAPumpTookTheQuitRequest) {
    std::vector<bool> doneOnEntry;
    loop.SetIdleHandler([&](bool& done) {
        doneOnEntry.push_back(done);
        done = false;
        if (doneOnEntry.size() == 3) {
            loop.Terminate();
            receiver.Post();
            loop.ProcessMessages();
            EXPECT_TRUE(loop.Terminated());
        }
    });
    loop.Run();
    EXPECT_EQ(doneOnEntry, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(receiver.received, 1);
}

TEST_F(MessageLoopTest, AQuitRequestLeftInTheQueueEndsTheLoopBeforeTheNextIdleCall) {
    int calls = 0;
    loop.SetIdleHandler([&](bool& done) {
        done = false;
        // The request is only queued here and the handler does not pump, so Run has to look at the
        // queue before it makes a third call.
        if (++calls == 2) loop.Terminate();
    });
    loop.Run();
    EXPECT_EQ(calls, 2);
}

// With done left set, the loop sleeps until an event arrives. The first call posts one, which must
// be delivered before the second call; the quit request then has to wake the loop in the same way.
TEST_F(MessageLoopTest, AHandlerThatLeavesDoneSetIsCalledAgainAfterTheNextEvent) {
    int calls = 0;
    loop.SetIdleHandler([&](bool&) {
        ++calls;
        if (calls == 1) receiver.Post(); // done stays true: the loop waits for this event
        if (calls == 2) {
            EXPECT_EQ(receiver.received, 1);
            loop.Terminate();
        }
    });
    loop.Run();
    EXPECT_EQ(calls, 2);
}

TEST_F(MessageLoopTest, AnExceptionFromAnIdleCallIsReportedAndTheLoopGoesOn) {
    int calls = 0;
    loop.SetIdleHandler([&](bool& done) {
        // Cleared before the throw, so the loop finds it false afterwards and does not wait for an
        // event that would never come.
        done = false;
        if (++calls == 1) throw std::runtime_error("Floating point overflow");
        loop.Terminate();
    });
    loop.Run();
    EXPECT_EQ(calls, 2) << "the done flag was already false, so the next call follows";
    ASSERT_EQ(Reports().reports.size(), 1u);
    // The full stop is added by the report, not by the thrown message.
    EXPECT_EQ(Reports().reports[0].text, QStringLiteral("Floating point overflow."));
}

TEST_F(MessageLoopTest, WaitUntilExposedReturnsOnceTheWindowIsOnTheScreen) {
    QWidget window;
    window.resize(100, 100);
    window.show();
    // Calling show only asks for the window; the window system exposes it later, while events are
    // being processed.
    loop.WaitUntilExposed(window, std::chrono::seconds(10));
    // A widget has no window handle until its native window exists, so this guards the next line.
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_TRUE(window.windowHandle()->isExposed());
}

TEST_F(MessageLoopTest, WaitUntilExposedGivesUpAfterItsLimit) {
    using namespace std::chrono_literals;
    // The lower bound shows that the wait really lasted, the upper one that it ended by itself:
    // the rescue comes at 4 s, well after the 2 s allowed.
    constexpr auto kLimit = 50ms;
    constexpr auto kGenerousBound = 2s; // for a busy machine
    // Should the wait not keep its limit, the quit request ends it here, so that the test fails on
    // the time taken instead of hanging.
    constexpr auto kRescue = 2 * kGenerousBound;
    QWidget hidden; // never shown, so never exposed
    // Passing hidden as the context ties the timer to it: when the test ends and hidden is
    // destroyed, the callback is dropped and cannot reach a fixture that is gone.
    QTimer::singleShot(kRescue, Qt::PreciseTimer, &hidden, [this] { loop.Terminate(); });
    // A steady clock, so that a change of the system time cannot distort the measured wait.
    const auto start = std::chrono::steady_clock::now();
    loop.WaitUntilExposed(hidden, kLimit);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, kLimit);
    EXPECT_LT(took, kGenerousBound);
}

// With nothing to dispatch the wait keeps its limit, to the microsecond's timer of the system
// rather than Qt's whole milliseconds: a limit of 0.3 ms is not cut to nothing.
TEST_F(MessageLoopTest, WaitForEventsWithNothingToDispatchKeepsItsLimit) {
    using namespace std::chrono_literals;
    for (const std::chrono::nanoseconds limit :
         {std::chrono::nanoseconds(300us), std::chrono::nanoseconds(2ms),
          std::chrono::nanoseconds(20ms)}) {
        const auto start = std::chrono::steady_clock::now();
        loop.WaitForEvents(limit);
        EXPECT_GE(std::chrono::steady_clock::now() - start, limit) << limit.count() << " ns";
    }
}

TEST_F(MessageLoopTest, WaitForEventsEndsWithTheEventsThatCame) {
    using namespace std::chrono_literals;
    constexpr auto kLimit = 20s;
    bool fired = false;
    QTimer::singleShot(10ms, Qt::PreciseTimer, &receiver, [&] { fired = true; });
    const auto start = std::chrono::steady_clock::now();
    while (!fired && std::chrono::steady_clock::now() - start < kLimit)
        loop.WaitForEvents(kLimit);
    EXPECT_TRUE(fired);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLimit) << "the event ended the wait";

    // An event already waiting is dispatched, and the wait ends with it.
    receiver.Post();
    loop.WaitForEvents(kLimit);
    EXPECT_EQ(receiver.received, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLimit);
}

TEST_F(MessageLoopTest, WaitForEventsWithoutALimitReturnsAtOnce) {
    using namespace std::chrono_literals;
    receiver.Post();
    loop.WaitForEvents(0ns);
    EXPECT_EQ(receiver.received, 0) << "a limit of 0 dispatches nothing";
}

} // namespace
} // namespace mirl::test
