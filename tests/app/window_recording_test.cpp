// The window's session recorded (--record): the texts at start, every run of a change handler at
// the tick it comes before, whatever made the change, and the end on a normal close; the file
// reads back whole after every change, and the headless runner's replay of it ends in the very
// state the window ended in. A recording that fails on the way is reported once.
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "file_size_limit.hpp"
#include "mirl/app/session_recording.hpp"
#include "mirl/app/window_program.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/platform/spin_edit.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "program_test_support.hpp"
#include "scenario_replay.hpp"
#include "window_test_support.hpp"

namespace mirl::test {
namespace {

Scenario Opening() {
    Scenario scenario;
    scenario.title = "Day five";
    scenario.description = "A shock\nto the wage earner's saving";
    scenario.controls[Index(ControlId::SUw)] = "x"; // no number
    scenario.start = {{&Market::Vm, 3000}};
    scenario.changes = {{9, ControlId::SgainRk, "5"}};
    return scenario;
}

class WindowRecordingTest : public WindowTest {
protected:
    Scenario Opening() const override { return test::Opening(); }

    void SetUp() override {
        WindowTest::SetUp();
        ShowWithClientSize({1000, 700});
        path = folder.filePath(QStringLiteral("session.toml")).toStdString();
        const Status started = recording.Start(path, *window);
        ASSERT_TRUE(started) << started.error().Text();
        Reports().reports.clear(); // the window's picture is missing, which is not our business
    }

    QLineEdit* Focus(ControlId id) {
        QLineEdit* edit = EditOf(*window, id).lineEdit();
        edit->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        return edit;
    }

    /// What a user does to a control.
    enum class Do { Replace, Type, Enter, KeyUp, KeyDown, ClickDown, Leave, Nothing };

    /// Does it to the control, through real events: Replace selects the text and types `typed`
    /// over it, Type types it at the end.
    void Act(Do action, ControlId control, const char* typed) {
        QLineEdit* edit = action == Do::Nothing ? nullptr : Focus(control);
        switch (action) {
        case Do::Replace:
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromLatin1(typed));
            break;
        case Do::Type:
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, QString::fromLatin1(typed));
            break;
        case Do::Enter:
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        case Do::KeyUp:
            QTest::keyClick(edit, Qt::Key_Up);
            break;
        case Do::KeyDown:
            QTest::keyClick(edit, Qt::Key_Down);
            break;
        case Do::ClickDown:
            QTest::mouseClick(EditOf(*window, control).downButton(), Qt::LeftButton);
            break;
        case Do::Leave:
            QTest::keyClick(edit, Qt::Key_Tab);
            break;
        case Do::Nothing:
            break;
        }
    }

    /// Finishes the recording as a normal close does, and checks the end against the window and
    /// the headless replay against the end. Returns the file.
    Scenario FinishAndCheck() {
        EXPECT_TRUE(recording.Finish(*window));
        Scenario recorded = ReadScenario(path);
        if (!recorded.end) {
            ADD_FAILURE() << "no [end] in the recording";
            return recorded;
        }
        EXPECT_EQ(recorded.end->ticks, window->ticksDone());
        EXPECT_EQ(BitsOf(*recorded.end), BitsOf(window->market()));
        EXPECT_EQ(BitsOf(Replay(recorded)), BitsOf(*recorded.end)) << "the replay ends elsewhere";
        // The runner takes the file as it is: its start texts agree with its start.
        const Result<Scenario> asRun = MergeScenarios(recorded, {});
        EXPECT_TRUE(asRun) << (asRun ? "" : asRun.error().Text());
        return recorded;
    }

    std::string path;
    SessionRecording recording{Application::instance()};
};

TEST_F(WindowRecordingTest, TheFileStartsWithTheOpeningAndEveryControlsText) {
    const Scenario recorded = ReadScenario(path);
    EXPECT_EQ(recorded.title, Opening().title);
    EXPECT_EQ(recorded.description, Opening().description);
    for (const ParameterControl& control : kControls) {
        const std::string expected =
            control.id == ControlId::SUw ? std::string("x") : std::to_string(control.defaultValue);
        EXPECT_EQ(recorded.controls[Index(control.id)], expected) << control.name;
    }
    EXPECT_EQ(recorded.start, Opening().start);
    EXPECT_TRUE(recorded.changes.empty()) << "the opening's changes are recorded as they come";
    EXPECT_FALSE(recorded.end);
}

TEST_F(WindowRecordingTest, EveryHandlerRunIsRecordedAtTheTickItComesBefore) {
    const struct {
        int ticksFirst;
        ControlId control;
        Do action;
        const char* typed;
        std::vector<ScheduledChange> recorded; // what the step adds to the file
    } steps[] = {
        {2, ControlId::SrefVm, Do::Replace, "7", {{3, ControlId::SrefVm, "7"}}},
        {0, ControlId::SrefVm, Do::Type, "0", {{3, ControlId::SrefVm, "70"}}},
        {1, ControlId::SrefVm, Do::KeyUp, "", {{4, ControlId::SrefVm, "170"}}},
        {2, ControlId::SrefVm, Do::ClickDown, "", {{6, ControlId::SrefVm, "100"}}},
        {0,
         ControlId::SgainVm,
         Do::Replace,
         "250",
         {{6, ControlId::SgainVm, "2"},
          {6, ControlId::SgainVm, "25"},
          {6, ControlId::SgainVm, "250"}}},
        {0, ControlId::SgainVm, Do::Leave, "", {{6, ControlId::SgainVm, "100"}}},
        {3, ControlId::SUk, Do::KeyDown, "", {{9, ControlId::SUk, "40"}}},
        {1, ControlId::SUk, Do::Nothing, "", {{9, ControlId::SgainRk, "5"}}}, // the opening's
        {3, ControlId::SUk, Do::Nothing, "", {}},
    };
    std::vector<ScheduledChange> expected;
    int stepNumber = 0;
    for (const auto& step : steps) {
        ++stepNumber;
        RunTicks(step.ticksFirst);
        Act(step.action, step.control, step.typed);
        expected.insert(expected.end(), step.recorded.begin(), step.recorded.end());
        // Each change is in the file, whole, the moment it is made.
        const Scenario recorded = ReadScenario(path);
        EXPECT_EQ(recorded.changes, expected) << "step " << stepNumber;
        EXPECT_FALSE(recorded.end) << "step " << stepNumber;
    }
    EXPECT_EQ(window->ticksDone(), 12);
    EXPECT_EQ(FinishAndCheck().changes, expected);
}

// Typed numbers applied on Enter (--apply-on-enter): typing changes nothing in the market and
// nothing in the file until Enter or leaving the control applies the number once, whole; the
// arrows and the Up and Down keys act at once; a scenario's change takes the place of a number
// typed and not applied, its handler run once. The file still replays to the window's very end.
class WindowRecordingOnEnterTest : public WindowRecordingTest {
protected:
    WindowSettings Settings() const override {
        WindowSettings settings;
        settings.applyOnEnter = true;
        return settings;
    }
};

TEST_F(WindowRecordingOnEnterTest, OnlyAppliedNumbersReachTheMarketAndTheFile) {
    const struct {
        int ticksFirst;
        ControlId control;
        Do action;
        const char* typed;
        double Market::*variable;
        double value;                          // the variable after the step
        std::vector<ScheduledChange> recorded; // what the step adds to the file
    } steps[] = {
        {2, ControlId::SrefVm, Do::Replace, "7", &Market::refVm, 500, {}},
        {0, ControlId::SrefVm, Do::Type, "0", &Market::refVm, 500, {}},
        {1, ControlId::SrefVm, Do::Enter, "", &Market::refVm, 70, {{4, ControlId::SrefVm, "70"}}},
        {0, ControlId::SrefVm, Do::Enter, "", &Market::refVm, 70, {}},
        {1, ControlId::SrefVm, Do::KeyUp, "", &Market::refVm, 170, {{5, ControlId::SrefVm, "170"}}},
        {0, ControlId::SgainVm, Do::Replace, "250", &Market::gainVm, 30, {}},
        {1,
         ControlId::SgainVm,
         Do::Leave,
         "",
         &Market::gainVm,
         100,
         {{6, ControlId::SgainVm, "100"}}},
        {0, ControlId::SUk, Do::ClickDown, "", &Market::Uk, 40, {{6, ControlId::SUk, "40"}}},
        {0, ControlId::SgainRk, Do::Replace, "5", &Market::gainRk, 1, {}},
        // The opening's change at tick 9 sets the very number typed and not applied yet: its
        // handler runs once.
        {4,
         ControlId::SgainRk,
         Do::Nothing,
         "",
         &Market::gainRk,
         5,
         {{9, ControlId::SgainRk, "5"}}},
        {3, ControlId::SgainRk, Do::Nothing, "", &Market::gainRk, 5, {}},
    };
    std::vector<ScheduledChange> expected;
    int stepNumber = 0;
    for (const auto& step : steps) {
        ++stepNumber;
        RunTicks(step.ticksFirst);
        Act(step.action, step.control, step.typed);
        expected.insert(expected.end(), step.recorded.begin(), step.recorded.end());
        EXPECT_EQ(ReadScenario(path).changes, expected) << "step " << stepNumber;
        const bool typedOnly = step.action == Do::Replace || step.action == Do::Type;
        EXPECT_EQ(EditOf(*window, step.control).lineEdit()->font().italic(), typedOnly)
            << "step " << stepNumber << ": a number not applied yet is shown in italics";
        EXPECT_EQ(window->market().*step.variable, step.value) << "step " << stepNumber;
    }
    EXPECT_EQ(EditOf(*window, ControlId::SgainRk).text(), QStringLiteral("5"));
    EXPECT_EQ(FinishAndCheck().changes, expected);
}

// Switched back to every keystroke (the console's checkbox), a number typed and not applied is
// applied at once, and typing acts at every keystroke again.
TEST_F(WindowRecordingOnEnterTest, SwitchedOffATypedNumberIsAppliedAtOnce) {
    RunTicks(2);
    QLineEdit* edit = Focus(ControlId::SrefRm);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("42"));
    EXPECT_EQ(window->market().refRm, 1000);
    EXPECT_TRUE(edit->font().italic());
    window->SetApplyOnEnter(false);
    EXPECT_EQ(window->market().refRm, 42);
    EXPECT_FALSE(edit->font().italic());
    QTest::keyClicks(edit, QStringLiteral("0"));
    EXPECT_EQ(window->market().refRm, 420);
    EXPECT_EQ(FinishAndCheck().changes,
              (std::vector<ScheduledChange>{{3, ControlId::SrefRm, "42"},
                                            {3, ControlId::SrefRm, "420"}}));
}

TEST_F(WindowRecordingTest, AChangeAfterTheLastTickIsRecordedForTheTickAfterTheEnd) {
    RunTicks(3);
    QLineEdit* edit = Focus(ControlId::SrefVm);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("9"));
    const Scenario recorded = FinishAndCheck();
    EXPECT_EQ(recorded.changes, (std::vector<ScheduledChange>{{4, ControlId::SrefVm, "9"}}));
    EXPECT_EQ(window->market().refVm, 9) << "the end holds what the change did";
}

// A session opened with a wage and a productivity of its own, one shown in its control and one not:
// the recording holds the texts the controls showed and the start values, and reads as they do.
class WindowRecordingOfItsOwnStartTest : public WindowRecordingTest {
protected:
    Scenario Opening() const override {
        Scenario scenario = test::Opening();
        scenario.controls[Index(ControlId::Sw)] = "250";
        scenario.start.push_back({&Market::w, 250});
        scenario.start.push_back({&Market::Ep, 150});
        return scenario;
    }
};

TEST_F(WindowRecordingOfItsOwnStartTest, TheRecordingReadsWithItsStartTexts) {
    RunTicks(2);
    const Scenario recorded = FinishAndCheck();
    EXPECT_EQ(recorded.controls[Index(ControlId::Sw)], "250");
    EXPECT_EQ(recorded.controls[Index(ControlId::SEp)], "200");
    EXPECT_EQ(window->market().w, 250);
    EXPECT_EQ(window->market().Ep, 150);
}

TEST_F(WindowRecordingTest, ARunEndedBeforeItsFirstTickRecordsNoTicks) {
    const Scenario recorded = FinishAndCheck();
    ASSERT_TRUE(recorded.end);
    EXPECT_EQ(recorded.end->ticks, 0);
}

TEST_F(WindowRecordingTest, ARecordingThatFailsIsReportedOnceAndTheWindowGoesOn) {
    RunTicks(1);
    QLineEdit* edit = Focus(ControlId::SrefVm);
    QTest::keyClick(edit, Qt::Key_Up);
    const auto size = static_cast<rlim_t>(QFileInfo(QString::fromStdString(path)).size());
    {
        const FileSizeLimit full(size + 10);
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Up);
    }
    ASSERT_EQ(Reports().reports.size(), 1u);
    EXPECT_EQ(Reports().reports[0].text.toStdString(),
              "Recording stopped: cannot write '" + path + "': File too large.");
    EXPECT_FALSE(recording.recording());
    RunTicks(2);
    EXPECT_EQ(window->ticksDone(), 3) << "the window runs on";
    EXPECT_EQ(window->market().refVm, 800) << "and its controls work";
    EXPECT_FALSE(recording.Finish(*window)) << "the recording is not whole";
    EXPECT_EQ(Reports().reports.size(), 1u) << "reported once";
    const Scenario recorded = ReadScenario(path);
    EXPECT_EQ(recorded.changes, (std::vector<ScheduledChange>{{2, ControlId::SrefVm, "600"}}))
        << "the file keeps what was recorded before the failure";
    EXPECT_FALSE(recorded.end);
}

// A session longer than a file holds: the file ends before the change that does not fit, whole,
// and replays to its end; that is said once; the window runs on, and its next session is recorded
// in the next file.
TEST_F(WindowRecordingTest, AFullFileEndsBeforeTheChangeThatDoesNotFitAndTheNextSessionGoesOn) {
    // Texts as long as the edit takes, so that the file fills in a few hundred changes; 700 and
    // 900 with leading zeros, so that each change moves the market.
    const QString texts[] = {QString(32764, QLatin1Char('0')) + QStringLiteral("700"),
                             QString(32764, QLatin1Char('0')) + QStringLiteral("900")};
    SpinEdit& edit = EditOf(*window, ControlId::SrefVm);
    std::size_t changes = 0;
    while (recording.recording() && changes < 1000) {
        if (changes % 4 == 0) RunTicks(1);
        edit.setText(texts[changes % 2]);
        ASSERT_EQ(window->market().refVm, changes % 2 == 0 ? 700 : 900);
        ++changes;
    }
    ASSERT_FALSE(recording.recording()) << "the file never filled";
    const std::string said = "'" + path +
                             "' is full: a scenario file holds at most 100000 changes in 16 MiB; "
                             "it replays to tick " +
                             std::to_string(window->ticksDone()) +
                             ", and Reset starts the next file";
    ASSERT_EQ(Reports().reports.size(), 1u);
    EXPECT_EQ(Reports().reports[0].text.toStdString(), "Recording stopped: " + said + ".");
    EXPECT_EQ(recording.error(), said) << "the console shows it too";

    const Scenario recorded = ReadScenario(path);
    ASSERT_TRUE(recorded.end);
    const std::span<const ScheduledChange> logged = window->sessionLog().changes();
    EXPECT_EQ(recorded.changes, std::vector<ScheduledChange>(logged.begin(), logged.end() - 1))
        << "all but the change that did not fit";
    EXPECT_EQ(recorded.end->ticks, window->ticksDone());
    EXPECT_EQ(BitsOf(Replay(recorded)), BitsOf(*recorded.end)) << "the replay ends elsewhere";

    RunTicks(2);
    EXPECT_EQ(window->ticksDone(), recorded.end->ticks + 2) << "the window runs on";
    EXPECT_TRUE(recording.Finish(*window)) << "closed now, the file is whole";

    window->SetRecording(&recording);
    window->Reset();
    EXPECT_TRUE(recording.recording());
    EXPECT_EQ(recording.path(), NumberedRecordingPath(path, 2));
    EXPECT_TRUE(recording.error().empty());
    RunTicks(1);
    edit.setText(QStringLiteral("800"));
    path = recording.path();
    EXPECT_EQ(FinishAndCheck().changes,
              (std::vector<ScheduledChange>{{2, ControlId::SrefVm, "800"}}));
    EXPECT_EQ(Reports().reports.size(), 1u);
    window->SetRecording(nullptr);
}

/// The whole program's run: started, changed between ticks, closed.
using WindowProgramRecordingTest = ProgramFolderTest;

TEST_F(WindowProgramRecordingTest, ANormalCloseRecordsTheEnd) {
    WindowOptions options;
    options.recordPath = Path("run.toml");
    FakeCounter counter{1'000'000, {}, 1'000'000};
    const auto mainWindow = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = dynamic_cast<TMirl005*>(widget)) return window;
        }
        return static_cast<TMirl005*>(nullptr);
    };
    int ticks = 0;
    const auto afterTick = [&](const Market&) {
        TMirl005* window = mainWindow();
        ++ticks;
        if (ticks == 3) EditOf(*window, ControlId::SrefVm).setText(QStringLiteral("900"));
        if (ticks == 5) {
            // Changed in the same moment as the close, after the last tick.
            EditOf(*window, ControlId::SgainVm).setText(QStringLiteral("12"));
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        }
    };
    EXPECT_EQ(RunWindow(Application::instance(), counter, options, afterTick), 0);
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(Reports().reports.empty());

    const Scenario recorded = ReadScenario(options.recordPath);
    ASSERT_TRUE(recorded.end);
    EXPECT_EQ(recorded.end->ticks, 5);
    EXPECT_EQ(recorded.changes, (std::vector<ScheduledChange>{{4, ControlId::SrefVm, "900"},
                                                              {6, ControlId::SgainVm, "12"}}));
    const Market replayed = Replay(recorded);
    EXPECT_EQ(BitsOf(replayed), BitsOf(*recorded.end));
    EXPECT_EQ(replayed.gainVm, 12);
}

// A named pipe that nothing reads does not hold the program in open() before it has shown
// anything: the recording is refused at once, in the box, and the program ends with status 2.
TEST_F(WindowProgramRecordingTest, APipeWithoutAReaderIsRefusedBeforeTheWindowOpens) {
    WindowOptions options;
    options.recordPath = Path("pipe");
    ASSERT_EQ(mkfifo(options.recordPath.c_str(), 0600), 0);
    FakeCounter counter{1'000'000, {}, 1'000'000};
    int ticks = 0;
    EXPECT_EQ(RunWindow(Application::instance(), counter, options, [&](const Market&) { ++ticks; }),
              kWindowFailureStatus);
    EXPECT_EQ(ticks, 0);
    ASSERT_EQ(Reports().reports.size(), 1u);
    EXPECT_EQ(Reports().reports[0].text.toStdString(),
              "Cannot write '" + options.recordPath + "': no program is reading the pipe.");
}

} // namespace
} // namespace mirl::test
