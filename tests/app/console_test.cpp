// The trends window as the teacher's console: Step shows every tick it runs, Reset and Open
// scenario start the session again as the window opens one, the opened scenario's title and
// description, a recording that goes on across them in numbered files that each replay to their
// own end, the recording's line, and the two ways of working the console switches.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "mirl/app/session_recording.hpp"
#include "mirl/app/trends_window.hpp"
#include "mirl/platform/performance_counter.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "scenario_replay.hpp"
#include "temporary_directory.hpp"
#include "window_test_support.hpp"

namespace mirl::test {
namespace {

Scenario Lesson() {
    Scenario scenario;
    scenario.title = "Reserves";
    scenario.description = "The plant keeps more money";
    scenario.controls[Index(ControlId::SgainVm)] = "40";
    scenario.start = {{&Market::Vm, 3000}};
    scenario.changes = {{3, ControlId::SrefVm, "900"}};
    return scenario;
}

class ConsoleTest : public WindowTest {
protected:
    Scenario Opening() const override { return Lesson(); }

    void SetUp() override {
        WindowTest::SetUp();
        ShowWithClientSize({1000, 700});
        window->ShowTrends();
        ASSERT_NE(window->Trends(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Trends()));
        Reports().reports.clear(); // the missing picture is not these tests' business
    }

    TrendsWindow& Trends() const { return *window->Trends(); }

    template <typename T> T& Child(const char* name) const {
        return ChildOf<T>(Trends(), QString::fromLatin1(name));
    }

    void Click(const char* button) {
        QTest::mouseClick(&Child<QPushButton>(button), Qt::LeftButton);
    }

    /// Types `text` over a control's text, as a user would.
    void Type(ControlId id, const char* text) {
        QLineEdit* edit = EditOf(*window, id).lineEdit();
        edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }

    /// The status line's part of the client area's surface.
    QImage StatusLine() const {
        const int bottom = window->startClientHeight();
        return ClientOf(*window).surface().image().copy(0, bottom - 25, 200, 20);
    }

    std::vector<std::int64_t> SampledTicks() const {
        const auto ticks = window->history().ticks();
        return {ticks.begin(), ticks.end()};
    }

    std::string PathOf(const char* name) const {
        return folder.filePath(QString::fromLatin1(name)).toStdString();
    }

    /// Writes a scenario file into the folder.
    std::string WriteFile(const char* name, const char* text) const {
        const std::string path = PathOf(name);
        test::WriteFile(path, text);
        return path;
    }

    /// A window opened with `opening` and never run, to compare with.
    MarketBits FreshMarket(const Scenario& opening) const {
        MessageLoop otherLoop{Application::instance()};
        FakeCounter otherCounter{kFrequency, {kStartReading}, kFrequency};
        TMirl005 fresh(Application::instance(), otherLoop, otherCounter, opening);
        return BitsOf(fresh.market());
    }
};

// Paused, every Step draws the dashboard and the charts after its tick; running, they are drawn
// every 50 ticks as always, the steps' redraws leaving the cadence as it was.
TEST_F(ConsoleTest, EveryStepShowsItsTickAndTheCadenceStays) {
    RunTicks(3);
    Click("pause");
    ASSERT_TRUE(window->paused());
    for (int tick = 4; tick <= 6; ++tick) {
        const QImage before = StatusLine();
        Click("step");
        EXPECT_TRUE(Idle()) << "one tick, then the loop waits";
        EXPECT_EQ(window->ticksDone(), tick);
        EXPECT_NE(StatusLine(), before) << "the status line shows tick " << tick;
        EXPECT_EQ(Child<QLabel>("tick").text(), QStringLiteral("Tick %1, day 0.00%1").arg(tick));
    }
    EXPECT_EQ(SampledTicks(), (std::vector<std::int64_t>{1, 4, 5, 6}));

    Click("pause"); // resume
    RunTicks(44);   // up to tick 50
    EXPECT_EQ(SampledTicks(), (std::vector<std::int64_t>{1, 4, 5, 6}));
    Click("step"); // tick 51 is a redraw tick of its own: one sample, not two
    EXPECT_TRUE(Idle());
    EXPECT_EQ(SampledTicks(), (std::vector<std::int64_t>{1, 4, 5, 6, 51}));
    Click("pause");
    RunTicks(50);
    EXPECT_EQ(SampledTicks(), (std::vector<std::int64_t>{1, 4, 5, 6, 51, 101}));
}

// Reset: the controls, the market, the schedule and the session as the window opened with them;
// the zoom, the pace and the pause stay as they are.
TEST_F(ConsoleTest, ResetStartsTheOpenedScenarioAgain) {
    RunTicks(10);
    Type(ControlId::SUk, "70");
    ASSERT_EQ(window->market().refVm, 900) << "the scenario's change came at tick 3";
    Click("pause");
    Click("reset");
    EXPECT_EQ(window->ticksDone(), 0);
    EXPECT_TRUE(window->paused());
    EXPECT_EQ(BitsOf(window->market()), FreshMarket(Lesson()));
    EXPECT_EQ(EditOf(*window, ControlId::SgainVm).text(), QStringLiteral("40"));
    EXPECT_EQ(EditOf(*window, ControlId::SUk).text(), QStringLiteral("50"));
    EXPECT_EQ(EditOf(*window, ControlId::SrefVm).text(), QStringLiteral("500"));
    EXPECT_TRUE(window->history().ticks().empty());
    EXPECT_TRUE(window->Session().changes.empty());
    EXPECT_EQ(Child<QLabel>("tick").text(), QStringLiteral("Tick 0, day 0.000"));

    Click("pause");
    RunTicks(3);
    EXPECT_EQ(window->market().refVm, 900) << "the scenario's changes come again";
    EXPECT_EQ(window->Session().changes,
              (std::vector<ScheduledChange>{{3, ControlId::SrefVm, "900"}}));
}

TEST_F(ConsoleTest, OpenScenarioOpensAFileAsTheWindowOpensOne) {
    RunTicks(7);
    EXPECT_EQ(Child<QLabel>("scenarioTitle").text(), QStringLiteral("Reserves"));
    EXPECT_EQ(Child<QLabel>("scenarioDescription").text(),
              QStringLiteral("The plant keeps more money"));
    const std::string path = WriteFile("shock.toml", R"(title = "Wage shock"
description = "Wages rise by a quarter"
[controls]
Sw = "250"
[start]
Rw = 500.0
[[change]]
tick = 2
control = "SrefRw"
text = "2000"
)");
    ASSERT_TRUE(Trends().OpenScenario(QString::fromStdString(path)));
    EXPECT_EQ(window->ticksDone(), 0);
    EXPECT_EQ(window->openingName(), path);
    EXPECT_EQ(Child<QLabel>("scenarioTitle").text(), QStringLiteral("Wage shock (shock.toml)"));
    EXPECT_EQ(Child<QLabel>("scenarioDescription").text(),
              QStringLiteral("Wages rise by a quarter"));
    EXPECT_EQ(EditOf(*window, ControlId::Sw).text(), QStringLiteral("250"));
    EXPECT_EQ(EditOf(*window, ControlId::SgainVm).text(), QStringLiteral("30"))
        << "a control the file does not name holds its default";
    EXPECT_EQ(window->market().Rw, 500);
    EXPECT_EQ(window->market().w, 200) << "the wage is not read at start";
    RunTicks(2);
    EXPECT_EQ(window->market().refRw, 2000);

    // Reset goes back to the start of the file opened last.
    Click("reset");
    EXPECT_EQ(EditOf(*window, ControlId::Sw).text(), QStringLiteral("250"));
    EXPECT_EQ(window->market().Rw, 500);
}

TEST_F(ConsoleTest, AFileThatCannotBeOpenedChangesNothing) {
    RunTicks(4);
    Type(ControlId::SgainRm, "20");
    const std::string path =
        WriteFile("bad.toml", "title = \"Two\"\n[controls]\nSgainVk = \"3\"\n");
    const Status opened = Trends().OpenScenario(QString::fromStdString(path));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().Text().substr(0, path.size() + 5), path + ":3:1:");
    EXPECT_EQ(window->ticksDone(), 4);
    EXPECT_EQ(EditOf(*window, ControlId::SgainRm).text(), QStringLiteral("20"));
    EXPECT_EQ(window->market().gainRm, 0.2);
    EXPECT_EQ(Child<QLabel>("scenarioTitle").text(), QStringLiteral("Reserves"));
    const std::string missing = PathOf("missing.toml");
    EXPECT_FALSE(Trends().OpenScenario(QString::fromStdString(missing)));
    EXPECT_EQ(window->ticksDone(), 4);
}

TEST_F(ConsoleTest, WithoutAScenarioTheTitleSaysSoAndTheRecordingLineIsHidden) {
    Scenario none;
    window->Open(none, {});
    EXPECT_EQ(Child<QLabel>("scenarioTitle").text(),
              QStringLiteral("The defaults, no scenario opened"));
    EXPECT_FALSE(Child<QLabel>("scenarioDescription").isVisible());
    EXPECT_FALSE(Child<QLabel>("recording").isVisible());
}

TEST_F(ConsoleTest, TheCheckboxesSwitchTheWaysOfWorking) {
    QCheckBox& onEnter = Child<QCheckBox>("applyOnEnter");
    QCheckBox& gentle = Child<QCheckBox>("gentle");
    EXPECT_FALSE(onEnter.isChecked());
    EXPECT_FALSE(gentle.isChecked());
    QTest::mouseClick(&onEnter, Qt::LeftButton, {}, QPoint(4, onEnter.height() / 2));
    QTest::mouseClick(&gentle, Qt::LeftButton, {}, QPoint(4, gentle.height() / 2));
    EXPECT_TRUE(window->applyOnEnter());
    EXPECT_TRUE(window->gentle());
    EXPECT_EQ(EditOf(*window, ControlId::Sw).applyMode(), SpinEdit::ApplyMode::OnCommit);
    Type(ControlId::SrefRm, "300");
    EXPECT_EQ(window->market().refRm, 1000) << "typed, not applied";
    QTest::mouseClick(&onEnter, Qt::LeftButton, {}, QPoint(4, onEnter.height() / 2));
    EXPECT_FALSE(window->applyOnEnter());
    EXPECT_EQ(window->market().refRm, 300);
}

class GentleConsoleTest : public ConsoleTest {
protected:
    WindowSettings Settings() const override {
        WindowSettings settings;
        settings.gentle = true;
        settings.applyOnEnter = true;
        return settings;
    }
};

TEST_F(GentleConsoleTest, TheCheckboxesShowTheWindowsSettings) {
    EXPECT_TRUE(Child<QCheckBox>("applyOnEnter").isChecked());
    EXPECT_TRUE(Child<QCheckBox>("gentle").isChecked());
    RunTicks(3); // the gentle loop ticks as the other does
    EXPECT_EQ(window->ticksDone(), 3);
}

/// The system's monotonic clock, its readings counted.
class CountedClock final : public PerformanceCounter {
public:
    std::int64_t Frequency() override { return clock_.Frequency(); }
    std::int64_t Now() override {
        ++reads;
        return clock_.Now();
    }
    int reads = 0;

private:
    MonotonicCounter clock_;
};

// On the system's clock at a tenth of the pace (8.3 ms an interval): polling, the window reads the
// clock over and over within each interval; gentle, it waits for the rest of the interval and
// reads the clock only when it wakes, once or a few times a tick. Both keep the pace: twelve
// ticks take at least eleven intervals.
TEST(GentleWindow, WaitsForTheRestOfTheIntervalInsteadOfPolling) {
    const struct {
        bool gentle;
        int leastReadsPerTick;
        int mostReadsPerTick;
    } cases[] = {{false, 50, 1'000'000}, {true, 1, 10}};
    for (const auto& c : cases) {
        MessageLoop loop{Application::instance()};
        CountedClock clock;
        WindowSettings settings;
        settings.gentle = c.gentle;
        TMirl005 window(Application::instance(), loop, clock, {}, settings);
        window.SetPace(Pace::Tenth);
        bool done = false;
        window.AppIdle(done); // the first tick, on a timetable from start-up
        window.AppIdle(done);
        const int reads = clock.reads;
        const auto start = std::chrono::steady_clock::now();
        constexpr int kTicks = 12;
        for (int i = 0; i < kTicks; ++i)
            window.AppIdle(done);
        const auto took = std::chrono::steady_clock::now() - start;
        const int perTick = (clock.reads - reads) / kTicks;
        EXPECT_GE(perTick, c.leastReadsPerTick) << (c.gentle ? "gentle" : "polling");
        EXPECT_LE(perTick, c.mostReadsPerTick) << (c.gentle ? "gentle" : "polling");
        EXPECT_GE(took, (kTicks - 1) * std::chrono::microseconds(8333))
            << (c.gentle ? "gentle" : "polling") << " keeps the pace";
    }
}

/// The console with a recording going on.
class RecordingConsoleTest : public ConsoleTest {
protected:
    void StartRecording(const std::string& path) {
        first = path;
        const Status started = recording.Start(path, *window);
        ASSERT_TRUE(started) << started.error().Text();
        window->SetRecording(&recording);
        Trends().ShowSession();
    }

    /// The file recorded whole: its [end] and its replay by the headless runner give the very
    /// `ticks` and `market`.
    static void ExpectReplaysTo(const std::string& path, std::int64_t ticks,
                                const MarketBits& market) {
        const Scenario recorded = ReadScenario(path);
        ASSERT_TRUE(recorded.end) << path << " has no [end]";
        EXPECT_EQ(recorded.end->ticks, ticks) << path;
        EXPECT_EQ(BitsOf(*recorded.end), market) << path;
        EXPECT_EQ(BitsOf(Replay(recorded)), market) << path << " replays to another end";
    }

    QString Line() const { return Child<QLabel>("recording").text(); }

    std::string first;
    SessionRecording recording{Application::instance()};
};

// Reset and Open end the file with the session so far, as a close does; the new session goes on
// in the next numbered file, names already taken skipped; every file replays to its own end.
TEST_F(RecordingConsoleTest, EachSessionGoesToAFileOfItsOwnThatReplaysToItsEnd) {
    StartRecording(PathOf("class.toml"));
    EXPECT_TRUE(Child<QLabel>("recording").isVisible());
    EXPECT_EQ(Line(), QStringLiteral("Recording to class.toml: 0 changes"));
    RunTicks(5);
    Type(ControlId::SrefRm, "2");
    EXPECT_EQ(Line(), QStringLiteral("Recording to class.toml: 2 changes"))
        << "the scenario's change at tick 3 and the typed one";
    const MarketBits firstEnd = BitsOf(window->market());
    Click("reset");
    ExpectReplaysTo(first, 5, firstEnd);
    EXPECT_EQ(ReadScenario(first).changes.size(), 2u);
    EXPECT_EQ(Line(), QStringLiteral("Recording to class-2.toml: 0 changes"));

    RunTicks(4);
    Type(ControlId::SgainRw, "7");
    EXPECT_EQ(Line(), QStringLiteral("Recording to class-2.toml: 2 changes"));
    const MarketBits secondEnd = BitsOf(window->market());
    // A file of that name already there is left alone.
    WriteFile("class-3.toml", "title = \"Someone else's\"\n");
    const std::string shock =
        WriteFile("shock.toml", "title = \"Shock\"\n[controls]\nSw = \"260\"\n");
    ASSERT_TRUE(Trends().OpenScenario(QString::fromStdString(shock)));
    ExpectReplaysTo(PathOf("class-2.toml"), 4, secondEnd);
    EXPECT_EQ(ReadScenario(PathOf("class-2.toml")).title, "Reserves");
    EXPECT_EQ(ReadScenario(PathOf("class-3.toml")).title, "Someone else's");
    EXPECT_EQ(Line(), QStringLiteral("Recording to class-4.toml: 0 changes"));

    RunTicks(6);
    Type(ControlId::SgainVw, "33");
    ASSERT_TRUE(recording.Finish(*window));
    ExpectReplaysTo(PathOf("class-4.toml"), 6, BitsOf(window->market()));
    const Scenario last = ReadScenario(PathOf("class-4.toml"));
    EXPECT_EQ(last.title, "Shock");
    EXPECT_EQ(last.controls[Index(ControlId::Sw)], "260");
    EXPECT_TRUE(Reports().reports.empty());
}

// A pipe or a device holds one session: its recording ends with the first, and nothing is
// made beside it.
TEST_F(RecordingConsoleTest, AFileThatIsNoRegularFileEndsWithTheFirstSession) {
    StartRecording("/dev/null");
    RunTicks(2);
    Click("reset");
    EXPECT_FALSE(recording.recording());
    EXPECT_EQ(Line(), QStringLiteral("Recorded to null; the recording has ended"));
    EXPECT_FALSE(std::filesystem::exists("/dev/null-2"));
    RunTicks(2);
    EXPECT_TRUE(recording.Finish(*window)) << "what was recorded is whole";
    EXPECT_TRUE(Reports().reports.empty());
}

// The next file cannot be made (its folder has gone): reported once, the window goes on without
// the recording, which is not whole at the end.
TEST_F(RecordingConsoleTest, ANextFileThatCannotBeMadeStopsTheRecordingOnce) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("gone")));
    StartRecording(PathOf("gone/class.toml"));
    RunTicks(2);
    // The first file stays open while its folder goes; the next cannot be made there.
    std::filesystem::remove_all(PathOf("gone"));
    Click("reset");
    ASSERT_EQ(Reports().reports.size(), 1u);
    EXPECT_EQ(Reports().reports[0].text.toStdString(), "Recording stopped: cannot write '" +
                                                           PathOf("gone/class-2.toml") +
                                                           "': No such file or directory.");
    EXPECT_TRUE(Line().startsWith(QStringLiteral("Recording stopped: cannot write")));
    RunTicks(2);
    EXPECT_EQ(window->ticksDone(), 2) << "the window runs on";
    EXPECT_FALSE(recording.Finish(*window));
    EXPECT_EQ(Reports().reports.size(), 1u) << "reported once";
}

TEST(NumberedRecordingPath, TheNumberGoesBeforeTheLastExtension) {
    const struct {
        const char* path;
        int number;
        const char* numbered;
    } cases[] = {
        {"class.toml", 2, "class-2.toml"},
        {"/home/t/class.toml", 12, "/home/t/class-12.toml"},
        {"run", 2, "run-2"},
        {"x.tar.toml", 3, "x.tar-3.toml"},
        {".hidden", 2, ".hidden-2"},
        {"lessons.d/run", 2, "lessons.d/run-2"},
        {"a/.b.toml", 2, "a/.b-2.toml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberedRecordingPath(c.path, c.number), c.numbered) << c.path;
    }
}

} // namespace
} // namespace mirl::test
