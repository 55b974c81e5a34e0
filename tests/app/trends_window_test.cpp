// The trends window: F2 and ShowTrends open it beside the main window; Pause holds the market
// while the controls go on storing their values; Step runs exactly one tick; each pace sets the
// pacing loop's interval; the time span; closing it keeps the program, closing the main window
// ends both; and the picture, the CSV and the scenario it saves.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>

#include "mirl/app/live_comparison.hpp"
#include "mirl/app/session_recording.hpp"
#include "mirl/app/trend_view.hpp"
#include "mirl/app/trends_window.hpp"
#include "mirl/chart/chart_style.hpp"
#include "mirl/platform/spin_edit.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "temporary_directory.hpp"
#include "window_test_support.hpp"

namespace mirl::test {
namespace {

class TrendsWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ShowWithClientSize({1000, 700});
        Reports().reports.clear(); // the missing picture is not these tests' business
    }

    TrendsWindow& OpenTrends() {
        window->ShowTrends();
        TrendsWindow* trends = window->Trends();
        EXPECT_NE(trends, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(trends));
        return *trends;
    }

    /// Chooses entry `index` of a closed combo box with the keyboard, as a user would.
    static void Choose(QComboBox& box, int index) {
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(&box, Qt::Key_Down);
        ASSERT_EQ(box.currentIndex(), index);
    }

    QString PathOf(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

TEST_F(TrendsWindowTest, F2OpensAndClosesTheTrendsWindow) {
    EXPECT_EQ(window->Trends(), nullptr) << "no trends window unless asked for";
    QTest::keyClick(EditOf(*window, ControlId::Sw).lineEdit(), Qt::Key_F2);
    ASSERT_NE(window->Trends(), nullptr);
    TrendsWindow& trends = *window->Trends();
    EXPECT_TRUE(trends.isVisible());
    EXPECT_TRUE(trends.isWindow());
    EXPECT_EQ(trends.windowTitle(), QStringLiteral("Mirl Trends"));
    ASSERT_TRUE(ShowActive(*window));
    QTest::keyClick(EditOf(*window, ControlId::Sw).lineEdit(), Qt::Key_F2);
    EXPECT_FALSE(trends.isVisible());
    // The trends window belongs to the main window, which takes the keys back once it has gone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(EditOf(*window, ControlId::Sw).lineEdit(), Qt::Key_F2);
    EXPECT_TRUE(trends.isVisible());
}

TEST_F(TrendsWindowTest, PauseHoldsTheDaysWhileTheControlsStillStoreValues) {
    TrendsWindow& trends = OpenTrends();
    RunTicks(3);
    EXPECT_EQ(trends.PauseButton().text(), QStringLiteral("Pause"));
    QTest::mouseClick(&trends.PauseButton(), Qt::LeftButton);
    EXPECT_TRUE(window->paused());
    EXPECT_EQ(trends.PauseButton().text(), QStringLiteral("Resume"));
    const double days = window->market().days;
    const int reads = counter.reads;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Idle()) << "paused, the loop waits for events";
    }
    EXPECT_EQ(window->market().days, days);
    EXPECT_EQ(window->ticksDone(), 3);
    EXPECT_EQ(counter.reads, reads) << "no pacing loop while paused";

    // A control typed into while paused stores its value at once.
    QLineEdit& sw = *EditOf(*window, ControlId::Sw).lineEdit();
    sw.selectAll();
    QTest::keyClicks(&sw, QStringLiteral("77"));
    EXPECT_EQ(window->market().w, 77);
    EXPECT_EQ(window->market().days, days);

    QTest::mouseClick(&trends.PauseButton(), Qt::LeftButton);
    EXPECT_FALSE(window->paused());
    EXPECT_FALSE(Idle());
    EXPECT_EQ(window->ticksDone(), 4);
}

TEST_F(TrendsWindowTest, StepRunsExactlyOneTick) {
    TrendsWindow& trends = OpenTrends();
    RunTicks(2);
    QTest::mouseClick(&trends.StepButton(), Qt::LeftButton);
    EXPECT_TRUE(window->paused()) << "a step pauses a running market";
    EXPECT_TRUE(Idle());
    EXPECT_EQ(window->ticksDone(), 3);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(window->ticksDone(), 3);
    QTest::mouseClick(&trends.StepButton(), Qt::LeftButton);
    QTest::mouseClick(&trends.StepButton(), Qt::LeftButton);
    EXPECT_FALSE(Idle()) << "a second step waits";
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(Idle());
    EXPECT_EQ(window->ticksDone(), 5);
    EXPECT_EQ(window->market().days, 0.005);
}

TEST_F(TrendsWindowTest, EachPaceSetsThePacingInterval) {
    TrendsWindow& trends = OpenTrends();
    RunTicks(1); // takes the pacing point from start-up
    // From now on each reading is just over 1/12000 s after the one before: ten make up 1/1200 s.
    std::int64_t reading = window->pacing().pacingPoint;
    counter.onRead = [&](int) { counter.Script({reading += kFrequency / 12000 + 1}); };
    const struct {
        int choice;
        Pace pace;
        int pumps; // readings in one idle call: one per pump
    } cases[] = {
        {0, Pace::Normal, 10}, {1, Pace::Tenth, 100}, {2, Pace::TenTimes, 1},
        {3, Pace::Fastest, 1}, {0, Pace::Normal, 10},
    };
    for (const auto& c : cases) {
        Choose(trends.PaceBox(), c.choice);
        EXPECT_EQ(window->pace(), c.pace) << c.choice;
        const int reads = counter.reads;
        EXPECT_FALSE(Idle());
        EXPECT_EQ(counter.reads - reads, c.pumps) << c.choice;
    }
}

TEST_F(TrendsWindowTest, TheTimeSpanIsTheLastDaysChosen) {
    TrendsWindow& trends = OpenTrends();
    EXPECT_EQ(trends.spanDays(), kDefaultTrendSpanDays);
    RunTicks(1000); // a day: twenty redraws
    window->ShowTrends();
    const TrendCanvas& canvas = trends.View().canvas();
    for (int choice = 0; choice < static_cast<int>(kTrendSpanDays.size()); ++choice) {
        Choose(trends.SpanBox(), choice);
        const int days = kTrendSpanDays[static_cast<std::size_t>(choice)];
        EXPECT_EQ(trends.spanDays(), days);
        const TrendLayout& layout = canvas.layout();
        EXPECT_NEAR(layout.lastDay - layout.firstDay, days, 1e-9) << days;
        EXPECT_NEAR(layout.lastDay, std::max(1.0, static_cast<double>(days)), 1e-9) << days;
    }
}

TEST_F(TrendsWindowTest, TheLinesFollowTheRedraws) {
    TrendsWindow& trends = OpenTrends();
    RunTicks(60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return trends.View().canvas().frameDraws() > 0; }));
    const QImage before = trends.View().grab().toImage();
    RunTicks(500);
    QTest::qWait(10);
    const QImage after = trends.View().grab().toImage();
    EXPECT_NE(before, after);
    EXPECT_EQ(window->history().size(), 12u) << "one point per redraw, the first tick's included";
}

// A change typed into the main window is marked on the live strips, through the session's log,
// labelled with the control's caption and its new text, in the window and in its pictures.
TEST_F(TrendsWindowTest, AChangeIsMarkedOnTheLiveStrips) {
    TrendsWindow& trends = OpenTrends();
    trends.SetSpanDays(1);
    RunTicks(300);
    const QRgb marker = ChartStyle().marker.rgb();
    const auto markedPixels = [&] {
        trends.Refresh();
        const QImage& image = trends.View().canvas().image();
        int count = 0;
        for (const TrendLayout::Panel& panel : trends.View().canvas().layout().panels) {
            for (const QRect& plot : panel.plots) {
                for (int y = plot.top(); y <= plot.bottom(); ++y) {
                    for (int x = plot.left(); x <= plot.right(); ++x)
                        count += image.pixel(x, y) == marker ? 1 : 0;
                }
            }
        }
        return count;
    };
    ASSERT_EQ(markedPixels(), 0);

    QLineEdit& sw = *EditOf(*window, ControlId::Sw).lineEdit();
    sw.selectAll();
    QTest::keyClicks(&sw, QStringLiteral("250"));
    RunTicks(100);
    EXPECT_GT(markedPixels(), 0) << "the marker's line, down every strip";

    const QString svg = PathOf("marked.svg");
    ASSERT_TRUE(trends.SavePicture(svg));
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Typed digit by digit before one tick: one marker with the text the control took last.
    EXPECT_TRUE(text.contains(QStringLiteral("Wage, $/day → 250")));
    EXPECT_FALSE(text.contains(QStringLiteral("→ 25<")));
    EXPECT_TRUE(text.contains(QStringLiteral("Inventory, Goods (Vm)")));
}

// "Compare with..." draws the run of a scenario pale behind each live line, ahead to the view's
// end, named in a key; clearing removes it; a file that cannot be read changes nothing.
TEST_F(TrendsWindowTest, AComparisonIsDrawnPaleBehindTheLiveLinesAndCleared) {
    TrendsWindow& trends = OpenTrends();
    trends.SetSpanDays(1);
    RunTicks(300);
    const QString path = PathOf("baseline.toml");
    WriteFile(path.toStdString(), "title = \"Baseline\"\n[start]\nRm = 1500.0\n");
    const QColor green(0, 128, 0); // the reserves' gauge colour
    const auto count = [&](QColor colour) {
        trends.Refresh();
        const QImage& image = trends.View().canvas().image();
        int pixels = 0;
        for (const TrendLayout::Panel& panel : trends.View().canvas().layout().panels) {
            for (const QRect& plot : panel.plots) {
                for (int y = plot.top(); y <= plot.bottom(); ++y) {
                    for (int x = plot.left(); x <= plot.right(); ++x)
                        pixels += image.pixel(x, y) == colour.rgb() ? 1 : 0;
                }
            }
        }
        return pixels;
    };
    ASSERT_EQ(count(PaleColour(green)), 0);
    EXPECT_FALSE(ChildOf<QPushButton>(trends, QStringLiteral("clearComparison")).isEnabled());

    const Status compared = trends.CompareWith(path);
    ASSERT_TRUE(compared) << compared.error().Text();
    ASSERT_NE(trends.comparison(), nullptr);
    EXPECT_EQ(trends.comparison()->name(), QStringLiteral("Baseline"));
    EXPECT_GT(count(PaleColour(green)), 0) << "the pale lines";
    EXPECT_GT(count(green), 0) << "the live lines, over them";
    EXPECT_TRUE(ChildOf<QPushButton>(trends, QStringLiteral("clearComparison")).isEnabled());
    RunTicks(100);
    EXPECT_GE(trends.comparison()->ticksDone(), window->ticksDone());

    const QString svg = PathOf("compared.svg");
    ASSERT_TRUE(trends.SavePicture(svg));
    QFile saved(svg);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("This session"));
    EXPECT_TRUE(text.contains("Baseline"));

    const QString broken = PathOf("broken.toml");
    WriteFile(broken.toStdString(), "[start]\nRm = \"much\"\n");
    const Status refused = trends.CompareWith(broken);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().file, broken.toStdString());
    EXPECT_EQ(refused.error().line, 2u);
    EXPECT_EQ(trends.comparison()->name(), QStringLiteral("Baseline")) << "kept";

    QTest::mouseClick(&ChildOf<QPushButton>(trends, QStringLiteral("clearComparison")),
                      Qt::LeftButton);
    EXPECT_EQ(trends.comparison(), nullptr);
    EXPECT_EQ(count(PaleColour(green)), 0) << "cleared";
    EXPECT_GT(count(green), 0);
}

// The comparison lies behind: in every column where a live line is drawn alone, it is drawn with
// a comparison of the very same run too.
TEST_F(TrendsWindowTest, TheLiveLinesStayOnTopOfTheComparison) {
    TrendsWindow& trends = OpenTrends();
    trends.SetSpanDays(1);
    RunTicks(400);
    const QString path = PathOf("same.toml");
    WriteFile(path.toStdString(), "[run]\nticks = 10\n");
    const QColor blue(0, 0, 255); // the hours' gauge colour
    const auto columns = [&] {
        trends.Refresh();
        const QRect plot = trends.View().canvas().layout().panels[1].plots[2];
        const QImage& image = trends.View().canvas().image();
        std::vector<int> found;
        for (int x = plot.left(); x <= plot.right(); ++x) {
            for (int y = plot.top(); y <= plot.bottom(); ++y) {
                if (image.pixel(x, y) != blue.rgb()) continue;
                found.push_back(x);
                break;
            }
        }
        return found;
    };
    const std::vector<int> alone = columns();
    ASSERT_FALSE(alone.empty());
    ASSERT_TRUE(trends.CompareWith(path));
    const std::vector<int> compared = columns();
    for (const int column : alone)
        EXPECT_TRUE(std::find(compared.begin(), compared.end(), column) != compared.end())
            << column;
}

// Closed while paused at another pace, the trends window leaves the market running at the normal
// pace: without its toolbar nothing could resume it.
TEST_F(TrendsWindowTest, ClosingTheTrendsWindowKeepsTheProgramRunningAtTheNormalPace) {
    TrendsWindow& trends = OpenTrends();
    Choose(trends.PaceBox(), 1);
    QTest::mouseClick(&trends.PauseButton(), Qt::LeftButton);
    ASSERT_TRUE(window->paused());
    ASSERT_TRUE(trends.close());
    QTest::qWait(1);
    EXPECT_FALSE(trends.isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->paused());
    EXPECT_EQ(window->pace(), Pace::Normal);
    EXPECT_EQ(window->pacing().ticksPerSecond, kTicksPerSecond);
    EXPECT_FALSE(Idle());
    loop.ProcessMessages();
    EXPECT_FALSE(loop.Terminated());
}

TEST_F(TrendsWindowTest, ClosingTheMainWindowEndsBoth) {
    TrendsWindow& trends = OpenTrends();
    ASSERT_TRUE(window->close());
    loop.ProcessMessages();
    EXPECT_TRUE(loop.Terminated());
    EXPECT_FALSE(trends.isVisible());
}

// However large a size it is asked to take, the trends window stays within the screens together
// (or 2048 x 2048 pixels where they are smaller), and so does its picture, should the view be made
// larger still; the lines go on moving.
TEST_F(TrendsWindowTest, AHugeSizeIsBoundedByTheScreensAndTheLinesGoOn) {
    TrendsWindow& trends = OpenTrends();
    const QSize desktop = trends.screen()->virtualSize().expandedTo({2048, 2048});
    trends.resize(32767, 32767);
    QCoreApplication::processEvents();
    EXPECT_LE(trends.width(), desktop.width());
    EXPECT_LE(trends.height(), desktop.height());
    EXPECT_LE(trends.View().canvas().image().width(), desktop.width());
    EXPECT_LE(trends.View().canvas().image().height(), desktop.height());

    // A window manager that ignores the bound: the view grows, its picture does not.
    trends.View().resize(32767, 32767);
    EXPECT_LE(trends.View().canvas().image().width(), desktop.width());
    EXPECT_LE(trends.View().canvas().image().height(), desktop.height());
    const QImage before = trends.View().canvas().image().copy();
    RunTicks(120);
    trends.Refresh();
    EXPECT_NE(trends.View().canvas().image(), before) << "the lines go on";
}

TEST_F(TrendsWindowTest, SavePictureWritesWhatTheWindowShows) {
    TrendsWindow& trends = OpenTrends();
    RunTicks(200);
    const QString png = PathOf("trends.png");
    const Status pngSaved = trends.SavePicture(png);
    ASSERT_TRUE(pngSaved) << pngSaved.error().Text();
    const QImage saved(png);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              trends.View().canvas().image().convertToFormat(QImage::Format_RGB32));

    const QString svg = PathOf("trends.SVG");
    const Status svgSaved = trends.SavePicture(svg);
    ASSERT_TRUE(svgSaved) << svgSaved.error().Text();
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("<svg")) << "a name ending in .svg is an SVG picture";
    EXPECT_TRUE(text.contains("Mirl Trends"));
}

TEST_F(TrendsWindowTest, ExportCsvWritesTheHistoryInMirlSimsColumns) {
    TrendsWindow& trends = OpenTrends();
    RunTicks(101);
    const QString path = PathOf("trends.csv");
    const Status exported = trends.ExportCsv(path);
    ASSERT_TRUE(exported) << exported.error().Text();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5); // the header, three redraws (ticks 1, 51, 101), the end
    EXPECT_TRUE(lines[0].startsWith("tick,days,Vm,")) << lines[0].toStdString();
    EXPECT_EQ(lines[0].count(','), 13);
    EXPECT_TRUE(lines[1].startsWith("1,0.001,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("51,0.05100000000000004,")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("101,0.10100000000000008,")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].isEmpty());
}

TEST_F(TrendsWindowTest, SaveScenarioWritesWhatTheRecordingWrites) {
    const std::string recorded = PathOf("recorded.toml").toStdString();
    SessionRecording recording(Application::instance());
    const Status started = recording.Start(recorded, *window);
    ASSERT_TRUE(started) << started.error().Text();
    TrendsWindow& trends = OpenTrends();
    RunTicks(5);
    window->ApplyChange(ControlId::SEp, QStringLiteral("12"));
    RunTicks(3);
    window->ApplyChange(ControlId::Sw, QStringLiteral("61"));

    const QString saved = PathOf("saved.toml");
    const Status savedSaved = trends.SaveScenario(saved);
    ASSERT_TRUE(savedSaved) << savedSaved.error().Text();
    ASSERT_TRUE(recording.Finish(*window));
    QFile savedFile(saved);
    QFile recordedFile(QString::fromStdString(recorded));
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(recordedFile.open(QIODevice::ReadOnly));
    const QByteArray text = savedFile.readAll();
    EXPECT_EQ(text, recordedFile.readAll());
    EXPECT_TRUE(text.contains("[[change]]\ntick    = 9\ncontrol = \"Sw\""));
    EXPECT_TRUE(ReadScenarioFile(saved.toStdString()));
}

TEST_F(TrendsWindowTest, AFileThatCannotBeWrittenIsNamedAndNothingIsLeft) {
    TrendsWindow& trends = OpenTrends();
    const QString missing = PathOf("no-such-folder/out");
    using Save = Status (TrendsWindow::*)(const QString&) const;
    for (const Save save :
         {&TrendsWindow::SavePicture, &TrendsWindow::ExportCsv, &TrendsWindow::SaveScenario}) {
        const Status saved = (trends.*save)(missing);
        ASSERT_FALSE(saved);
        EXPECT_TRUE(
            saved.error().Text().starts_with("cannot write '" + missing.toStdString() + "': "))
            << saved.error().Text();
    }
    // A folder in the file's place stays as it was.
    const QString taken = PathOf("taken");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken")));
    EXPECT_FALSE(trends.ExportCsv(taken));
    EXPECT_TRUE(QFileInfo(taken).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{})
        << "no temporary file is left behind";
}

// A session larger than a scenario file holds is refused, naming the bound, and the file that
// was there stays.
TEST_F(TrendsWindowTest, ASessionTheReaderWouldRefuseIsNotSaved) {
    TrendsWindow& trends = OpenTrends();
    const QString digits[] = {QString(32766, QLatin1Char('0')) + QStringLiteral("1"),
                              QString(32766, QLatin1Char('0')) + QStringLiteral("2")};
    for (int change = 0; change < 600; ++change)
        window->ApplyChange(ControlId::SgainVm, digits[change % 2]);
    const QString path = PathOf("session.toml");
    WriteFile(path.toStdString(), "title = \"kept\"\n");

    const Status saved = trends.SaveScenario(path);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().Text().ends_with(
        " bytes, more than a scenario file holds (at most 16 MiB): nothing written to '" +
        path.toStdString() + "'"))
        << saved.error().Text();
    EXPECT_EQ(ReadFile(path.toStdString()), "title = \"kept\"\n");
}

} // namespace
} // namespace mirl::test
