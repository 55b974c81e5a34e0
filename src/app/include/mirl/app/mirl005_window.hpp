#pragma once

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/app/idle_pacing.hpp"
#include "mirl/app/session_log.hpp"
#include "mirl/app/trend_history.hpp"
#include "mirl/app/window_settings.hpp"
#include "mirl/dashboard/dashboard.hpp"
#include "mirl/model/control_id.hpp"
#include "mirl/model/market.hpp"
#include "mirl/scenario/change_schedule.hpp"
#include "mirl/scenario/scenario.hpp"
#include "mirl/shell/window_layout.hpp"
#include "mirl/shell/zoomed_surface.hpp"

class QLabel;

namespace mirl {

class Application;
class ClientArea;
class SessionRecording;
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
///
/// Its settings (WindowSettings) may zoom it, apply typed numbers on Enter and pace it gently;
/// all of them off, it is the window of the layout. The trends window, its console, may start
/// the session again (Reset, Open), which also ends a recording's file and starts the next.
class TMirl005 final : public QWidget {
public:
    /// Builds the window from its layout, sized to the screen's available area, and runs
    /// MirlCreate. The window is not shown yet. Opened with a scenario, the controls hold its
    /// texts from the start (a control it does not name, its default), its [start] values are set
    /// after InitModel, and each of its changes comes just before its tick (ApplyChange). Its run
    /// and end are not used.
    TMirl005(Application& application, MessageLoop& loop, PerformanceCounter& counter,
             const Scenario& opening = {}, const WindowSettings& settings = {},
             QWidget* parent = nullptr);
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
    /// runs, as when the text is typed, and also when the control held that text already. `by`
    /// names who made it in the session's log (empty: the window's user, or nobody said).
    void ApplyChange(ControlId id, const QString& text, std::string_view by = {});

    /// Leaves the control as moving the focus away does: an out-of-range number becomes the
    /// nearer bound, a change made by `by`.
    void LeaveControl(ControlId id, std::string_view by = {});

    /// One arrow step of the control, up or down, made by `by`.
    void StepControl(ControlId id, bool up, std::string_view by = {});

    /// The text a control holds now.
    QString ControlText(ControlId id) const;

    /// Called after every dashboard redraw, once the dashboard is drawn, with the tick it shows.
    void SetRedrawObserver(std::function<void(std::int64_t tick)> observer) {
        redrawn_ = std::move(observer);
    }

    /// The dashboard the window draws, to read its gauges as drawn.
    const Dashboard& dashboard() const { return *dashboard_; }

    /// Pauses or resumes the market. Paused, no tick runs, but the message loop goes on: the
    /// controls stay live and their handlers store their values; the loop waits for events.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    /// Pauses the market, if it runs, and has exactly one tick run at the next idle call.
    void Step();

    /// How fast the market runs from now on; the window opens at the normal pace.
    void SetPace(Pace pace);
    Pace pace() const { return pace_; }

    /// Draws the whole window `zoom` times larger from now on (kept within kMinZoom and
    /// kMaxZoom): every control, caption and font, the picture, and the dashboard, which is drawn
    /// again at once. The market is not touched. Ctrl+Plus, Ctrl+Minus and Ctrl+0 call it.
    void SetZoom(double zoom);
    double zoom() const { return settings_.zoom; }

    /// Typed numbers take effect on Enter or on leaving the control (true), or at every
    /// keystroke (false). Switching back applies a number typed and not applied yet.
    void SetApplyOnEnter(bool onEnter);
    bool applyOnEnter() const { return settings_.applyOnEnter; }

    /// Waits for the next tick to be due between ticks (true) instead of polling the clock.
    void SetGentle(bool gentle);
    bool gentle() const { return settings_.gentle; }

    /// Starts the session again from the start of the scenario opened last (the one the window
    /// opened with, or the defaults): the controls take its texts, the market its start, its
    /// changes are scheduled again, and tick 0 is shown. A recording ends its file with the
    /// session so far and goes on in the next (SessionRecording::NextSession).
    void Reset();

    /// Opens `scenario` as the window opens one, in place of the session so far, as Reset does.
    /// `name` is the file it came from, shown beside its title.
    void Open(const Scenario& scenario, std::string name);

    /// The scenario opened last, and the name of its file (empty: none, the defaults).
    const Scenario& opening() const { return opening_; }
    /// Names the file the window's opening scenario came from.
    void SetOpeningName(std::string name) { openingName_ = std::move(name); }
    const std::string& openingName() const { return openingName_; }

    /// The session's recording, told of every Reset and Open; or none.
    void SetRecording(SessionRecording* recording) { recording_ = recording; }
    const SessionRecording* recording() const { return recording_; }

    /// Opens the trends window beside this one; closes it when it is open (F2).
    void ShowTrends();
    void ToggleTrends();
    /// The trends window, once it has been opened; or none.
    TrendsWindow* Trends() const { return trends_.get(); }

    /// Shows `side`, a dialog of this window, beside it. The first time, it is placed by
    /// PlaceSideWindow clear of the windows placed beside this one before it, shown or hidden
    /// (one of them made lower where the two share a column), and placed again on the window
    /// manager's frame once that is known; after that it keeps the place it has.
    void ShowBeside(QWidget& side);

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
    /// The market as it was just before the change handler that ran last stored its value: for
    /// a follower of the log that ends a file before that change.
    const Market& marketBeforeLastChange() const { return beforeLastChange_; }
    const PacingState& pacing() const { return pacing_; }
    bool firstPaintPending() const { return firstPaintPending_; }

    /// The client height recorded at start, pixels: the status line is placed from it, 25 pixels
    /// (zoomed) above it. The zoom does not change it.
    std::int32_t startClientHeight() const { return startClientHeight_; }

    /// Where the controls, their captions and the section titles stand, in global coordinates:
    /// what the windows beside this one must not cover.
    QRect ControlsOnScreen() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The dashboard redraw of Market::Tick: the dashboard, then the trends' sample.
    static void RedrawAll(void* context);
    /// The dashboard drawn, the trends sampled, after tick `tick`.
    void RedrawAt(std::int64_t tick);
    void BuildControls(const Scenario& opening);
    /// Places and sizes every widget of the content at the zoom, in its font.
    void LayOut();
    void ConnectZoomKeys();
    void ConnectChangeHandlers();
    void ControlChanged(ControlId id);
    /// Runs `change` with the session's log naming `by` as the author of what it changes.
    template <typename Change> void ChangeBy(std::string_view by, Change&& change);
    void MirlCreate(const Scenario& opening);
    /// The market at the start of `opening`, its changes scheduled, a session log begun.
    void StartSession(const Scenario& opening);
    /// Starts the session again with `opening`, for Reset and Open.
    void Restart(Scenario opening, std::string name);
    /// The surface cleared, the backdrop painted and, past the start, the dashboard drawn, all at
    /// the zoom.
    void RepaintSurface();
    /// The status line's place in the layout's pixels, from the start client height.
    void PlaceStatusLine();
    void ApplyScheduledChanges();
    /// Places `side` beside this window (see PlaceSideWindow), its frame's margins `frame`.
    void PlaceBeside(QWidget& side, const QMargins& frame);
    void Cleanup(QCloseEvent& event);
    SpinEdit& Edit(ControlId id) const { return *edits_[Index(id)]; }
    /// The client area's current size, pixels.
    QSize ClientSize() const;
    /// A spin edit's current place in client coordinates (the dashboard's panel anchors).
    PixelRect EditGeometry(ControlId id) const;

    Application& application_;
    MessageLoop& loop_;
    PerformanceCounter& counter_;

    WindowSettings settings_;
    ClientArea* client_ = nullptr;
    QWidget* content_ = nullptr;
    std::array<SpinEdit*, kControlCount> edits_{};
    std::array<QLabel*, kControlCount> captions_{};
    std::array<QLabel*, kSectionTitles.size()> titles_{};
    PictureBox* picture_ = nullptr;
    std::unique_ptr<WindowGeometry> geometry_;
    /// The client area's surface at the zoom: the dashboard and the backdrop draw through it.
    std::unique_ptr<ZoomedSurface> zoomed_;

    Market market_;
    Market beforeLastChange_;
    std::unique_ptr<Dashboard> dashboard_;
    std::int32_t startClientHeight_ = 0;
    PacingState pacing_;
    bool firstPaintPending_ = false;
    AfterTickObserver afterTick_;
    std::function<void(std::int64_t tick)> redrawn_;
    /// Who makes the change going on now, for the session's log; empty: the window's user.
    std::string author_;
    std::int64_t ticksDone_ = 0;
    /// Runs of the change handlers so far: tells ApplyChange whether setting the text ran one.
    std::int64_t handlerRuns_ = 0;
    /// The dashboard was redrawn during the tick under way.
    bool redrawnThisTick_ = false;
    Scenario opening_;
    std::string openingName_;
    SessionRecording* recording_ = nullptr;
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
    /// The windows placed beside this one so far, in the order they were first shown.
    std::vector<QPointer<QWidget>> besides_;
};

} // namespace mirl
