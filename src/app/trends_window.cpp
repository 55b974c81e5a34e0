/*
 * Shows strip charts of the running market in a window of their own, with a tool bar to steer the
 * run. The window keeps no market state: the main window holds the run, pace and session, the
 * history holds the samples, and the handlers change the main window and then read it back into
 * the controls. The view pulls a fresh chart through a callback at each redraw, and an optional
 * comparison run is laid over the live one there. Files are opened and saved by methods that
 * return a status; their dialog counterparts ask for the path and report a failure.
 */
#include "mirl/app/trends_window.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <initializer_list>

#include "mirl/app/live_comparison.hpp"
#include "mirl/app/mirl005_window.hpp"
#include "mirl/app/save_folder.hpp"
#include "mirl/app/session_recording.hpp"
#include "mirl/app/trend_history.hpp"
#include "mirl/app/trend_view.hpp"
#include "mirl/base/file_replacement.hpp"
#include "mirl/chart/chart_output.hpp"
#include "mirl/chart/chart_style.hpp"
#include "mirl/chart/trend_chart.hpp"
#include "mirl/compare/run_names.hpp"
#include "mirl/platform/application.hpp"
#include "mirl/platform/flow_layout.hpp"
#include "mirl/platform/screen_bound.hpp"
#include "mirl/qtext/qt_string.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/scenario_writer.hpp"
#include "mirl/shell/zoom.hpp"

namespace mirl {

namespace {

const QString kTitle = QStringLiteral("Mirl Trends");

/// A file's name as the system gave it, as text.
QString FileNameText(const std::string& name) {
    // File names travel as bytes in the file system's encoding and become text only for display
    // and dialogs; QFile::encodeName is the way back.
    return QFile::decodeName(QByteArray::fromStdString(name));
}

/// Writes `bytes` to `path`, replacing the file whole or not at all as every output of the
/// programs is. The error names the file and the reason.
Status WriteWholeFile(const QString& path, const QByteArray& bytes) {
    // Each step runs only if the one before it succeeded, so Commit comes after all the bytes are
    // written, and the status returned is that of the first step to fail.
    FileReplacement file;
    Status written = file.Open(QFile::encodeName(path).toStdString());
    if (written) {
        written =
            file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    if (written) written = file.Commit();
    return written;
}

} // namespace

// A window of its own that belongs to the main window, as a dialog does, so that the window
// manager keeps it above the maximised main window however the user clicks there; it takes the
// application's font and colours rather than the main window's.
TrendsWindow::TrendsWindow(TMirl005& main, const TrendHistory& history)
    : QWidget(&main, Qt::Dialog), main_(main), history_(history), baseFont_(QApplication::font()) {
    setFont(baseFont_);
    setPalette(QApplication::palette());
    setObjectName(QStringLiteral("MirlTrends"));
    setWindowTitle(kTitle);
    // Qt leaves a window without this attribute out when it decides whether the last window has
    // closed, so closing this one does not end the program and leaving it open does not keep it
    // running.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The tool bar's groups flow into as many rows as the window's width needs, at any zoom.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    auto* flow = new FlowLayout(bar);
    flow->setContentsMargins(4, 4, 4, 4);
    BuildToolBar(*flow);

    scenarioTitle_ = new QLabel(this);
    scenarioTitle_->setObjectName(QStringLiteral("scenarioTitle"));
    // A label guesses its format by default, and a title or file name that looks like markup would
    // be shown as rich text. Plain text shows the characters as they stand.
    scenarioTitle_->setTextFormat(Qt::PlainText);
    scenarioTitle_->setWordWrap(true);
    scenarioTitle_->setContentsMargins(8, 0, 8, 0);
    scenarioDescription_ = new QLabel(this);
    scenarioDescription_->setObjectName(QStringLiteral("scenarioDescription"));
    scenarioDescription_->setTextFormat(Qt::PlainText);
    scenarioDescription_->setWordWrap(true);
    scenarioDescription_->setContentsMargins(8, 0, 8, 4);

    // The view calls this at each refresh while it is visible. The comparison is told the live
    // tick count before the chart is taken, so the chart holds the compared run as it stands at
    // that tick.
    view_ = new TrendView(
        [this] {
            if (comparison_) comparison_->Follow(main_.ticksDone());
            return ShownChart();
        },
        this);
    view_->setObjectName(QStringLiteral("trends"));

    recording_ = new QLabel(this);
    recording_->setObjectName(QStringLiteral("recording"));
    recording_->setTextFormat(Qt::PlainText);
    recording_->setContentsMargins(8, 2, 8, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scenarioTitle_);
    layout->addWidget(scenarioDescription_);
    // Only the charts have a stretch factor, so spare height goes to them and the labels and tool
    // bar keep the height they need.
    layout->addWidget(view_, 1);
    layout->addWidget(recording_);

    // However large the window manager makes it, the window and its picture stay within the
    // screens, as the main window does.
    KeepWithinScreens(*this, [this](QSize bound) { view_->SetImageLimit(bound); });

    // A shortcut's default context is its window, so this F2 acts only while the trends window is
    // the active one.
    auto* toggle = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(toggle, &QShortcut::activated, this, [this] { Dismiss(); });
    // These fill controls and labels from the main window's state, so they come after BuildToolBar
    // and the labels have made them.
    ShowRunState();
    ShowSession();
    ShowTick();
}

namespace {

/// A group of the tool bar, kept in one row: a widget of `bar`'s with a row layout.
QHBoxLayout& Group(FlowLayout& bar, const char* name) {
    // The row layout belongs to the group widget and the group to the tool bar, so the returned
    // reference lasts as long as the tool bar does.
    auto* group = new QWidget(bar.parentWidget());
    group->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    bar.addWidget(group);
    return *row;
}

} // namespace

// Makes one button for each entry, in list order. The entry's name becomes the object name by
// which the button can be found later, and an empty tip leaves the button without a tool tip.
void TrendsWindow::AddButtons(QHBoxLayout& row, std::initializer_list<Action> actions) {
    for (const Action& each : actions) {
        auto* button = new QPushButton(QString::fromLatin1(each.text), row.parentWidget());
        button->setObjectName(QString::fromLatin1(each.name));
        if (*each.tip != '\0') button->setToolTip(QString::fromLatin1(each.tip));
        // The member pointer is copied into the handler because the list it comes from is gone by
        // the time the button is clicked.
        connect(button, &QPushButton::clicked, this,
                [this, action = each.action] { (this->*action)(); });
        row.addWidget(button);
    }
}

// The groups, in the order they flow: running the market (Pause, Step, the tick shown), its pace
// and the span shown, the session (Open scenario, Reset), the files written, the ways of working.
void TrendsWindow::BuildToolBar(FlowLayout& bar) {
    QHBoxLayout& run = Group(bar, "runGroup");
    pause_ = new QPushButton(run.parentWidget());
    pause_->setObjectName(QStringLiteral("pause"));
    connect(pause_, &QPushButton::clicked, this, [this] {
        main_.SetPaused(!main_.paused());
        ShowRunState();
    });
    step_ = new QPushButton(QStringLiteral("&Step"), run.parentWidget());
    step_->setObjectName(QStringLiteral("step"));
    step_->setToolTip(QStringLiteral("Pause, then run exactly one tick and show it"));
    // Stepping also pauses the market, so the Pause button has to be relabelled afterwards.
    connect(step_, &QPushButton::clicked, this, [this] {
        main_.Step();
        ShowRunState();
    });
    tick_ = new QLabel(run.parentWidget());
    tick_->setObjectName(QStringLiteral("tick"));
    tick_->setTextFormat(Qt::PlainText);
    run.addWidget(pause_);
    run.addWidget(step_);
    run.addWidget(tick_);

    QHBoxLayout& pace = Group(bar, "paceGroup");
    pace_ = new QComboBox(pace.parentWidget());
    pace_->setObjectName(QStringLiteral("pace"));
    // Items go in by the order of kPaceChoices, so an item's index is also its index in the table.
    // The handler below and ShowRunState both rely on that.
    for (const PaceChoice& choice : kPaceChoices) {
        pace_->addItem(ToQString(choice.label));
    }
    connect(pace_, &QComboBox::activated, this, [this](int index) {
        main_.SetPace(kPaceChoices[static_cast<std::size_t>(index)].pace);
    });
    span_ = new QComboBox(pace.parentWidget());
    span_->setObjectName(QStringLiteral("span"));
    // The same index rule holds here with kTrendSpanDays. A span of 1 reads "Last day" and one of
    // 5 "Last 5 days"; the entry equal to spanDays_ is selected, so the box agrees with the charts
    // from the start.
    for (const int days : kTrendSpanDays) {
        span_->addItem(days == 1 ? QStringLiteral("Last day")
                                 : QStringLiteral("Last %1 days").arg(days));
        if (days == spanDays_) span_->setCurrentIndex(span_->count() - 1);
    }
    connect(span_, &QComboBox::activated, this,
            [this](int index) { SetSpanDays(kTrendSpanDays[static_cast<std::size_t>(index)]); });
    pace.addWidget(pace_);
    pace.addWidget(span_);

    AddButtons(Group(bar, "sessionGroup"),
               {
                   {"openScenario", "&Open scenario...",
                    "Start again with a scenario file, as --scenario does",
                    &TrendsWindow::AskAndOpenScenario},
                   {"reset", "&Reset", "Start again from the start of the scenario opened last",
                    &TrendsWindow::Reset},
               });
    AddButtons(Group(bar, "fileGroup"),
               {
                   {"savePicture", "Save picture...", "", &TrendsWindow::AskAndSavePicture},
                   {"exportCsv", "Export CSV...", "", &TrendsWindow::AskAndExportCsv},
                   {"saveScenario", "Save scenario...", "", &TrendsWindow::AskAndSaveScenario},
               });
    AddButtons(Group(bar, "compareGroup"),
               {
                   {"compareWith", "Compare with...",
                    "Draw the run of a scenario or recording pale behind the live lines",
                    &TrendsWindow::AskAndCompare},
                   {"clearComparison", "Clear comparison", "", &TrendsWindow::ClearComparison},
               });
    // AddButtons hands back no pointers, so the button is looked up by its object name. The name
    // here must match the one in the list above, or the lookup gives null and the next line fails.
    clearComparison_ =
        bar.parentWidget()->findChild<QPushButton*>(QStringLiteral("clearComparison"));
    clearComparison_->setEnabled(false);

    QHBoxLayout& ways = Group(bar, "waysGroup");
    applyOnEnter_ =
        new QCheckBox(QStringLiteral("Apply typed numbers on Enter"), ways.parentWidget());
    applyOnEnter_->setObjectName(QStringLiteral("applyOnEnter"));
    applyOnEnter_->setToolTip(
        QStringLiteral("A typed number takes effect on Enter or on leaving the control"));
    // The clicked signal comes from the user's click and not from setChecked, so ShowRunState can
    // set the box without calling back into the main window.
    connect(applyOnEnter_, &QCheckBox::clicked, this,
            [this](bool checked) { main_.SetApplyOnEnter(checked); });
    gentle_ = new QCheckBox(QStringLiteral("Gentle pacing"), ways.parentWidget());
    gentle_->setObjectName(QStringLiteral("gentle"));
    gentle_->setToolTip(
        QStringLiteral("Wait for each tick instead of polling the clock: the same pace, far less "
                       "processor time"));
    connect(gentle_, &QCheckBox::clicked, this, [this](bool checked) { main_.SetGentle(checked); });
    ways.addWidget(applyOnEnter_);
    ways.addWidget(gentle_);
}

void TrendsWindow::Reset() {
    main_.Reset();
}

// Defined here, where LiveComparison is a complete type, as deleting the owned comparison
// requires.
TrendsWindow::~TrendsWindow() = default;

// Both the view and an SVG picture are drawn from this chart, so they share the span and the
// comparison. It does not move the comparison on; only the view's callback does.
TrendChart TrendsWindow::ShownChart() const {
    TrendChart chart = history_.Chart(spanDays_, main_.sessionLog().changes());
    if (comparison_) comparison_->AddTo(chart);
    return chart;
}

// Both checks return before Compare is reached, so a file that cannot be read or used leaves the
// present comparison as it was.
Status TrendsWindow::CompareWith(const QString& path) {
    const Result<Scenario> read = ReadScenarioFile(QFile::encodeName(path).toStdString());
    if (!read) return read.error();
    if (const Status checked = CheckStartTexts(*read); !checked) return checked;
    Compare(*read, path);
    return {};
}

// The path serves only to name the run; the scenario has already been read. An earlier comparison
// is replaced, and the redraw at the end shows the new lines even while the market is paused.
void TrendsWindow::Compare(const Scenario& scenario, const QString& path) {
    const std::vector<RunSource> sources{
        {QFileInfo(path).fileName().toStdString(), scenario.title}};
    comparison_ = std::make_unique<LiveComparison>(
        MergedRunOf(scenario), ToQString(RunNames(sources).front()), history_.panels());
    clearComparison_->setEnabled(true);
    view_->Refresh();
}

// An empty comparison_ is what marks that nothing is compared; the view's callback and ShownChart
// both test it.
void TrendsWindow::ClearComparison() {
    comparison_.reset();
    clearComparison_->setEnabled(false);
    view_->Refresh();
}

void TrendsWindow::AskAndCompare() {
    // In the folder of the scenario opened last, else in the current folder, as Open scenario.
    const QString opened = FileNameText(main_.openingName());
    // With "/runs/class.toml" opened last the dialog starts in "/runs". An empty name means no
    // scenario file was opened.
    const QString folder = opened.isEmpty() ? QDir::currentPath() : QFileInfo(opened).path();
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Compare with"), folder,
                                     QStringLiteral("Scenario (*.toml);;All files (*)"));
    // The dialog gives an empty path when it is cancelled, which is no failure and does nothing.
    if (!path.isEmpty()) ReportFailure(CompareWith(path));
}

// Closing undoes the pause and the pace, so a market stopped here runs on at normal pace once its
// controls are out of sight. Apply on Enter and gentle pacing stay as chosen.
void TrendsWindow::closeEvent(QCloseEvent* event) {
    main_.SetPaused(false);
    main_.SetPace(Pace::Normal);
    QWidget::closeEvent(event);
}

// Going through close() runs closeEvent too, so F2 restores the pause and pace just as the
// window's own close button does.
void TrendsWindow::Dismiss() {
    close();
    // The keys go back to the main window, whose F2 opens this one again.
    if (main_.isVisible()) main_.activateWindow();
}

// A hidden window does no drawing here; the view redraws itself when it is shown again.
void TrendsWindow::Refresh() {
    if (!isVisible()) return;
    view_->Refresh();
    ShowTick();
}

// With 1500 ticks done and the market at day 1.5 this reads "Tick 1500, day 1.500". Three decimals
// are enough to tell apart ticks of 0.001 day.
void TrendsWindow::ShowTick() {
    tick_->setText(QStringLiteral("Tick %1, day %2")
                       .arg(main_.ticksDone())
                       .arg(main_.market().days, 0, 'f', 3));
}

// Sizes are scaled from the unzoomed base font and a default chart style, not from the current
// ones, so repeated zooms do not build up: a 10 point font goes to 15 at zoom 1.5 and back to 10
// at zoom 1.
void TrendsWindow::SetZoom(double zoom) {
    QFont zoomed = baseFont_;
    // A font whose size was set in pixels reports a point size of -1, so its pixel size is scaled
    // instead.
    if (baseFont_.pointSizeF() > 0) {
        zoomed.setPointSizeF(baseFont_.pointSizeF() * zoom);
    } else {
        zoomed.setPixelSize(Zoomed(baseFont_.pixelSize(), zoom));
    }
    setFont(zoomed);
    // The title has a font of its own to be bold, and a size set on it no longer follows the
    // window's, so it is set again at each zoom.
    QFont bold = zoomed;
    bold.setBold(true);
    scenarioTitle_->setFont(bold);
    view_->SetStyle(ZoomedChartStyle(ChartStyle{}, zoom));
}

// A scenario titled "Boom" from boom.toml shows as "Boom (boom.toml)", an untitled one as
// "boom.toml", and a session with neither title nor file gets the sentence about the defaults.
void TrendsWindow::ShowSession() {
    const Scenario& opening = main_.opening();
    const QString file = QFileInfo(FileNameText(main_.openingName())).fileName();
    QString title;
    if (opening.title) {
        title = ToQString(*opening.title);
        if (!file.isEmpty()) title += QStringLiteral(" (%1)").arg(file);
    } else {
        title = file.isEmpty() ? QStringLiteral("The defaults, no scenario opened") : file;
    }
    scenarioTitle_->setText(title);
    scenarioTitle_->setToolTip(FileNameText(main_.openingName()));
    const QString description = opening.description ? ToQString(*opening.description) : QString();
    scenarioDescription_->setText(description);
    // A hidden label takes no room in the layout, so a scenario without a description leaves no
    // gap above the charts.
    scenarioDescription_->setVisible(!description.isEmpty());

    const SessionRecording* recording = main_.recording();
    recording_->setVisible(recording != nullptr);
    if (recording == nullptr) return;
    const QString path = FileNameText(recording->path());
    const QString name = QFileInfo(path).fileName();
    QString text;
    // An error is looked at first, so a recording that failed is reported as stopped whatever
    // recording() says.
    if (!recording->error().empty()) {
        text =
            QStringLiteral("Recording stopped: %1").arg(QString::fromLocal8Bit(recording->error()));
    } else if (recording->recording()) {
        const std::size_t changes = recording->changes();
        text = QStringLiteral("Recording to %1: %2 %3")
                   .arg(name)
                   .arg(changes)
                   .arg(changes == 1 ? QStringLiteral("change") : QStringLiteral("changes"));
    } else {
        text = QStringLiteral("Recorded to %1; the recording has ended").arg(name);
    }
    if (recording_->text() != text) recording_->setText(text);
    recording_->setToolTip(path);
}

// The tool bar and the wrapped labels grow taller as the window gets narrower, so the height is
// worked out for the charts' own preferred width rather than taken from the layout's plain hint.
QSize TrendsWindow::sizeHint() const {
    const int width = view_->sizeHint().width();
    return QSize(width, layout()->totalHeightForWidth(width));
}

// The main window must already hold the new session, since the labels and the redraw read from it.
// The comparison is kept, and when the view redraws it is told the new session's tick count.
void TrendsWindow::SessionStarted() {
    view_->Reset();
    ShowSession();
    ShowTick();
}

// Expects one of kTrendSpanDays, the only spans the box can show. The loop keeps the box right
// when the call does not come from it; setCurrentIndex does not emit activated, so this does not
// call itself again.
void TrendsWindow::SetSpanDays(int days) {
    if (days == spanDays_) return;
    spanDays_ = days;
    for (std::size_t i = 0; i < kTrendSpanDays.size(); ++i) {
        if (kTrendSpanDays[i] == days) span_->setCurrentIndex(static_cast<int>(i));
    }
    // A new span changes the whole time axis, so the canvas is reset rather than just refreshed.
    view_->Reset();
}

// Copies the main window's state into the controls. Setting them this way emits neither activated
// nor clicked, the signals the handlers listen to, so nothing is sent back.
void TrendsWindow::ShowRunState() {
    pause_->setText(main_.paused() ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    for (std::size_t i = 0; i < kPaceChoices.size(); ++i) {
        if (kPaceChoices[i].pace == main_.pace()) pace_->setCurrentIndex(static_cast<int>(i));
    }
    applyOnEnter_->setChecked(main_.applyOnEnter());
    gentle_->setChecked(main_.gentle());
}

// The ending of the name decides the format: "trends.SVG" is drawn afresh as vectors at the view's
// size, and any other name, even one without an ending, gets a PNG of the canvas as last drawn.
Status TrendsWindow::SavePicture(const QString& path) const {
    QByteArray bytes;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        const TrendChart chart = ShownChart();
        bytes = RenderSvg(
            view_->size(),
            [&chart](QPainter& painter, QSize size) { DrawTrendChart(painter, size, chart); },
            kTitle);
    } else {
        bytes = EncodePng(view_->canvas().image());
    }
    // Empty bytes mean the picture could not be made. Stopping here keeps an existing file from
    // being replaced by an empty one.
    if (bytes.isEmpty()) {
        return Error("cannot write '" + path.toStdString() + "': the picture could not be made");
    }
    return WriteWholeFile(path, bytes);
}

// Takes no account of the span chosen in the window or of the comparison; the text comes from the
// history alone.
Status TrendsWindow::ExportCsv(const QString& path) const {
    const std::string csv = history_.Csv();
    return WriteWholeFile(path, QByteArray(csv.data(), static_cast<qsizetype>(csv.size())));
}

Status TrendsWindow::SaveScenario(const QString& path) const {
    // A session the reader would refuse is not written.
    const Result<std::string> text = ScenarioFileText(main_.Session());
    if (!text) {
        return Error(text.error().what + ": nothing written to '" +
                     QFile::encodeName(path).toStdString() + "'");
    }
    return WriteWholeFile(path, QByteArray(text->data(), static_cast<qsizetype>(text->size())));
}

// The file is read in full before the main window is touched, so on an error the running session
// goes on unchanged.
Status TrendsWindow::OpenScenario(const QString& path) {
    const std::string name = QFile::encodeName(path).toStdString();
    Result<Scenario> scenario = ReadScenarioFile(name);
    if (!scenario) return scenario.error();
    main_.Open(std::move(scenario).value(), name);
    return {};
}

void TrendsWindow::AskAndOpenScenario() {
    // In the folder of the scenario opened last, else in the current folder.
    const QString opened = FileNameText(main_.openingName());
    const QString folder = opened.isEmpty() ? QDir::currentPath() : QFileInfo(opened).path();
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open scenario"), folder,
                                     QStringLiteral("Scenario (*.toml);;All files (*)"));
    if (!path.isEmpty()) ReportFailure(OpenScenario(path));
}

// Proposes the name in the folder for saving and gives an empty string when the dialog is
// cancelled, which the callers take as nothing to do.
QString TrendsWindow::AskSavePath(const QString& caption, const QString& name,
                                  const QString& filter) {
    return QFileDialog::getSaveFileName(this, caption, QDir(SaveDialogFolder()).filePath(name),
                                        filter);
}

void TrendsWindow::AskAndSavePicture() {
    const QString path = AskSavePath(QStringLiteral("Save picture"), QStringLiteral("trends.png"),
                                     QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)"));
    if (!path.isEmpty()) ReportFailure(SavePicture(path));
}

void TrendsWindow::AskAndExportCsv() {
    const QString path = AskSavePath(QStringLiteral("Export CSV"), QStringLiteral("trends.csv"),
                                     QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) ReportFailure(ExportCsv(path));
}

void TrendsWindow::AskAndSaveScenario() {
    const QString path =
        AskSavePath(QStringLiteral("Save scenario"), QStringLiteral("session.toml"),
                    QStringLiteral("Scenario (*.toml)"));
    if (!path.isEmpty()) ReportFailure(SaveScenario(path));
}

// Does nothing on success, so callers can pass a result straight in. Only the methods that ask for
// a path come here; the others return their status and show no message.
void TrendsWindow::ReportFailure(const Status& status) {
    if (!status) Application::instance().ReportError(status.error(), kTitle);
}

} // namespace mirl
