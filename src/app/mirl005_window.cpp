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

#include <algorithm>
#include <chrono>

#include "mirl/app/picture_lookup.hpp"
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

} // namespace

TMirl005::TMirl005(Application& application, MessageLoop& loop, PerformanceCounter& counter,
                   QWidget* parent)
    : TMirl005(application, loop, counter, Scenario{}, parent) {}

TMirl005::TMirl005(Application& application, MessageLoop& loop, PerformanceCounter& counter,
                   const Scenario& opening, QWidget* parent)
    : QWidget(parent), application_(application), loop_(loop), counter_(counter) {
    setObjectName(QStringLiteral("Mirl005"));
    setWindowTitle(QStringLiteral("Mirl005"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setFont(WindowFont(kWindowFontHeight));

    BuildControls(opening);
    ConnectChangeHandlers();

    geometry_ = std::make_unique<WindowGeometry>(*this, *client_);
    client_->setGeometry(rect());

    MirlCreate(opening);

    auto* trendsKey = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(trendsKey, &QShortcut::activated, this, [this] { ToggleTrends(); });
}

TMirl005::~TMirl005() = default;

void TMirl005::BuildControls(const Scenario& opening) {
    client_ = new ClientArea(this);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    content->resize(kContentWidth, kContentHeight);

    const QFont windowFont = WindowFont(kWindowFontHeight);
    for (const ParameterRow& row : kParameterRows) {
        const ParameterControl& control = ControlOf(row.control);
        const QString text = ToQString(control.caption);
        auto* caption = new QLabel(text, content);
        caption->setObjectName(ToQString(control.label));
        caption->setTextFormat(Qt::PlainText);
        const Qt::Alignment horizontal =
            row.alignment == LabelAlignment::Centred ? Qt::AlignHCenter : Qt::AlignLeft;
        caption->setAlignment(horizontal | Qt::AlignVCenter);
        caption->setGeometry(kLabelLeft, row.labelTop,
                             CaptionWidth(row.labelWidth, windowFont, text), kLabelHeight);

        auto* edit = new SpinEdit(SettingsOf(control), content);
        if (const auto& startText = opening.controls[Index(row.control)]) {
            edit->setText(ToQString(*startText));
        }
        edit->setObjectName(ToQString(control.name));
        edit->setGeometry(ToQRect(EditRect(row.control)));
        edits_[Index(row.control)] = edit;
    }

    for (std::size_t i = 0; i < kSectionTitles.size(); ++i) {
        const SectionTitle& title = kSectionTitles[i];
        const QString text = ToQString(title.caption);
        auto* label = new QLabel(text, content);
        label->setObjectName(ToQString(title.name));
        label->setTextFormat(Qt::PlainText);
        QFont font = WindowFont(title.fontHeight);
        if (title.variablePitch) font.setFixedPitch(false);
        label->setFont(font);
        QRect rect = ToQRect(title.rect);
        rect.setWidth(CaptionWidth(rect.width(), font, text));
        label->setGeometry(rect);
    }

    picture_ = new PictureBox(kPictureRect.width, kPictureRect.height, content);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->move(kPictureRect.left, kPictureRect.top);

    client_->SetContent(content);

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
    ApplyControlValue(market_, id, edit.value());
    session_.Log({ticksDone_ + 1, id, edit.text().toStdString()});
}

void TMirl005::ApplyChange(ControlId id, const QString& text) {
    SpinEdit& edit = Edit(id);
    const QString before = edit.text();
    edit.setText(text);
    // A text that changed ran the handler through changed(); one that did not runs it here.
    if (edit.text() == before) ControlChanged(id);
}

void TMirl005::ApplyScheduledChanges() {
    for (const ScheduledChange& change : schedule_.TakeDue(ticksDone_ + 1)) {
        ApplyChange(change.control, ToQString(change.text));
    }
}

void TMirl005::MirlCreate(const Scenario& opening) {
    // The dashboard keeps the start client height, from which it places the status line.
    dashboard_ = std::make_unique<Dashboard>(
        market_, client_->surface(), [this](ControlId id) { return EditGeometry(id); },
        QLocale::system().decimalPoint().toStdString(), ClientSize().height());
    loop_.SetIdleHandler([this](bool& done) { AppIdle(done); });
    pacing_.counterFrequency = counter_.Frequency();
    pacing_.pacingPoint = counter_.Now();
    market_.InitModel([this](ControlId id) { return Edit(id).value(); });
    for (const VariableSetting& setting : opening.start) {
        market_.*setting.member = setting.value;
    }
    schedule_ = ChangeSchedule(opening.changes);
    Scenario head;
    head.title = opening.title;
    head.description = opening.description;
    for (const ParameterControl& control : kControls) {
        head.controls[Index(control.id)] = Edit(control.id).text().toStdString();
    }
    head.start = opening.start;
    session_ = SessionLog(std::move(head));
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
        dashboard_->SetStartClientHeight(client.height());
        PaintBackdrop(client_->surface(), client.width(), client.height());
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
    market_.Tick({&TMirl005::RedrawAll, this});
    ++ticksDone_;
    client_->ShowDrawing();
    if (afterTick_) afterTick_(market_);
    if (stepping) {
        // One tick only; the loop then waits for events, drawing first what the tick asked for.
        --stepsPending_;
        done = stepsPending_ == 0;
        return;
    }
    PaceTicks(pacing_, counter_, [this] { loop_.ProcessMessages(); });
}

void TMirl005::RedrawAll(void* context) {
    auto& window = *static_cast<TMirl005*>(context);
    window.dashboard_->RedrawDashboard();
    window.history_.Sample(window.ticksDone_ + 1, window.market_);
    window.trendsDue_ = true;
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
        // Beside the main window, which fills the screen: at the right of the screen's area.
        const QRect area = screen()->availableGeometry();
        const QSize size = trends_->sizeHint();
        trends_->move(std::max(area.left(), area.right() - size.width()), area.top());
    }
    trends_->ShowRunState();
    trends_->show();
    trends_->raise();
}

void TMirl005::ToggleTrends() {
    if (trends_ && trends_->isVisible()) {
        trends_->close();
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
    return PixelRect{origin.x(), origin.y(), edit.width(), edit.height()};
}

std::int32_t TMirl005::startClientHeight() const {
    return dashboard_->startClientHeight();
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
