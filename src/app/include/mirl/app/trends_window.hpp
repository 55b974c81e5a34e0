#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

#include "mirl/base/error.hpp"

class QComboBox;
class QCloseEvent;
class QPushButton;

namespace mirl {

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

/// The trends window, "Mirl Trends": strip charts of the gauged variables of the three sectors
/// over the last days, brought up to date at every dashboard redraw, and a tool bar that pauses,
/// steps and paces the market and saves what the window shows. It is a top-level window of its
/// own; closing it only hides it.
class TrendsWindow final : public QWidget {
public:
    /// The trends of `main`'s market, from `history`; both outlive the window.
    TrendsWindow(TMirl005& main, const TrendHistory& history);
    ~TrendsWindow() override;

    /// Draws the newest points, when the window is shown.
    void Refresh();

    /// Shows the last `days` days (one of kTrendSpanDays).
    void SetSpanDays(int days);
    int spanDays() const { return spanDays_; }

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

    QPushButton& PauseButton() const { return *pause_; }
    QPushButton& StepButton() const { return *step_; }
    QComboBox& PaceBox() const { return *pace_; }
    QComboBox& SpanBox() const { return *span_; }
    TrendView& View() const { return *view_; }

    /// The pause button's text and the pace box's choice, from the main window's state.
    void ShowRunState();

protected:
    /// Closed, the window leaves the market running at the normal pace: its toolbar is the only
    /// way to resume or to change the pace.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolBar(QWidget& bar);
    void AskAndSavePicture();
    void AskAndExportCsv();
    void AskAndSaveScenario();
    void AskAndCompare();
    /// The chart the window shows: the history's, with the comparison's lines if there is one.
    TrendChart ShownChart() const;
    void ReportFailure(const Status& status);

    TMirl005& main_;
    const TrendHistory& history_;
    int spanDays_ = kDefaultTrendSpanDays;
    QPushButton* pause_ = nullptr;
    QPushButton* step_ = nullptr;
    QComboBox* pace_ = nullptr;
    QComboBox* span_ = nullptr;
    TrendView* view_ = nullptr;
    QPushButton* clearComparison_ = nullptr;
    std::unique_ptr<LiveComparison> comparison_;
};

} // namespace mirl
