// The window opened with a scenario: the controls hold the file's texts before any handler is
// bound, the start values come after InitModel, and each change comes just before its tick,
// shown in its control and handled as if typed there; the run ends as the headless runner's run
// of the same scenario ends. A file that cannot be read, or a recording that cannot start,
// stops the program before its window opens.
#include <QApplication>
#include <QFile>

#include <string>
#include <vector>

#include "mirl/app/window_program.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/platform/spin_edit.hpp"
#include "program_test_support.hpp"
#include "scenario_replay.hpp"
#include "window_test_support.hpp"

namespace mirl::test {
namespace {

Scenario Classroom() {
    Scenario scenario;
    scenario.controls[Index(ControlId::SrefVm)] = "abc"; // no number: reads as its minimum, 100
    scenario.controls[Index(ControlId::Sw)] = "350";     // not read at start
    scenario.controls[Index(ControlId::SgainRm)] = "70"; // read at start without / 100
    scenario.start = {{&Market::Rw, 1234.5}, {&Market::refRk, 3.25}};
    scenario.changes = {
        {1, ControlId::SgainRm, "80"},
        {3, ControlId::SrefRk, "1"}, // the text it holds already: its handler runs all the same
        {3, ControlId::Sw, "-"},
        {3, ControlId::Sw, "420"},
        {6, ControlId::SgainVm, "250"}, // out of range: kept, as typed, until the control is left
        {50, ControlId::SUk, "90"},     // beyond the ticks run here
    };
    scenario.run.ticks = 8;
    return scenario;
}

class WindowScenarioTest : public WindowTest {
protected:
    Scenario Opening() const override { return Classroom(); }

    void SetUp() override {
        WindowTest::SetUp();
        window->sessionLog().Follow(
            [this](const ScheduledChange& change) { handled.push_back(change); });
    }

    void Idle() {
        bool done = true;
        window->AppIdle(done);
    }

    QString Text(ControlId id) const { return EditOf(*window, id).text(); }

    /// Every handler run, with the tick it came before and the text it read.
    std::vector<ScheduledChange> handled;
};

TEST_F(WindowScenarioTest, TheFilesTextsAreInPlaceBeforeAnyHandlerIsBound) {
    EXPECT_EQ(Text(ControlId::SrefVm), QStringLiteral("abc"));
    EXPECT_EQ(Text(ControlId::Sw), QStringLiteral("350"));
    EXPECT_EQ(Text(ControlId::SgainRm), QStringLiteral("70"));
    EXPECT_EQ(Text(ControlId::SrefVw), QStringLiteral("100")) << "a control not named: default";
    const Market& market = window->market();
    EXPECT_EQ(market.refVm, 100) << "InitModel read the text by the value rule";
    EXPECT_EQ(market.gainRm, 70) << "read at start, so no handler ran after InitModel";
    EXPECT_EQ(market.w, 200) << "the wage control is not read at start, and its handler never ran";
}

TEST_F(WindowScenarioTest, TheStartValuesComeAfterInitModel) {
    EXPECT_EQ(window->market().Rw, 1234.5);
    EXPECT_EQ(window->market().refRk, 3.25) << "not the control's 1, which InitModel read";
}

TEST_F(WindowScenarioTest, EachChangeIsShownAndHandledJustBeforeItsTick) {
    const struct {
        std::int64_t tick;
        double gainRm, refRk, w, gainVm;
        const char* swText;
    } afterTick[] = {
        {1, 0.8, 3.25, 200, 30, "350"}, {2, 0.8, 3.25, 200, 30, "350"},
        {3, 0.8, 1, 420, 30, "420"},    {5, 0.8, 1, 420, 30, "420"},
        {6, 0.8, 1, 420, 250, "420"},   {8, 0.8, 1, 420, 250, "420"},
    };
    for (const auto& expected : afterTick) {
        while (window->ticksDone() < expected.tick)
            Idle();
        const Market& market = window->market();
        EXPECT_EQ(market.gainRm, expected.gainRm) << "after tick " << expected.tick;
        EXPECT_EQ(market.refRk, expected.refRk) << "after tick " << expected.tick;
        EXPECT_EQ(market.w, expected.w) << "after tick " << expected.tick;
        EXPECT_EQ(market.gainVm, expected.gainVm) << "after tick " << expected.tick;
        EXPECT_EQ(Text(ControlId::Sw), QString::fromLatin1(expected.swText))
            << "after tick " << expected.tick;
    }
    EXPECT_EQ(Text(ControlId::SgainRm), QStringLiteral("80"));
    EXPECT_EQ(Text(ControlId::SgainVm), QStringLiteral("250"));
    EXPECT_EQ(Text(ControlId::SUk), QStringLiteral("50")) << "tick 50 has not come";
    std::vector<ScheduledChange> due = Classroom().changes;
    due.pop_back();
    EXPECT_EQ(handled, due) << "each handler ran once, in file order, before its own tick";
}

TEST_F(WindowScenarioTest, TheWindowEndsWhereTheHeadlessRunEnds) {
    while (window->ticksDone() < 8)
        Idle();
    EXPECT_EQ(BitsOf(window->market()), BitsOf(Replay(Classroom())));
}

/// The program's start with options that must stop it before its window opens.
class WindowStartRefusedTest : public ProgramFolderTest {
protected:
    void Write(const std::string& path, const QByteArray& bytes) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
};

TEST_F(WindowStartRefusedTest, AFaultyScenarioOrRecordingIsReportedAndTheWindowNeverOpens) {
    const std::string bad = Path("bad.toml");
    Write(bad, "title = \"class\"\n[controls]\nSx = \"5\"\n");
    const std::string good = Path("good.toml");
    Write(good, "[controls]\nSrefVm = \"900\"\n");
    std::string deepKey = "a";
    for (int part = 1; part < 50'000; ++part)
        deepKey += ".a";
    const std::string deep = Path("deep.toml");
    Write(deep, QByteArray::fromStdString(deepKey + " = 1\n"));
    const std::string wage = Path("wage.toml");
    Write(wage, "[controls]\nSrefVm = \"900\"\nSw = \"250\"\n");
    const std::string missing = Path("missing.toml");
    const std::string nowhere = Path("no-folder/session.toml");
    const struct {
        const char* what;
        std::string scenario;
        std::string record;
        std::string report;
    } cases[] = {
        {"an unknown control", bad, "", bad + ":3:1: unknown control 'Sx'"},
        {"a key nested 50,000 levels", deep, "", deep + ":1:129: keys nested deeper than 64."},
        {"a wage text the start does not read", wage, "",
         wage + ":3:6: Sw's text '250' is not read at start, so w would stay 200: set w = 250 in "
                "[start] too, or change Sw at tick 1 with a [[change]]."},
        {"a file that is not there", missing, "",
         missing + ": cannot read: No such file or directory."},
        {"a recording into a missing folder", good, nowhere,
         "Cannot write '" + nowhere + "': No such file or directory."},
        {"a bad file with a recording", bad, Path("kept.toml"), bad + ":3:1: unknown control 'Sx'"},
    };
    for (const auto& c : cases) {
        Reports().reports.clear();
        WindowOptions options;
        options.scenarioPath = c.scenario;
        options.recordPath = c.record;
        // The first reading is MirlCreate's; a second one would come from a running loop, which
        // is then stopped.
        FakeCounter counter{1'000'000, {}, 1'000'000};
        bool ran = false;
        counter.onRead = [&ran](int read) {
            if (read < 2 || ran) return;
            ran = true;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                widget->close();
            }
        };
        EXPECT_EQ(RunWindow(Application::instance(), counter, options), kWindowFailureStatus)
            << c.what;
        EXPECT_FALSE(ran) << c.what << ": the window opened";
        ASSERT_EQ(Reports().reports.size(), 1u) << c.what;
        EXPECT_EQ(Reports().reports[0].text.toStdString(), c.report) << c.what;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("kept.toml"))))
        << "no recording starts from a scenario that cannot be read";

    // A file to compare the market with (--compare) that cannot be read is refused alike.
    for (const auto& [compare, report] :
         {std::pair{bad, bad + ":3:1: unknown control 'Sx'"},
          std::pair{missing, missing + ": cannot read: No such file or directory."},
          std::pair{wage, wage + ":3:6: Sw's text '250' is not read at start, so w would stay "
                                 "200: set w = 250 in [start] too, or change Sw at tick 1 with a "
                                 "[[change]]."}}) {
        Reports().reports.clear();
        WindowOptions options;
        options.comparePath = compare;
        FakeCounter counter{1'000'000, {}, 1'000'000};
        bool ran = false;
        counter.onRead = [&ran](int read) { ran = ran || read >= 2; };
        EXPECT_EQ(RunWindow(Application::instance(), counter, options), kWindowFailureStatus);
        EXPECT_FALSE(ran) << compare << ": the window opened";
        ASSERT_EQ(Reports().reports.size(), 1u) << compare;
        EXPECT_EQ(Reports().reports[0].text.toStdString(), report);
    }
}

} // namespace
} // namespace mirl::test
