#include "mirl/app/mirl005_window.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <vector>

#include "mirl/app/picture_lookup.hpp"
#include "mirl/app/session_recording.hpp"
#include "mirl/app/side_window_placement.hpp"
#include "mirl/app/trends_window.hpp"
#include "mirl/app/window_geometry.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/platform/application.hpp"
#include "mirl/platform/client_area.hpp"
#include "mirl/platform/message_loop.hpp"
#include "mirl/platform/performance_counter.hpp"
#include "mirl/platform/picture_box.hpp"
#include "mirl/platform/spin_edit.hpp"
#include "mirl/qtext/qt_string.hpp"
#include "mirl/shell/paint_backdrop.hpp"
#include "mirl/shell/zoom.hpp"

namespace mirl {

namespace {

constexpr std::chrono::milliseconds kExposeLimit{2000};

/// A font height as the layout gives it: a negative height is a character height in pixels.
QFont WindowFont(int height) {
    QFont font(ToQString(kWindowFontName));
    font.setPixelSize(std::abs(height));
    return font;
}

SpinEditSettings SettingsOf(const ParameterControl& control) {
    return SpinEditSettings{control.minValue, control.maxValue, control.increment,
                            control.maxLength, control.defaultValue};
}

QRect ToQRect(const PixelRect& rect) {
    return QRect(rect.left, rect.top, rect.width, rect.height);
}

/// A label's width: the layout's, which is its caption's width in Arial at 96 pixels per inch, or
/// the caption's width in the font at hand where that is wider, so that no caption is cut off.
int CaptionWidth(int layoutWidth, const QFont& font, const QString& caption) {
    return std::max(layoutWidth, QFontMetrics(font).horizontalAdvance(caption));
}

/// A text and the width it may take, in pixels.
struct TextRoom {
    QString text;
    int width;
};

/// The window font for texts of the layout's font `height` at `zoom`: the largest size at most
/// the zoomed height in which every one of `texts` keeps to its room (see FittingFontHeight).
QFont FittingWindowFont(int height, double zoom, const std::vector<TextRoom>& texts,
                        bool variablePitch) {
    const auto fontOf = [variablePitch](int pixelSize) {
        QFont font = WindowFont(pixelSize);
        if (variablePitch) font.setFixedPitch(false);
        return font;
    };
    return fontOf(FittingFontHeight(height, zoom, [&](int pixelSize) {
        const QFontMetrics metrics(fontOf(pixelSize));
        return std::all_of(texts.begin(), texts.end(), [&](const TextRoom& room) {
            return metrics.horizontalAdvance(room.text) <= room.width;
        });
    }));
}

} // namespace

TMirl005::TMirl005(Application& application, MessageLoop& loop, PerformanceCounter& counter,
                   const Scenario& opening, const WindowSettings& settings, QWidget* parent)
    : QWidget(parent), application_(application), loop_(loop), counter_(counter),
      settings_(settings), opening_(opening) {
    settings_.zoom = std::clamp(settings_.zoom, kMinZoom, kMaxZoom);
    setObjectName(QStringLiteral("Mirl005"));
    setWindowTitle(QStringLiteral("Mirl005"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setFont(WindowFont(kWindowFontHeight));

    BuildControls(opening);
    LayOut();
    ConnectChangeHandlers();

    geometry_ = std::make_unique<WindowGeometry>(*this, *client_);
    client_->setGeometry(rect());

    MirlCreate(opening);

    auto* trendsKey = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(trendsKey, &QShortcut::activated, this, [this] { ToggleTrends(); });
    ConnectZoomKeys();
}

TMirl005::~TMirl005() = default;

void TMirl005::BuildControls(const Scenario& opening) {
    client_ = new ClientArea(this);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("content"));

    for (const ParameterRow& row : kParameterRows) {
        const ParameterControl& control = ControlOf(row.control);
        auto* caption = new QLabel(ToQString(control.caption), content_);
        caption->setObjectName(ToQString(control.label));
        caption->setTextFormat(Qt::PlainText);
        const Qt::Alignment horizontal =
            row.alignment == LabelAlignment::Centred ? Qt::AlignHCenter : Qt::AlignLeft;
        caption->setAlignment(horizontal | Qt::AlignVCenter);
        captions_[Index(row.control)] = caption;

        auto* edit = new SpinEdit(SettingsOf(control), content_);
        if (const auto& startText = opening.controls[Index(row.control)]) {
            edit->setText(ToQString(*startText));
        }
        edit->setObjectName(ToQString(control.name));
        if (settings_.applyOnEnter) edit->SetApplyMode(SpinEdit::ApplyMode::OnCommit);
        edits_[Index(row.control)] = edit;
    }

    for (std::size_t i = 0; i < kSectionTitles.size(); ++i) {
        const SectionTitle& title = kSectionTitles[i];
        auto* label = new QLabel(ToQString(title.caption), content_);
        label->setObjectName(ToQString(title.name));
        label->setTextFormat(Qt::PlainText);
        titles_[i] = label;
    }

    picture_ = new PictureBox(kPictureRect.width, kPictureRect.height, content_);
    picture_->setObjectName(QStringLiteral("Image1"));

    client_->SetContent(content_);

    // Tab order from the layout: down the plant group, then the wage group from SrefVw, SUw last.
    std::array<const ParameterRow*, kControlCount> byTabOrder{};
    for (const ParameterRow& row : kParameterRows) {
        byTabOrder[static_cast<std::size_t>(row.tabOrder)] = &row;
    }
    for (std::size_t i = 1; i < byTabOrder.size(); ++i) {
        QWidget::setTabOrder(Edit(byTabOrder[i - 1]->control).lineEdit(),
                             Edit(byTabOrder[i]->control).lineEdit());
    }
    Edit(byTabOrder.front()->control).lineEdit()->setFocus();
}

// Every place, size and font of the layout at the zoom; at zoom 1, the layout itself. Zoomed, the
// captions share one font, the largest at most the zoomed height in which each keeps to the room
// before its spin edit; the titles of one height share one likewise, each kept over the column of
// the controls it heads. A label is as wide as its layout width or its caption in its font,
// whichever is wider.
void TMirl005::LayOut() {
    const double zoom = settings_.zoom;
    std::vector<TextRoom> captionRooms;
    for (const ParameterRow& row : kParameterRows) {
        captionRooms.push_back(
            {captions_[Index(row.control)]->text(),
             Zoomed(EditRect(row.control).left, zoom) - Zoomed(kLabelLeft, zoom)});
    }
    const QFont windowFont = FittingWindowFont(kWindowFontHeight, zoom, captionRooms, false);
    setFont(windowFont);
    content_->resize(Zoomed(kContentWidth, zoom), Zoomed(kContentHeight, zoom));
    for (const ParameterRow& row : kParameterRows) {
        QLabel& caption = *captions_[Index(row.control)];
        const PixelRect place =
            Zoomed(PixelRect{kLabelLeft, row.labelTop, row.labelWidth, kLabelHeight}, zoom);
        caption.setGeometry(place.left, place.top,
                            CaptionWidth(place.width, windowFont, caption.text()), place.height);
        SpinEdit& edit = Edit(row.control);
        edit.setGeometry(ToQRect(Zoomed(EditRect(row.control), zoom)));
        edit.SetZoom(zoom);
    }
    constexpr int kControlsRight = kEditLeft + kEditWidth;
    for (std::size_t i = 0; i < kSectionTitles.size(); ++i) {
        const SectionTitle& title = kSectionTitles[i];
        std::vector<TextRoom> titleRooms;
        for (std::size_t j = 0; j < kSectionTitles.size(); ++j) {
            const SectionTitle& other = kSectionTitles[j];
            if (other.fontHeight != title.fontHeight || other.variablePitch != title.variablePitch)
                continue;
            titleRooms.push_back(
                {titles_[j]->text(), Zoomed(kControlsRight, zoom) - Zoomed(other.rect.left, zoom)});
        }
        QLabel& label = *titles_[i];
        const QFont font =
            FittingWindowFont(title.fontHeight, zoom, titleRooms, title.variablePitch);
        label.setFont(font);
        QRect rect = ToQRect(Zoomed(title.rect, zoom));
        rect.setWidth(CaptionWidth(rect.width(), font, label.text()));
        label.setGeometry(rect);
    }
    picture_->SetZoom(zoom);
    picture_->move(Zoomed(kPictureRect.left, zoom), Zoomed(kPictureRect.top, zoom));
}

void TMirl005::ConnectZoomKeys() {
    // Wherever the focus is in the program's windows; a spin edit types nothing with Ctrl held.
    const struct {
        QKeySequence keys;
        std::function<double()> zoom;
    } kZoomKeys[] = {
        {QKeySequence(QKeySequence::ZoomIn), [this] { return ZoomStepped(zoom(), true); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { return ZoomStepped(zoom(), true); }},
        {QKeySequence(QKeySequence::ZoomOut), [this] { return ZoomStepped(zoom(), false); }},
        {QKeySequence(Qt::CTRL | Qt::Key_0), [] { return kMinZoom; }},
    };
    for (const auto& key : kZoomKeys) {
        auto* shortcut = new QShortcut(key.keys, this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, zoom = key.zoom] { SetZoom(zoom()); });
    }
}

void TMirl005::ConnectChangeHandlers() {
    // SwChange, SEpChange, ..., SgainRkChange: each stores its own control's value in its model
    // variable. The start texts are in place already, so building the window ran none of them.
    for (const ParameterControl& control : kControls) {
        connect(&Edit(control.id), &SpinEdit::changed, this,
                [this, id = control.id] { ControlChanged(id); });
    }
}

void TMirl005::ControlChanged(ControlId id) {
    // Every change of a control comes through here, whatever made it: typing, an arrow, the Up and
    // Down keys, the leave rule or a scenario's change. So the observer sees each handler run,
    // between the same two ticks as the model does.
    const SpinEdit& edit = Edit(id);
    beforeLastChange_ = market_;
    ApplyControlValue(market_, id, edit.value());
    ++handlerRuns_;
    session_.Log({ticksDone_ + 1, id, edit.text().toStdString(), author_});
    if (trends_) trends_->ShowSession();
}

template <typename Change> void TMirl005::ChangeBy(std::string_view by, Change&& change) {
    author_.assign(by);
    try {
        change();
    } catch (...) {
        author_.clear();
        throw;
    }
    author_.clear();
}

void TMirl005::ApplyChange(ControlId id, const QString& text, std::string_view by) {
    ChangeBy(by, [&] {
        const std::int64_t runsBefore = handlerRuns_;
        Edit(id).setText(text);
        // A text that changed (or, applied on commit, one not applied yet) ran the handler
        // through changed(); one that did not runs it here.
        if (handlerRuns_ == runsBefore) ControlChanged(id);
    });
}

void TMirl005::LeaveControl(ControlId id, std::string_view by) {
    ChangeBy(by, [&] { Edit(id).ApplyLeaveRule(); });
}

void TMirl005::StepControl(ControlId id, bool up, std::string_view by) {
    ChangeBy(by, [&] { Edit(id).Step(up); });
}

QString TMirl005::ControlText(ControlId id) const {
    return Edit(id).text();
}

void TMirl005::ApplyScheduledChanges() {
    for (const ScheduledChange& change : schedule_.TakeDue(ticksDone_ + 1)) {
        ApplyChange(change.control, ToQString(change.text), change.by);
    }
}

void TMirl005::MirlCreate(const Scenario& opening) {
    // The dashboard draws in the layout's pixels through the zoomed surface; it keeps the start
    // client height in those pixels, from which it places the status line.
    zoomed_ = std::make_unique<ZoomedSurface>(client_->surface(), settings_.zoom);
    startClientHeight_ = ClientSize().height();
    dashboard_ = std::make_unique<Dashboard>(
        market_, *zoomed_, [this](ControlId id) { return EditGeometry(id); },
        QLocale::system().decimalPoint().toStdString(), startClientHeight_);
    PlaceStatusLine();
    loop_.SetIdleHandler([this](bool& done) { AppIdle(done); });
    pacing_.counterFrequency = counter_.Frequency();
    pacing_.pacingPoint = counter_.Now();
    StartSession(opening);
    firstPaintPending_ = true;
    client_->surface().SetBrushColour(kBackdropColour);
    // Last: when the picture fails to load, everything else is in place; the report comes before
    // the window is shown and the picture area stays white.
    try {
        picture_->LoadFromFile(ToQString(PictureFileToLoad(
            QCoreApplication::applicationDirPath().toStdString(), ".", InstalledPictureFromBin())));
    } catch (...) {
        application_.ReportCurrentException();
    }
}

void TMirl005::StartSession(const Scenario& opening) {
    market_ = Market{};
    market_.InitModel([this](ControlId id) { return Edit(id).value(); });
    for (const VariableSetting& setting : opening.start) {
        market_.*setting.member = setting.value;
    }
    ticksDone_ = 0;
    schedule_ = ChangeSchedule(opening.changes);
    Scenario head;
    head.title = opening.title;
    head.description = opening.description;
    for (const ParameterControl& control : kControls) {
        head.controls[Index(control.id)] = Edit(control.id).text().toStdString();
    }
    head.start = opening.start;
    session_.Begin(std::move(head));
}

void TMirl005::Reset() {
    Restart(opening_, openingName_);
}

void TMirl005::Open(const Scenario& scenario, std::string name) {
    Restart(scenario, std::move(name));
}

// A new session in the same window: what a fresh window opened with `opening` would hold, with
// the zoom, the pace, the pause and the picture kept. The recording's file ends before anything
// changes, with the end of the session so far, and the next begins with the new session's head.
void TMirl005::Restart(Scenario opening, std::string name) {
    if (recording_) recording_->EndSession(*this);
    opening_ = std::move(opening);
    openingName_ = std::move(name);
    for (const ParameterControl& control : kControls) {
        const auto& text = opening_.controls[Index(control.id)];
        Edit(control.id)
            .SetStartText(text ? ToQString(*text) : QString::number(control.defaultValue));
    }
    StartSession(opening_);
    stepsPending_ = 0;
    pacing_.pacingPoint = counter_.Now();
    pacing_.gentle = {};
    history_.Clear();
    trendsDue_ = false;
    if (!firstPaintPending_) RepaintSurface();
    client_->ShowDrawing();
    if (recording_) recording_->BeginSession(*this);
    if (trends_) trends_->SessionStarted();
}

void TMirl005::RepaintSurface() {
    const QSize client = ClientSize();
    client_->ClearSurface();
    PaintBackdrop(*zoomed_, UnzoomedCover(client.width(), settings_.zoom),
                  UnzoomedCover(client.height(), settings_.zoom));
    dashboard_->RedrawDashboard();
}

void TMirl005::PlaceStatusLine() {
    dashboard_->SetStartClientHeight(Unzoomed(startClientHeight_, settings_.zoom));
}

void TMirl005::SetZoom(double zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == settings_.zoom) return;
    settings_.zoom = zoom;
    LayOut();
    zoomed_->SetZoom(zoom);
    PlaceStatusLine();
    if (!firstPaintPending_) RepaintSurface();
    client_->ShowDrawing();
    if (trends_) trends_->SetZoom(zoom);
}

void TMirl005::SetApplyOnEnter(bool onEnter) {
    settings_.applyOnEnter = onEnter;
    for (SpinEdit* edit : edits_) {
        edit->SetApplyMode(onEnter ? SpinEdit::ApplyMode::OnCommit
                                   : SpinEdit::ApplyMode::EveryChange);
    }
}

void TMirl005::SetGentle(bool gentle) {
    settings_.gentle = gentle;
    pacing_.gentle = {};
}

void TMirl005::ShowMaximised() {
    geometry_->ShowMaximised();
    loop_.WaitUntilExposed(*this, kExposeLimit);
}

void TMirl005::AppIdle(bool& done) {
    done = false;
    if (firstPaintPending_) {
        // On X11 the maximised size is known only after the window manager has mapped the window,
        // after MirlCreate; take the client height the window really has now.
        const QSize client = ClientSize();
        startClientHeight_ = client.height();
        PlaceStatusLine();
        PaintBackdrop(*zoomed_, UnzoomedCover(client.width(), settings_.zoom),
                      UnzoomedCover(client.height(), settings_.zoom));
        firstPaintPending_ = false;
    }
    // The trends are drawn one tick after the redraw that sampled them, so that the dashboard's
    // drawing and theirs, with their flushes to the window system, fall in different intervals.
    if (trendsDue_) {
        trendsDue_ = false;
        if (trends_) trends_->Refresh();
    }
    const bool stepping = paused_ && stepsPending_ > 0;
    if (paused_ && !stepping) {
        done = true;
        return;
    }
    if (schedule_.nextTick() <= ticksDone_ + 1) ApplyScheduledChanges();
    redrawnThisTick_ = false;
    market_.Tick({&TMirl005::RedrawAll, this});
    ++ticksDone_;
    if (stepping) {
        // A step shows its tick: the dashboard and the charts are drawn after it, whether or not
        // the tick's own countdown asked for a redraw.
        if (!redrawnThisTick_) RedrawAt(ticksDone_);
        trendsDue_ = false;
        if (trends_) trends_->Refresh();
    }
    client_->ShowDrawing();
    if (afterTick_) afterTick_(market_);
    if (stepping) {
        // One tick only; the loop then waits for events, drawing first what the tick asked for.
        --stepsPending_;
        done = stepsPending_ == 0;
        return;
    }
    const auto pump = [this] { loop_.ProcessMessages(); };
    if (settings_.gentle) {
        PaceTicksGently(pacing_, counter_, pump, [this](std::int64_t counts) {
            const long double seconds = static_cast<long double>(counts) /
                                        static_cast<long double>(pacing_.counterFrequency);
            loop_.WaitForEvents(
                std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9L)));
        });
    } else {
        PaceTicks(pacing_, counter_, pump);
    }
}

void TMirl005::RedrawAll(void* context) {
    auto& window = *static_cast<TMirl005*>(context);
    window.RedrawAt(window.ticksDone_ + 1);
}

void TMirl005::RedrawAt(std::int64_t tick) {
    redrawnThisTick_ = true;
    dashboard_->RedrawDashboard();
    history_.Sample(tick, market_);
    trendsDue_ = true;
    if (redrawn_) redrawn_(tick);
}

void TMirl005::SetPaused(bool paused) {
    paused_ = paused;
    if (!paused_) stepsPending_ = 0;
}

void TMirl005::Step() {
    paused_ = true;
    ++stepsPending_;
}

void TMirl005::SetPace(Pace pace) {
    pace_ = pace;
    pacing_.ticksPerSecond = TicksPerSecondOf(pace);
    if (trends_) trends_->ShowRunState();
}

void TMirl005::ShowTrends() {
    if (!trends_) {
        trends_ = std::make_unique<TrendsWindow>(*this, history_);
        trends_->SetZoom(settings_.zoom);
    }
    trends_->ShowRunState();
    trends_->ShowSession();
    ShowBeside(*trends_);
}

void TMirl005::ShowBeside(QWidget& side) {
    const bool first = std::find(besides_.begin(), besides_.end(), &side) == besides_.end();
    // Its frame is not known before it is shown; this window's frame stands in for it until then.
    const QWindow* handle = windowHandle();
    const QMargins guessed = handle != nullptr && isVisible() ? handle->frameMargins() : QMargins();
    if (first) PlaceBeside(side, guessed);
    side.show();
    side.raise();
    if (!first) return;
    besides_.emplace_back(&side);
    // A maximised window has no side borders: once the window manager has framed the new window,
    // its own frame tells where it fits.
    loop_.WaitUntilExposed(side, kExposeLimit);
    const QWindow* own = side.windowHandle();
    if (own != nullptr && own->frameMargins() != guessed) PlaceBeside(side, own->frameMargins());
}

void TMirl005::PlaceBeside(QWidget& side, const QMargins& frame) {
    std::vector<QWidget*> placed;
    std::vector<PlacedSideWindow> others;
    for (const QPointer<QWidget>& other : besides_) {
        if (other == nullptr || other == &side) continue;
        const QRect framed = other->frameGeometry();
        const int margins = framed.height() - other->height();
        placed.push_back(other);
        others.push_back({framed, other->sizeHint().height() + margins,
                          other->minimumSizeHint().height() + margins});
    }
    const SideWindow window{side.sizeHint(), side.minimumSizeHint().expandedTo(side.minimumSize()),
                            frame};
    const QRect mainClient(mapToGlobal(QPoint(0, 0)), size());
    const SidePlacement placement = PlaceSideWindow(screen()->availableGeometry(), mainClient,
                                                    ControlsOnScreen(), window, others);
    side.move(placement.frame.topLeft());
    side.resize(placement.frame.size().shrunkBy(frame));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const QRect& before = others[i].frame;
        const QRect& after = placement.others[i];
        if (after != before) placed[i]->resize(placed[i]->size() + (after.size() - before.size()));
    }
}

QRect TMirl005::ControlsOnScreen() const {
    QRect controls;
    for (const SpinEdit* edit : edits_) {
        controls |= QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    }
    for (const QLabel* label : captions_) {
        controls |= QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
    }
    for (const QLabel* label : titles_) {
        controls |= QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
    }
    return controls;
}

void TMirl005::ToggleTrends() {
    if (trends_ && trends_->isVisible()) {
        trends_->Dismiss();
    } else {
        ShowTrends();
    }
}

Scenario TMirl005::Session() const {
    return session_.Session(EndState::Of(market_, ticksDone_));
}

QSize TMirl005::ClientSize() const {
    return client_->ClientSize();
}

PixelRect TMirl005::EditGeometry(ControlId id) const {
    const SpinEdit& edit = Edit(id);
    const QPoint origin = edit.mapTo(client_->viewport(), QPoint(0, 0));
    if (settings_.zoom == 1.0)
        return PixelRect{origin.x(), origin.y(), edit.width(), edit.height()};
    // The dashboard draws in the layout's pixels: the edit's place there, and its layout size.
    const PixelRect laidOut = EditRect(id);
    return PixelRect{Unzoomed(origin.x(), settings_.zoom), Unzoomed(origin.y(), settings_.zoom),
                     laidOut.width, laidOut.height};
}

void TMirl005::Cleanup(QCloseEvent& event) {
    if (trends_) trends_->close();
    loop_.Terminate();
    event.accept();
}

void TMirl005::closeEvent(QCloseEvent* event) {
    Cleanup(*event);
}

void TMirl005::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    client_->setGeometry(rect());
}

} // namespace mirl
