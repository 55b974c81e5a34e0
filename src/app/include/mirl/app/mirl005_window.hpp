#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "mirl/app/idle_pacing.hpp"
#include "mirl/app/session_log.hpp"
#include "mirl/app/trend_history.hpp"
#include "mirl/dashboard/dashboard.hpp"
#include "mirl/model/control_id.hpp"
#include "mirl/model/market.hpp"
#include "mirl/scenario/change_schedule.hpp"
#include "mirl/scenario/scenario.hpp"
#include "mirl/shell/window_layout.hpp"

namespace mirl {

class Application;
class ClientArea;
class MessageLoop;
class PerformanceCounter;
class PictureBox;
class SpinEdit;
class TrendsWindow;
class WindowGeometry;

/// Sees the market after every tick; lets a measuring program count ticks in the real window.
using AfterTickObserver = std::function<void(const Market&)>;

/// The main window, Mirl005: the sixteen parameter controls with their captions down the left,
/// the picture on the right, and the dashboard drawn on the client area's surface between them.
/// It owns the market and the shell's state and drives the simulation from the message loop's
/// idle event; its bounds on the screens are WindowGeometry's, an opening scenario's changes come
/// from a ChangeSchedule, and every change of a control goes to the session's log. Its widgets
/// carry the names of the layout (the spin edits the controls' names, "Image1" the picture).
class TMirl005 final : public QWidget {
public:
    /// Builds the window from its layout, sized to the screen's available area, and runs
    /// MirlCreate. The window is not shown yet.
    TMirl005(Application& application, MessageLoop& loop, PerformanceCounter& counter,
             QWidget* parent = nullptr);
    /// The window opened with a scenario: the controls hold its texts from the start (a control
    /// it does not name, its default), its [start] values are set after InitModel, and each of
    /// its changes comes just before its tick (ApplyChange). Its run and end are not used.
    TMirl005(Application& application, MessageLoop& loop, PerformanceCounter& counter,
             const Scenario& opening, QWidget* parent = nullptr);
    ~TMirl005() override;
    TMirl005(const TMirl005&) = delete;
    TMirl005& operator=(const TMirl005&) = delete;

    /// Shows the window maximised (its restored bounds set first, see WindowGeometry) and
    /// dispatches events, without ticking, until the window is on the screen or 2 s have passed.
    void ShowMaximised();

    /// The idle handler: the backdrop on the first call, one tick, then the paced pump.
    void AppIdle(bool& done);

    void SetAfterTick(AfterTickObserver observer) { afterTick_ = std::move(observer); }

    /// A change as a scenario makes it: the control's text becomes `text` and its change handler
    /// runs, as when the text is typed, and also when the control held that text already.
    void ApplyChange(ControlId id, const QString& text);

    /// Pauses or resumes the market. Paused, no tick runs, but the message loop goes on: the
    /// controls stay live and their handlers store their values; the loop waits for events.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    /// Pauses the market, if it runs, and has exactly one tick run at the next idle call.
    void Step();

    /// How fast the market runs from now on; the window opens at the normal pace.
    void SetPace(Pace pace);
    Pace pace() const { return pace_; }

    /// Opens the trends window beside this one; closes it when it is open (F2).
    void ShowTrends();
    void ToggleTrends();
    /// The trends window, once it has been opened; or none.
    TrendsWindow* Trends() const { return trends_.get(); }

    /// The recent past of the trends window's variables, sampled at every dashboard redraw
    /// whether or not the trends window is open.
    const TrendHistory& history() const { return history_; }

    /// The session's log: what the window opened with (the opening scenario's title,
    /// description and [start], the text every control held) and every run of a control's change
    /// handler since, logged just after it has stored the value, before tick ticksDone() + 1.
    SessionLog& sessionLog() { return session_; }

    /// The session so far as a scenario: the log, and the end the market has now.
    Scenario Session() const;

    /// Ticks run since the window opened.
    std::int64_t ticksDone() const { return ticksDone_; }

    const Market& market() const { return market_; }
    const PacingState& pacing() const { return pacing_; }
    bool firstPaintPending() const { return firstPaintPending_; }

    /// The client height recorded at start, pixels: the status line is placed from it.
    std::int32_t startClientHeight() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The dashboard redraw of Market::Tick: the dashboard, then the trends' sample.
    static void RedrawAll(void* context);
    void BuildControls(const Scenario& opening);
    void ConnectChangeHandlers();
    void ControlChanged(ControlId id);
    void MirlCreate(const Scenario& opening);
    void ApplyScheduledChanges();
    void Cleanup(QCloseEvent& event);
    SpinEdit& Edit(ControlId id) const { return *edits_[Index(id)]; }
    /// The client area's current size, pixels.
    QSize ClientSize() const;
    /// A spin edit's current place in client coordinates (the dashboard's panel anchors).
    PixelRect EditGeometry(ControlId id) const;

    Application& application_;
    MessageLoop& loop_;
    PerformanceCounter& counter_;

    ClientArea* client_ = nullptr;
    std::array<SpinEdit*, kControlCount> edits_{};
    PictureBox* picture_ = nullptr;
    std::unique_ptr<WindowGeometry> geometry_;

    Market market_;
    std::unique_ptr<Dashboard> dashboard_;
    PacingState pacing_;
    bool firstPaintPending_ = false;
    AfterTickObserver afterTick_;
    std::int64_t ticksDone_ = 0;
    /// The opening scenario's changes, handed out as their ticks come.
    ChangeSchedule schedule_;
    SessionLog session_;

    bool paused_ = false;
    int stepsPending_ = 0;
    Pace pace_ = Pace::Normal;
    TrendHistory history_;
    /// A sample waits to be drawn in the trends window, at the start of the next idle call.
    bool trendsDue_ = false;
    std::unique_ptr<TrendsWindow> trends_;
};

} // namespace mirl
