// The sixteen parameter controls of the real window, driven by real key and mouse events: every
// change of a control's text runs its handler, which stores the control's value in its own model
// variable and nothing else.
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include <array>
#include <string>
#include <vector>

#include "mirl/model/market_variables.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/platform/spin_edit.hpp"
#include "window_test_support.hpp"

namespace mirl::test {
namespace {

// What a user can do to a control. Up and down exist both as arrow keys and as buttons, so a case
// can mix them and show that both step alike.
enum class Do { KeyUp, KeyDown, ButtonUp, ButtonDown, SelectAll, Type, Backspace, Leave };

struct Step {
    Do action;
    QString typed; // for Do::Type
    // In the model's unit, not the control's: SgainRm showing 51 is expected here as 0.51.
    double value;  // the model variable afterwards
    int changes;   // change signals during the step
    QString text;  // the control's text afterwards; empty: not checked
};

// Steps run in order on one window, each from the state the step before left. The state also lasts
// from case to case, so the order of cases that share a control matters.
struct EdgeCase {
    const char* what;
    ControlId id;
    std::vector<Step> steps;
};

using Snapshot = std::array<double, kMarketVariables.size()>;

// Copies every model variable by value, so comparing two snapshots shows a change to any of them,
// not only to the one a control owns.
Snapshot Take(const Market& market) {
    Snapshot values{};
    for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
        values[i] = market.*kMarketVariables[i].member;
    }
    return values;
}

class WindowControlsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ShowWithClientSize({1000, 700});
        for (const ParameterControl& control : kControls) {
            // Connected after the window is shown, so signals from its start-up are not counted.
            // The id is captured by value for the slot to find its own counter, and the window as
            // context ends the connection when it is destroyed.
            QObject::connect(&EditOf(*window, control.id), &SpinEdit::changed, window.get(),
                             [this, id = control.id] { ++changes[Index(id)]; });
        }
    }

    // Waits until the edit really has the focus, because the key events and the later Tab are
    // meant for a focused control. Moving here also takes the focus from the control before, which
    // may bring that one's text back into range.
    void Focus(ControlId id) {
        QLineEdit* edit = EditOf(*window, id).lineEdit();
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    }

    // Sends the events to the control's own line edit or buttons. Typing sends one key click per
    // character, so a typed text can raise several change signals within one step.
    void Perform(ControlId id, const Step& step) {
        SpinEdit& spin = EditOf(*window, id);
        switch (step.action) {
        case Do::KeyUp:
            QTest::keyClick(spin.lineEdit(), Qt::Key_Up);
            break;
        case Do::KeyDown:
            QTest::keyClick(spin.lineEdit(), Qt::Key_Down);
            break;
        case Do::ButtonUp:
            QTest::mouseClick(spin.upButton(), Qt::LeftButton);
            break;
        case Do::ButtonDown:
            QTest::mouseClick(spin.downButton(), Qt::LeftButton);
            break;
        case Do::SelectAll:
            QTest::keyClick(spin.lineEdit(), Qt::Key_A, Qt::ControlModifier);
            break;
        case Do::Type:
            QTest::keyClicks(spin.lineEdit(), step.typed);
            break;
        case Do::Backspace:
            QTest::keyClick(spin.lineEdit(), Qt::Key_Backspace);
            break;
        case Do::Leave:
            // Tab moves the focus on, and it is this leaving that corrects a number out of range:
            // SgainVm goes from 250 to 100, SUk from -5 to 1.
            QTest::keyClick(spin.lineEdit(), Qt::Key_Tab);
            break;
        }
    }

    double Variable(ControlId id) const { return window->market().*ControlOf(id).variable; }

    std::array<int, kControlCount> changes{};
};

TEST_F(WindowControlsTest, TheEdgeCasesOfTheParameterControls) {
    const QString separator = QLocale::system().decimalPoint();
    const auto text = [](const char* t) { return QString::fromLatin1(t); };
    // Steps stop at the ends of the range: SrefRk goes from 401 to 500, not 501, and from 100 to
    // 1, not 0; a further step there raises no signal. Text that is no number still stores a
    // value, 1 for a lone minus in SUk and 100 for an emptied SrefVm. While typing, numbers out of
    // range are stored as they are, so SgainVm holds 250 until it is left.
    const EdgeCase cases[] = {
        {"SrefRk up five times and down again",
         ControlId::SrefRk,
         {{Do::ButtonUp, {}, 101, 1, text("101")},
          {Do::KeyUp, {}, 201, 1, {}},
          {Do::ButtonUp, {}, 301, 1, {}},
          {Do::KeyUp, {}, 401, 1, {}},
          {Do::ButtonUp, {}, 500, 1, text("500")},
          {Do::ButtonUp, {}, 500, 0, text("500")},
          {Do::KeyUp, {}, 500, 0, text("500")},
          {Do::ButtonDown, {}, 400, 1, {}},
          {Do::KeyDown, {}, 300, 1, {}},
          {Do::ButtonDown, {}, 200, 1, {}},
          {Do::KeyDown, {}, 100, 1, {}},
          {Do::ButtonDown, {}, 1, 1, text("1")},
          {Do::KeyDown, {}, 1, 0, text("1")}}},
        {"SgainRm stores a hundredth once changed",
         ControlId::SgainRm,
         {{Do::ButtonUp, {}, 0.51, 1, text("51")}, {Do::ButtonDown, {}, 0.5, 1, text("50")}}},
        {"SgainVm typed past its maximum, then left",
         ControlId::SgainVm,
         {{Do::SelectAll, {}, 30, 0, {}},
          {Do::Type, text("2"), 2, 1, {}},
          {Do::Type, text("5"), 25, 1, {}},
          {Do::Type, text("0"), 250, 1, text("250")},
          {Do::Leave, {}, 100, 1, text("100")}}},
        {"SUk: a lone minus sign, then -5, then left",
         ControlId::SUk,
         {{Do::SelectAll, {}, 50, 0, {}},
          {Do::Type, text("-"), 1, 1, text("-")},
          {Do::Type, text("5"), -5, 1, text("-5")},
          {Do::Leave, {}, 1, 1, text("1")}}},
        {"SgainVw: a decimal separator makes it no number",
         ControlId::SgainVw,
         {{Do::SelectAll, {}, 20, 0, {}},
          {Do::Type, text("2"), 2, 1, {}},
          {Do::Type, separator, 1, 1, {}},
          {Do::Type, text("5"), 1, 1, {}},
          {Do::Leave, {}, 1, 0, text("2") + separator + text("5")}}},
        {"SrefVm emptied, then up",
         ControlId::SrefVm,
         {{Do::SelectAll, {}, 500, 0, {}},
          {Do::Backspace, {}, 100, 1, QString()},
          {Do::KeyUp, {}, 200, 1, text("200")}}},
        {"SUk from a typed 195, up",
         ControlId::SUk,
         {{Do::SelectAll, {}, 1, 0, {}}, // where the case before left it
          {Do::Type, text("195"), 195, 3, {}},
          {Do::ButtonUp, {}, 200, 1, text("200")}}},
    };
    for (const EdgeCase& c : cases) {
        Focus(c.id);
        int stepNumber = 0;
        for (const Step& step : c.steps) {
            ++stepNumber;
            // Cleared before every step so the count belongs to that step alone. Typing 195 over a
            // selection counts three: 1, 19, 195.
            changes = {};
            Perform(c.id, step);
            EXPECT_EQ(Variable(c.id), step.value) << c.what << ", step " << stepNumber;
            EXPECT_EQ(changes[Index(c.id)], step.changes) << c.what << ", step " << stepNumber;
            if (!step.text.isEmpty()) {
                EXPECT_EQ(EditOf(*window, c.id).text(), step.text)
                    << c.what << ", step " << stepNumber;
            }
        }
    }
}

// An untouched control leaves the model at 50, undivided, though the same text stores 0.5 after a
// change. A handler run during start-up would therefore fail this test.
TEST_F(WindowControlsTest, GainRmIsTheDefaultItselfUntilTheControlChanges) {
    EXPECT_EQ(window->market().gainRm, 50);
}

TEST_F(WindowControlsTest, EnterOrALetterChangesNothingInAnyControl) {
    for (const ParameterControl& control : kControls) {
        Focus(control.id);
        const QString before = EditOf(*window, control.id).text();
        // Taken after Focus, so whatever the move of focus does is not blamed on the keys pressed
        // next.
        const Snapshot market = Take(window->market());
        changes = {};
        QTest::keyClick(EditOf(*window, control.id).lineEdit(), Qt::Key_Return);
        QTest::keyClick(EditOf(*window, control.id).lineEdit(), Qt::Key_Enter);
        QTest::keyClicks(EditOf(*window, control.id).lineEdit(), QStringLiteral("x"));
        EXPECT_EQ(EditOf(*window, control.id).text(), before) << control.name;
        EXPECT_EQ(changes, (std::array<int, kControlCount>{})) << control.name;
        EXPECT_EQ(Take(window->market()), market) << control.name;
    }
}

TEST_F(WindowControlsTest, EachHandlerStoresItsOwnControlsValueAndNothingElse) {
    for (const ParameterControl& control : kControls) {
        Focus(control.id);
        // The snapshot has to follow Focus: the control before was left holding 7, and where that
        // is out of its range, losing the focus changes its variable once more.
        Snapshot expected = Take(window->market());
        for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
            // Finds the control's own variable by its member pointer; all other entries keep the
            // snapshot's values, so a handler that writes elsewhere shows up as a difference.
            if (kMarketVariables[i].member == control.variable) {
                expected[i] = control.storedPercent ? 7.0 / 100 : 7.0;
            }
        }
        changes = {};
        // Selecting everything makes the 7 replace the old text instead of joining it. The
        // selection raises no signal and the single character raises one, which gives the count of
        // 1 expected below.
        QTest::keyClick(EditOf(*window, control.id).lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(EditOf(*window, control.id).lineEdit(), QStringLiteral("7"));
        EXPECT_EQ(Take(window->market()), expected) << control.name;
        std::array<int, kControlCount> expectedChanges{};
        expectedChanges[Index(control.id)] = 1;
        // Compares the counters of all controls, so a signal from a neighbour fails as well as a
        // missing or doubled one.
        EXPECT_EQ(changes, expectedChanges) << control.name;
    }
}

} // namespace
} // namespace mirl::test
