// The spin edit through real key and mouse events: which keys type, the arrow steps, leaving the
// control, pasting, the held button, exactly one change signal for every change of the text, and
// the look of a typed text that waits to be applied.
#include "mirl/platform/spin_edit.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "mirl/shell/window_layout.hpp"

#include "widget_test_support.hpp"

namespace mirl::test {
namespace {

// Takes the separator from the system's locale, so the typing cases hold where it is a comma as
// well as where it is a point.
QString DecimalSeparator() {
    return QLocale::system().decimalPoint();
}

// Gives each test a fresh active window with two controls. The tests act on `spin`, which has the
// focus; `other` is where the focus goes when `spin` is left, and the reverse. Every change signal
// and every refused key of `spin` is recorded, so a test can check the signals as well as the
// text.
class SpinEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 120);
        spin.move(10, 10);
        other.move(10, 50);
        // The window has to be active before FocusOn, since a widget in an inactive window does
        // not get the keyboard focus. A fatal failure here keeps the test's body from running.
        ASSERT_TRUE(ShowActive(window));
        FocusOn(spin);
        // Connected last, so nothing the set-up does is counted. The text is read inside the
        // signal, so the control must already hold the new text when it signals.
        QObject::connect(&spin, &SpinEdit::changed, &spin,
                         [this] { changes.push_back(spin.text()); });
        QObject::connect(&spin, &SpinEdit::keyRefused, &spin, [this] { ++refused; });
    }

    // Waits until the edit really has the focus, as keys and leaving depend on it. The assertion
    // ends only this helper: the caller goes on, with the failure recorded.
    static void FocusOn(SpinEdit& target) {
        target.lineEdit()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return target.lineEdit()->hasFocus(); }));
    }

    /// Puts a text in without counting it as one of the test's changes.
    void Start(const QString& text) {
        // The text goes in first and the records are cleared after it, because setText signals
        // when the text differs from the one before.
        spin.setText(text);
        changes.clear();
        refused = 0;
    }

    QLineEdit* edit() const { return spin.lineEdit(); }

    // Declared before the controls, so it is destroyed after them: each control then takes itself
    // off its parent, and the window does not try to delete members it does not own.
    QWidget window;
    // The first four numbers are the minimum, the maximum, the step and the length limit, where 0
    // sets no limit; the last is the value shown at the start. So this one runs from -50 to 50 by
    // 30 and starts at 0.
    SpinEdit spin{{-50, 50, 30, 0, 0}, &window};
    SpinEdit other{{1, 100, 1, 0, 30}, &window};
    std::vector<QString> changes; // the text at every change signal
    int refused = 0;
};

// One start text and the keys sent to it. `changes` lists the text at each signal in order, so
// both a missing signal and a doubled one fail the case.
struct TypingCase {
    const char* what;
    QString start;
    std::function<void(QWidget*)> type;
    QString expected;
    std::vector<QString> changes;
    int refused;
};

// All cases run on the same control; Start gives each its own text and empty records. Keys are
// either taken, refused with one keyRefused signal each, or passed without any signal.
TEST_F(SpinEditTest, TypingTakesDigitsSignsTheSeparatorAndControlKeysOnly) {
    const QString separator = DecimalSeparator();
    // The one of point and comma that the locale does not use must be refused like a letter. With
    // it, the refusing case sends seven characters: a, Z, a blank, e, *, / and this one.
    const QString notSeparator =
        separator == QStringLiteral(".") ? QStringLiteral(",") : QStringLiteral(".");
    const TypingCase cases[] = {
        {"digits and signs",
         QString(),
         [](QWidget* w) { QTest::keyClicks(w, QStringLiteral("+-09")); },
         QStringLiteral("+-09"),
         {QStringLiteral("+"), QStringLiteral("+-"), QStringLiteral("+-0"), QStringLiteral("+-09")},
         0},
        {"the decimal separator",
         QStringLiteral("2"),
         [&](QWidget* w) { QTest::keyClicks(w, separator + QStringLiteral("5")); },
         QStringLiteral("2") + separator + QStringLiteral("5"),
         {QStringLiteral("2") + separator, QStringLiteral("2") + separator + QStringLiteral("5")},
         0},
        {"letters, blanks, other signs",
         QStringLiteral("7"),
         [&](QWidget* w) { QTest::keyClicks(w, QStringLiteral("aZ e*/") + notSeparator); },
         QStringLiteral("7"),
         {},
         7},
        {"Enter and Return",
         QStringLiteral("7"),
         [](QWidget* w) {
             // With every change applied at once there is nothing for Enter to commit, so both
             // keys are refused. In the on-commit mode below the same keys apply the text.
             QTest::keyClick(w, Qt::Key_Return);
             QTest::keyClick(w, Qt::Key_Enter);
         },
         QStringLiteral("7"),
         {},
         2},
        {"Backspace and Delete",
         QStringLiteral("123"),
         [](QWidget* w) {
             // From "123", Backspace at the end leaves "12", then Delete at the start leaves "2":
             // two edits, two signals.
             QTest::keyClick(w, Qt::Key_End);
             QTest::keyClick(w, Qt::Key_Backspace);
             QTest::keyClick(w, Qt::Key_Home);
             QTest::keyClick(w, Qt::Key_Delete);
         },
         QStringLiteral("2"),
         {QStringLiteral("12"), QStringLiteral("2")},
         0},
        {"navigation keys",
         QStringLiteral("123"),
         [](QWidget* w) {
             // Moving, selecting and a bare Shift neither change the text nor count as refused
             // keys.
             QTest::keyClick(w, Qt::Key_Left);
             QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClick(w, Qt::Key_Home);
             QTest::keyClick(w, Qt::Key_End);
             QTest::keyClick(w, Qt::Key_Shift);
         },
         QStringLiteral("123"),
         {},
         0},
        {"typing over the whole text",
         QStringLiteral("500"),
         [](QWidget* w) {
             // Replacing the selection is one change: the signal comes with "7", and no empty text
             // is signalled in between.
             QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(w, '7');
         },
         QStringLiteral("7"),
         {QStringLiteral("7")},
         0},
        {"cut and undo",
         QStringLiteral("45"),
         [](QWidget* w) {
             // The cut and the undo are a change each, so the text is signalled empty and then as
             // "45" again.
             QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
             QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
         },
         QStringLiteral("45"),
         {QString(), QStringLiteral("45")},
         0},
    };
    for (const TypingCase& c : cases) {
        Start(c.start);
        c.type(edit());
        EXPECT_EQ(spin.text(), c.expected) << c.what;
        EXPECT_EQ(changes, c.changes) << c.what;
        EXPECT_EQ(refused, c.refused) << c.what;
    }
}

enum class Arrow { KeyUp, KeyDown, ButtonUp, ButtonDown };

// One step of a running sequence: `expected` is the text after it, `changes` whether it signals.
struct StepCase {
    Arrow arrow;
    const char16_t* expected;
    bool changes;
};

TEST_F(SpinEditTest, ArrowKeysAndButtonsStepWithinTheRange) {
    // Each step starts from the result of the one before, so the order matters. From 0: 30, then
    // 60 limited to 50, where two more steps up do nothing; then 20, -10, -40, and -70 limited to
    // -50, where two more steps down do nothing.
    const StepCase steps[] = {
        {Arrow::KeyUp, u"30", true},        {Arrow::ButtonUp, u"50", true},
        {Arrow::KeyUp, u"50", false},       {Arrow::ButtonUp, u"50", false},
        {Arrow::KeyDown, u"20", true},      {Arrow::ButtonDown, u"-10", true},
        {Arrow::KeyDown, u"-40", true},     {Arrow::ButtonDown, u"-50", true},
        {Arrow::ButtonDown, u"-50", false}, {Arrow::KeyDown, u"-50", false},
    };
    Start(QStringLiteral("0"));
    for (const StepCase& step : steps) {
        // The record is not cleared between steps, so the growth in its size gives the signals of
        // this step alone.
        const std::size_t before = changes.size();
        switch (step.arrow) {
        case Arrow::KeyUp:
            QTest::keyClick(edit(), Qt::Key_Up);
            break;
        case Arrow::KeyDown:
            QTest::keyClick(edit(), Qt::Key_Down);
            break;
        case Arrow::ButtonUp:
            QTest::mouseClick(spin.upButton(), Qt::LeftButton);
            break;
        case Arrow::ButtonDown:
            QTest::mouseClick(spin.downButton(), Qt::LeftButton);
            break;
        }
        const QString expected = QString::fromUtf16(step.expected);
        EXPECT_EQ(spin.text(), expected);
        EXPECT_EQ(changes.size() - before, step.changes ? 1u : 0u) << expected.toStdString();
    }
}

TEST_F(SpinEditTest, AStepStartsFromTheValueRule) {
    // The step is added to the number as typed and only the result is limited: were 900 limited
    // first, Down would give 20, not 50. Stepping down from the smallest 32-bit number must not
    // wrap round to a large positive one, which would end at 50 instead of -50. A text that is no
    // number counts as -50.
    const struct {
        const char16_t* start;
        Qt::Key key;
        const char16_t* expected;
    } cases[] = {
        {u"abc", Qt::Key_Up, u"-20"}, // no number: the minimum, plus the step
        {u"", Qt::Key_Down, u"-50"},
        {u"900", Qt::Key_Down, u"50"}, // out of range: 870, limited to the maximum
        {u"-2147483648", Qt::Key_Down, u"-50"},
        {u"2147483648", Qt::Key_Up, u"-20"}, // too large for a number
    };
    for (const auto& c : cases) {
        Start(QString::fromUtf16(c.start));
        QTest::keyClick(edit(), c.key);
        EXPECT_EQ(spin.text(), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.start).toStdString();
    }
}

TEST_F(SpinEditTest, SettingTheSameTextSignalsNothing) {
    Start(QStringLiteral("12"));
    spin.setText(QStringLiteral("12"));
    EXPECT_TRUE(changes.empty());
    spin.setText(QStringLiteral("13"));
    EXPECT_EQ(changes, std::vector<QString>{QStringLiteral("13")});
}

TEST_F(SpinEditTest, ValueReadsTheTextByTheValueRule) {
    // The value is not limited to the range: "-700" reads as -700, and only leaving or stepping
    // limits it. A text that is no whole number, such as "1.5" or a lone sign, reads as the
    // minimum, -50.
    const struct {
        const char16_t* text;
        std::int32_t value;
    } cases[] = {{u"12", 12}, {u"-700", -700}, {u"+5", 5}, {u"", -50}, {u"-", -50}, {u"1.5", -50}};
    for (const auto& c : cases) {
        spin.setText(QString::fromUtf16(c.text));
        EXPECT_EQ(spin.value(), c.value) << QString::fromUtf16(c.text).toStdString();
    }
}

struct LeaveCase {
    const char16_t* typed;
    const char16_t* afterLeaving;
};

TEST_F(SpinEditTest, LeavingPutsAnOutOfRangeNumberBackToTheNearerBound) {
    // Only a text that reads as a number outside the range is replaced. "+50" is within it and
    // keeps its sign; the last text is too large to be read as a number, so it stays as typed,
    // like "-" and "2.5".
    const LeaveCase cases[] = {
        {u"900", u"50"}, {u"-51", u"-50"}, {u"+50", u"+50"}, {u"7", u"7"},
        {u"", u""},      {u"-", u"-"},     {u"2.5", u"2.5"}, {u"99999999999", u"99999999999"},
    };
    for (const LeaveCase& c : cases) {
        // The Tab of the case before moved the focus to the other control, so it has to be brought
        // back each time.
        FocusOn(spin);
        Start(QString::fromUtf16(c.typed));
        QTest::keyClick(edit(), Qt::Key_Tab);
        // Without the focus having moved, the control was not left and the checks below would say
        // nothing.
        ASSERT_TRUE(other.lineEdit()->hasFocus());
        const QString expected = QString::fromUtf16(c.afterLeaving);
        EXPECT_EQ(spin.text(), expected) << QString::fromUtf16(c.typed).toStdString();
        // Exactly one signal when leaving replaces the text, and none when the text stays.
        const std::vector<QString> expectedChanges = expected == QString::fromUtf16(c.typed)
                                                         ? std::vector<QString>{}
                                                         : std::vector<QString>{expected};
        EXPECT_EQ(changes, expectedChanges) << QString::fromUtf16(c.typed).toStdString();
    }
}

TEST_F(SpinEditTest, SwitchingToAnotherWindowIsNotLeavingTheControl) {
    Start(QStringLiteral("900"));
    // A window of its own, without a parent: activating it takes the focus from the edit, but the
    // user has not moved on to another control, so the out-of-range 900 must stay.
    QWidget elsewhere;
    elsewhere.resize(50, 50);
    ASSERT_TRUE(ShowActive(elsewhere));
    EXPECT_EQ(spin.text(), QStringLiteral("900"));
    EXPECT_TRUE(changes.empty());
}

TEST_F(SpinEditTest, PressingAnArrowButtonGivesTheEditTheFocusFirst) {
    FocusOn(other);
    // setText does not limit the number. The text can only become 100 when this control loses the
    // focus, which makes it the proof that it was left.
    other.setText(QStringLiteral("250")); // above the other control's maximum of 100
    Start(QStringLiteral("0"));
    QTest::mousePress(spin.upButton(), Qt::LeftButton);
    EXPECT_TRUE(edit()->hasFocus());
    EXPECT_EQ(other.text(), QStringLiteral("100")) << "the other control was left";
    EXPECT_EQ(spin.text(), QStringLiteral("30"));
    QTest::mouseRelease(spin.upButton(), Qt::LeftButton);
    EXPECT_EQ(changes.size(), 1u) << "the step comes with the press, not the release";
    // The buttons never take the focus themselves, so a press has to hand it to the edit
    // explicitly.
    for (const QToolButton* button : {spin.upButton(), spin.downButton()}) {
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(SpinEditTest, HoldingAnArrowButtonRepeatsTheStep) {
    Start(QStringLiteral("-50"));
    QTest::mousePress(spin.upButton(), Qt::LeftButton);
    // The repeats come from timers, which run while qWaitFor handles events; ten seconds is only
    // the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spin.text() == QStringLiteral("50"); }, 10000));
    QTest::mouseRelease(spin.upButton(), Qt::LeftButton);
    // From -50 by 30: -20, 10, 40, then 70 limited to 50. Repeats at the bound change nothing, so
    // the list is the same however late the button is released.
    EXPECT_EQ(changes, (std::vector<QString>{QStringLiteral("-20"), QStringLiteral("10"),
                                             QStringLiteral("40"), QStringLiteral("50")}));
}

TEST_F(SpinEditTest, PastingPutsAnyTextIn) {
    // Letters and blanks are refused as typed keys, but a paste is not filtered. It replaces the
    // selection in one change, and the value falls back to the minimum as the text is no number.
    QGuiApplication::clipboard()->setText(QStringLiteral("ab 1.5\u00e9"));
    Start(QStringLiteral("12"));
    QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(spin.text(), QStringLiteral("ab 1.5\u00e9"));
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(spin.value(), -50);
}

// Applied on commit, typing only edits: the text is handed on once it is committed, whole. The
// cases start from an applied "10" in the control of range -50 to 50, step 30.
struct CommitCase {
    const char* what;
    std::function<void()> act;
    QString expected;
    // The texts handed on by the act, in order; empty when nothing was applied, even if the shown
    // text changed.
    std::vector<QString> changes;
    int refused;
};

class SpinEditOnCommitTest : public SpinEditTest {
protected:
    void SetUp() override {
        // The base set-up builds the active, focused window and the records; the mode is switched
        // on top of it.
        SpinEditTest::SetUp();
        spin.SetApplyMode(SpinEdit::ApplyMode::OnCommit);
    }
};

TEST_F(SpinEditOnCommitTest, TypedTextIsHandedOnWhenCommittedAndArrowsActAtOnce) {
    // Selects everything first, so that the keys replace the applied text instead of adding to it.
    // The texts in between, such as "-" and "-3", are not signalled.
    const auto type = [this](const char* keys) {
        QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit(), QString::fromLatin1(keys));
    };
    const CommitCase cases[] = {
        {"typing alone", [&] { type("-35"); }, QStringLiteral("-35"), {}, 0},
        {"typing, then Enter",
         [&] {
             type("-35");
             QTest::keyClick(edit(), Qt::Key_Return);
         },
         QStringLiteral("-35"),
         {QStringLiteral("-35")},
         0},
        {"typing, then the keypad's Enter, twice",
         [&] {
             // The first Enter applies "4"; the second finds nothing waiting, so it neither
             // signals again nor counts as a refused key.
             type("4");
             QTest::keyClick(edit(), Qt::Key_Enter);
             QTest::keyClick(edit(), Qt::Key_Enter);
         },
         QStringLiteral("4"),
         {QStringLiteral("4")},
         0},
        {"Enter on the applied text",
         [&] { QTest::keyClick(edit(), Qt::Key_Return); },
         QStringLiteral("10"),
         {},
         0},
        {"typing back the applied text, then Enter",
         [&] {
             // On the way the text is "1", which differs from the applied "10", but what counts at
             // Enter is the whole text, and that is the applied one.
             type("10");
             QTest::keyClick(edit(), Qt::Key_Return);
         },
         QStringLiteral("10"),
         {},
         0},
        {"typing, then leaving",
         [&] {
             type("25");
             QTest::keyClick(edit(), Qt::Key_Tab);
         },
         QStringLiteral("25"),
         {QStringLiteral("25")},
         0},
        {"an out-of-range number, then leaving: the bound",
         [&] {
             // The bound is put in before the text is handed on, so the 900 is never signalled.
             type("900");
             QTest::keyClick(edit(), Qt::Key_Tab);
         },
         QStringLiteral("50"),
         {QStringLiteral("50")},
         0},
        {"the Up key",
         [&] { QTest::keyClick(edit(), Qt::Key_Up); },
         QStringLiteral("40"),
         {QStringLiteral("40")},
         0},
        {"typing, then the Down key: a step from the typed text",
         [&] {
             // -5 minus 30 gives -35. The typed -5 serves as the start of the step but is not
             // signalled itself.
             type("-5");
             QTest::keyClick(edit(), Qt::Key_Down);
         },
         QStringLiteral("-35"),
         {QStringLiteral("-35")},
         0},
        {"the up arrow button",
         [&] { QTest::mouseClick(spin.upButton(), Qt::LeftButton); },
         QStringLiteral("40"),
         {QStringLiteral("40")},
         0},
        {"a step that stays at the bound, over a typed text",
         [&] {
             // 80 is limited to 50, so the step leaves the text as it is. It still signals,
             // because the applied text is 10: the comparison is with what was last applied, not
             // with what is shown.
             type("50");
             QTest::keyClick(edit(), Qt::Key_Up);
         },
         QStringLiteral("50"),
         {QStringLiteral("50")},
         0},
        {"setText over a typed text",
         [&] {
             type("3");
             spin.setText(QStringLiteral("7"));
         },
         QStringLiteral("7"),
         {QStringLiteral("7")},
         0},
        {"setText of the typed text",
         [&] {
             // The text on show does not change, but setText applies it, so the signal comes all
             // the same.
             type("3");
             spin.setText(QStringLiteral("3"));
         },
         QStringLiteral("3"),
         {QStringLiteral("3")},
         0},
        {"a letter still beeps",
         [&] { QTest::keyClicks(edit(), QStringLiteral("x")); },
         QStringLiteral("10"),
         {},
         1},
        {"back to every change: the typed text is applied",
         [&] {
             type("-12");
             spin.SetApplyMode(SpinEdit::ApplyMode::EveryChange);
         },
         QStringLiteral("-12"),
         {QStringLiteral("-12")},
         0},
    };
    for (const CommitCase& c : cases) {
        // The mode is set for each case because the last one leaves the control applying every
        // change. The focus is fetched again because some cases tab away.
        spin.SetApplyMode(SpinEdit::ApplyMode::OnCommit);
        FocusOn(spin);
        // Sets "10" as the applied text and gives up whatever the case before left waiting, such
        // as the -35 of the first one.
        spin.SetStartText(QStringLiteral("10"));
        changes.clear();
        refused = 0;
        c.act();
        EXPECT_EQ(spin.text(), c.expected) << c.what;
        EXPECT_EQ(changes, c.changes) << c.what;
        EXPECT_EQ(refused, c.refused) << c.what;
        // A case that hands a text on must leave nothing waiting. Cases without a signal are not
        // checked here, as typing alone rightly stays pending.
        EXPECT_FALSE(spin.pending() && !c.changes.empty()) << c.what;
    }
}

TEST_F(SpinEditOnCommitTest, ATypedTextWaitsWhileTheWindowIsSwitched) {
    spin.SetStartText(QStringLiteral("10"));
    QTest::keyClicks(edit(), QStringLiteral("5"));
    EXPECT_TRUE(spin.pending());
    // Activating another window neither commits the typed text nor drops it.
    QWidget elsewhere;
    elsewhere.resize(50, 50);
    ASSERT_TRUE(ShowActive(elsewhere));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(spin.pending());
}

/// How an edit looks: its text's style and its ground, as drawn and as set.
struct EditLook {
    bool italic;
    QRgb ground;  ///< a pixel of the drawn edit right of its text, left of its arrows
    bool ownLook; ///< a font or a palette of its own, not all the window's
};

// Draws the edit and reads one pixel at half its height, 22 from the right edge. At the unzoomed
// width of 49 that is column 27, left of the arrows, which start at column 32. The alpha is set to
// opaque so that only the colour counts in comparisons. Qt sets the two attributes when a widget
// is given a font or palette of its own.
EditLook LookOf(QLineEdit& edit) {
    const QImage drawn = edit.grab().toImage();
    return {edit.font().italic(), drawn.pixel(drawn.width() - 22, drawn.height() / 2) | 0xff000000u,
            edit.testAttribute(Qt::WA_SetFont) || edit.testAttribute(Qt::WA_SetPalette)};
}

// A typed text that waits for Enter or for leaving the control is shown in italics on a pale
// yellow ground; once applied, or given up for another, the edit looks as it did before typing.
// The cases start from an applied "10".
TEST_F(SpinEditOnCommitTest, ATypedTextWaitingToBeAppliedLooksSo) {
    const auto type = [this](const char* keys) {
        QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit(), QString::fromLatin1(keys));
    };
    const struct {
        const char* what;
        std::function<void()> act;
        // Both what pending() must report and whether the waiting look must show. Typing back the
        // applied "10" ends the waiting without Enter, since nothing differs any more.
        bool waiting;
    } cases[] = {
        {"nothing typed", [] {}, false},
        {"a digit typed", [&] { type("5"); }, true},
        {"a number typed", [&] { type("-35"); }, true},
        {"typed, then Enter",
         [&] {
             type("-35");
             QTest::keyClick(edit(), Qt::Key_Return);
         },
         false},
        {"typed, then leaving",
         [&] {
             type("25");
             QTest::keyClick(edit(), Qt::Key_Tab);
         },
         false},
        {"typed, then the Up key",
         [&] {
             type("4");
             QTest::keyClick(edit(), Qt::Key_Up);
         },
         false},
        {"the applied text typed back", [&] { type("10"); }, false},
        {"typed, then another text set",
         [&] {
             type("3");
             spin.setText(QStringLiteral("7"));
         },
         false},
        {"typed, then a fresh start",
         [&] {
             type("3");
             spin.SetStartText(QStringLiteral("20"));
         },
         false},
        {"typed, then applied at every change",
         [&] {
             type("12");
             spin.SetApplyMode(SpinEdit::ApplyMode::EveryChange);
         },
         false},
        {"the Up key alone", [&] { QTest::keyClick(edit(), Qt::Key_Up); }, false},
    };
    // The other control is never typed into, so it gives the ordinary look. The assertions make
    // sure it can be told from the waiting one; otherwise the comparisons below would prove
    // nothing.
    const EditLook plain = LookOf(*other.lineEdit());
    ASSERT_FALSE(plain.italic);
    ASSERT_FALSE(plain.ownLook);
    ASSERT_NE(plain.ground, SpinEdit::kPendingGround);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spin.SetApplyMode(SpinEdit::ApplyMode::OnCommit);
        FocusOn(spin);
        spin.SetStartText(QStringLiteral("10"));
        c.act();
        // The look is judged by this state, so a wrong state ends the test here.
        ASSERT_EQ(spin.pending(), c.waiting);
        const EditLook look = LookOf(*edit());
        EXPECT_EQ(look.italic, c.waiting);
        EXPECT_EQ(look.ground, c.waiting ? SpinEdit::kPendingGround : plain.ground);
        EXPECT_EQ(look.ownLook, c.waiting) << "applied, nothing of its own is left";
    }
}

// The waiting look keeps the window's font but for its style: a zoomed window's size stays.
TEST_F(SpinEditOnCommitTest, TheWaitingLookKeepsTheWindowsFontSize) {
    QFont zoomed = window.font();
    zoomed.setPixelSize(22);
    window.setFont(zoomed);
    QTest::keyClicks(edit(), QStringLiteral("5"));
    ASSERT_TRUE(spin.pending());
    EXPECT_TRUE(edit()->font().italic());
    EXPECT_EQ(edit()->font().pixelSize(), 22);
    // The window's size changes while the text waits. Had the waiting look fixed a whole font on
    // the edit, it would stay at 22; only the italic style may be its own.
    zoomed.setPixelSize(33);
    window.setFont(zoomed);
    EXPECT_EQ(edit()->font().pixelSize(), 33) << "and follows it";
    // Applying takes the italics off but must not bring back the size from when the typing began,
    // so 33 stays.
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_FALSE(edit()->font().italic());
    EXPECT_EQ(edit()->font().pixelSize(), 33);
}

// Applied at every change, typing never changes how the edit looks.
TEST_F(SpinEditTest, AppliedAtEveryChangeTypingKeepsTheLook) {
    // The same edit is compared before and after. The base fixture sets no mode, so this is the
    // control's default behaviour.
    const EditLook before = LookOf(*edit());
    QTest::keyClicks(edit(), QStringLiteral("25"));
    const EditLook after = LookOf(*edit());
    EXPECT_FALSE(after.italic);
    EXPECT_FALSE(after.ownLook);
    EXPECT_EQ(after.ground, before.ground);
}

TEST_F(SpinEditTest, AStartTextIsTakenAsAppliedWithoutASignal) {
    // The control starts at 0, so the text does change; unlike setText, this must not signal it.
    spin.SetStartText(QStringLiteral("20"));
    EXPECT_EQ(spin.text(), QStringLiteral("20"));
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(spin.pending());
}

TEST(SpinEditMaxLength, LimitsTheTextWhereSetAndIsTheEditsOwnOtherwise) {
    SpinEdit limited({1, 500, 100, 5, 1});
    // A limit of 0 leaves the line edit's own, which in Qt is 32767 characters.
    SpinEdit unlimited({1, 500, 100, 0, 1});
    EXPECT_EQ(limited.lineEdit()->maxLength(), 5);
    EXPECT_EQ(unlimited.lineEdit()->maxLength(), 32767);
    int changes = 0;
    QObject::connect(&limited, &SpinEdit::changed, &limited, [&] { ++changes; });
    QTest::keyClick(limited.lineEdit(), Qt::Key_End);
    // The control starts with "1", so 2, 3, 4 and 5 fill the five places and the 6 is dropped:
    // four signals.
    QTest::keyClicks(limited.lineEdit(), QStringLiteral("23456"));
    EXPECT_EQ(limited.text(), QStringLiteral("12345"));
    EXPECT_EQ(changes, 4) << "the character that does not fit changes nothing";
}

TEST(SpinEditGeometry, ButtonsStandAtTheRightInsideTheEdit) {
    SpinEdit spin({1, 500, 100, 0, 1});
    // Checked against the layout's constants and then against plain numbers, so that a change of
    // the constants shows up here too.
    EXPECT_EQ(spin.size(), QSize(kEditWidth, kEditHeight));
    EXPECT_EQ(spin.size(), QSize(49, 23));
    EXPECT_EQ(spin.lineEdit()->geometry(), QRect(0, 0, 49, 23));
    const QRect up = spin.upButton()->geometry();
    const QRect down = spin.downButton()->geometry();
    EXPECT_TRUE(spin.rect().contains(up));
    EXPECT_TRUE(spin.rect().contains(down));
    EXPECT_EQ(up.left(), down.left());
    // A QRect's bottom() is its last row, so one more is the first row below: the buttons touch
    // without a gap or an overlap.
    EXPECT_EQ(up.bottom() + 1, down.top());
    EXPECT_GT(up.left(), spin.width() / 2);
    EXPECT_EQ(spin.upButton()->arrowType(), Qt::UpArrow);
    EXPECT_EQ(spin.downButton()->arrowType(), Qt::DownArrow);
}

} // namespace
} // namespace mirl::test

namespace mirl::test {
namespace {

// At a zoom the arrows and the frame they stand in grow with it, and keep their places.
TEST(SpinEditGeometry, AtAZoomTheButtonsGrowWithIt) {
    // The frame above, below and right of the arrows is 2 pixels times the zoom, and the buttons
    // share the height between. At 1.5 it is 3, leaving 35 - 6 = 29 rows: 14 for up and 15 for
    // down, which gets the odd one. The width of 15 becomes 22.5, rounded to 23, so the left edge
    // is 74 - 3 - 23 = 48.
    const struct {
        double zoom;
        QSize size;
        QRect up;
        QRect down;
    } cases[] = {
        {1.0, {49, 23}, {32, 2, 15, 9}, {32, 11, 15, 10}},
        {2.0, {98, 46}, {64, 4, 30, 19}, {64, 23, 30, 19}},
        {1.5, {74, 35}, {48, 3, 23, 14}, {48, 17, 23, 15}},
    };
    for (const auto& c : cases) {
        SpinEdit spin({1, 500, 100, 0, 1});
        spin.resize(c.size);
        spin.SetZoom(c.zoom);
        EXPECT_EQ(spin.upButton()->geometry(), c.up) << c.zoom;
        EXPECT_EQ(spin.downButton()->geometry(), c.down) << c.zoom;
        // The edit covers the whole control at every zoom; the buttons stand over its right end.
        EXPECT_EQ(spin.lineEdit()->geometry(), QRect(QPoint(0, 0), c.size)) << c.zoom;
    }
}

} // namespace
} // namespace mirl::test
