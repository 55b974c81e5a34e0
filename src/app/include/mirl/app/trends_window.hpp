#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>
#include <initializer_list>
#include <memory>

#include "mirl/base/error.hpp"

class QCheckBox;
class QComboBox;
class QCloseEvent;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace mirl {

class FlowLayout;
class LiveComparison;
class TMirl005;
class TrendHistory;
class TrendView;
struct Scenario;
struct TrendChart;

/// The time spans the trends window offers, days.
inline constexpr std::array<int, 4> kTrendSpanDays{1, 5, 25, 100};

/// The span the trends window opens with, days: the whole history it keeps. It is also the
/// cheapest to keep up to date: the view first slides after 100 days, and then by a pixel column
/// at every third redraw or so, so most updates paint only the newest columns, where a shorter
/// span slides the whole plots at every redraw.
inline constexpr int kDefaultTrendSpanDays = 100;

/// The trends window, "Mirl Trends", the teacher's console: strip charts of the gauged variables
/// of the three sectors over the last days, brought up to date at every dashboard redraw (and at
/// every Step), and above them a tool bar whose groups flow into as many rows as the width needs:
/// Pause, Step and the tick shown; the pace and the span; Open scenario and Reset; the files it
/// writes; Compare with... and Clear comparison (a run drawn pale behind the live lines, see
/// LiveComparison); the two ways of working (typed numbers applied on Enter, gentle pacing). A
/// group of buttons is a list of actions (AddButtons). Under the tool bar stand the opened
/// scenario's title and description, beneath the charts a line that says whether and where the
/// session is recorded. It is a top-level window of its own, kept above the main window it belongs
/// to; closing it only hides it.
class TrendsWindow final : public QWidget {
public:
    /// The trends of `main`'s market, from `history`; both outlive the window.
    TrendsWindow(TMirl005& main, const TrendHistory& history);
    ~TrendsWindow() override;

    /// Draws the newest points and shows the tick, when the window is shown.
    void Refresh();

    /// Shows the last `days` days (one of kTrendSpanDays).
    void SetSpanDays(int days);
    int spanDays() const { return spanDays_; }

    /// Draws every text `zoom` times larger, the charts' as well (the main window's zoom).
    void SetZoom(double zoom);

    /// Writes the strip charts as they are shown to `path`: SVG when the name ends in ".svg",
    /// PNG otherwise. The file is replaced whole or not at all. The error names the file and the
    /// reason.
    Status SavePicture(const QString& path) const;

    /// Writes the history, as mirl-sim writes its CSV (tick, days, the variables), to `path`.
    Status ExportCsv(const QString& path) const;

    /// Writes the session so far as a scenario, as --record writes it: the start, every change
    /// and the end the market has now.
    Status SaveScenario(const QString& path) const;

    /// Compares the live market with the run of the scenario or recording `path`: its lines are
    /// drawn pale behind the live ones from now on, in place of any comparison before. A file
    /// that cannot be read leaves the comparison as it was, and is the error.
    Status CompareWith(const QString& path);

    /// Compares the live market with the run of `scenario`, read from the file `path`.
    void Compare(const Scenario& scenario, const QString& path);

    /// Removes the comparison's lines.
    void ClearComparison();

    /// The comparison shown; or none.
    const LiveComparison* comparison() const { return comparison_.get(); }
    /// Reads the scenario file at `path` and opens it in the main window (TMirl005::Open). A file
    /// that cannot be read changes nothing; the error says what is wrong and where.
    Status OpenScenario(const QString& path);

    QPushButton& PauseButton() const { return *pause_; }
    QPushButton& StepButton() const { return *step_; }
    QComboBox& PaceBox() const { return *pace_; }
    QComboBox& SpanBox() const { return *span_; }
    TrendView& View() const { return *view_; }

    /// The pause button's text, the pace box's choice and the two ways of working, from the main
    /// window's state.
    void ShowRunState();

    /// The opened scenario and the recording, from the main window's state: after every change
    /// of a control, so that the count of recorded changes is always the file's.
    void ShowSession();

    /// The main window's session has started again: the charts begin afresh.
    void SessionStarted();

    /// Closes the window (F2) and gives the keys back to the main window.
    void Dismiss();

    /// As wide as the charts ask for, the tool bar's rows flowing within that width.
    QSize sizeHint() const override;

protected:
    /// Closed, the window leaves the market running at the normal pace: its toolbar is the only
    /// way to resume or to change the pace.
    void closeEvent(QCloseEvent* event) override;

private:
    /// A button of the tool bar: its object name, its text, its tooltip and what it does.
    struct Action {
        const char* name;
        const char* text;
        const char* tip;
        void (TrendsWindow::*action)();
    };

    void BuildToolBar(FlowLayout& bar);
    /// Buttons in a row of the tool bar, one for each action.
    void AddButtons(QHBoxLayout& row, std::initializer_list<Action> actions);
    void Reset();
    void ShowTick();
    void AskAndOpenScenario();
    void AskAndSavePicture();
    void AskAndExportCsv();
    void AskAndSaveScenario();
    void AskAndCompare();
    /// The chart the window shows: the history's, with the comparison's lines if there is one.
    TrendChart ShownChart() const;
    /// The file name a save dialog asks for, `name` offered in the folder to start in.
    QString AskSavePath(const QString& caption, const QString& name, const QString& filter);
    void ReportFailure(const Status& status);

    TMirl005& main_;
    const TrendHistory& history_;
    int spanDays_ = kDefaultTrendSpanDays;
    QFont baseFont_;
    QPushButton* pause_ = nullptr;
    QPushButton* step_ = nullptr;
    QLabel* tick_ = nullptr;
    QComboBox* pace_ = nullptr;
    QComboBox* span_ = nullptr;
    QCheckBox* applyOnEnter_ = nullptr;
    QCheckBox* gentle_ = nullptr;
    QLabel* scenarioTitle_ = nullptr;
    QLabel* scenarioDescription_ = nullptr;
    QLabel* recording_ = nullptr;
    TrendView* view_ = nullptr;
    QPushButton* clearComparison_ = nullptr;
    std::unique_ptr<LiveComparison> comparison_;
};

} // namespace mirl
