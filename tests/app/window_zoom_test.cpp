#include <QImage>
#include <QTest>

#include "mirl/app/trends_window.hpp"
#include "window_test_support.hpp"

namespace mirl::test {
namespace {

class Explore : public WindowTest {
protected:
    WindowSettings Settings() const override { return {2.0, false, false}; }
};

TEST_F(Explore, Shots) {
    ShowWithClientSize({1400, 900});
    for (int i = 0; i < 60; ++i) {
        bool done = false;
        window->AppIdle(done);
    }
    QTest::qWait(50);
    window->grab().save(QStringLiteral("/tmp/explore/zoom2.png"));
    window->SetZoom(1.0);
    QTest::qWait(50);
    window->grab().save(QStringLiteral("/tmp/explore/zoom1.png"));
    window->SetZoom(1.5);
    QTest::qWait(50);
    window->grab().save(QStringLiteral("/tmp/explore/zoom15.png"));
    window->ShowTrends();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Trends()));
    QTest::qWait(50);
    window->Trends()->grab().save(QStringLiteral("/tmp/explore/trends15.png"));
}

} // namespace
} // namespace mirl::test
