#include "mirl/app/trends_window.hpp"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "mirl/app/live_comparison.hpp"
#include "mirl/app/mirl005_window.hpp"
#include "mirl/app/trend_history.hpp"
#include "mirl/app/trend_view.hpp"
#include "mirl/base/file_replacement.hpp"
#include "mirl/chart/chart_output.hpp"
#include "mirl/chart/trend_chart.hpp"
#include "mirl/compare/run_names.hpp"
#include "mirl/platform/application.hpp"
#include "mirl/platform/screen_bound.hpp"
#include "mirl/qtext/qt_string.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/scenario_writer.hpp"

namespace mirl {

namespace {

const QString kTitle = QStringLiteral("Mirl Trends");

/// Writes `bytes` to `path`, replacing the file whole or not at all as every output of the
/// programs is. The error names the file and the reason.
Status WriteWholeFile(const QString& path, const QByteArray& bytes) {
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

TrendsWindow::TrendsWindow(TMirl005& main, const TrendHistory& history)
    : main_(main), history_(history) {
    setObjectName(QStringLiteral("MirlTrends"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* bar = new QWidget(this);
    BuildToolBar(*bar);
    view_ = new TrendView(
        [this] {
            if (comparison_) comparison_->Follow(main_.ticksDone());
            return ShownChart();
        },
        this);
    view_->setObjectName(QStringLiteral("trends"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(view_, 1);

    // However large the window manager makes it, the window and its picture stay within the
    // screens, as the main window does.
    KeepWithinScreens(*this, [this](QSize bound) { view_->SetImageLimit(bound); });

    auto* toggle = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(toggle, &QShortcut::activated, this, [this] { close(); });
    ShowRunState();
}

void TrendsWindow::BuildToolBar(QWidget& bar) {
    auto* row = new QHBoxLayout(&bar);
    row->setContentsMargins(4, 4, 4, 4);

    pause_ = new QPushButton(&bar);
    pause_->setObjectName(QStringLiteral("pause"));
    connect(pause_, &QPushButton::clicked, this, [this] {
        main_.SetPaused(!main_.paused());
        ShowRunState();
    });
    step_ = new QPushButton(QStringLiteral("Step"), &bar);
    step_->setObjectName(QStringLiteral("step"));
    step_->setToolTip(QStringLiteral("Pause, then run exactly one tick"));
    connect(step_, &QPushButton::clicked, this, [this] {
        main_.Step();
        ShowRunState();
    });

    pace_ = new QComboBox(&bar);
    pace_->setObjectName(QStringLiteral("pace"));
    for (const PaceChoice& choice : kPaceChoices) {
        pace_->addItem(ToQString(choice.label));
    }
    connect(pace_, &QComboBox::activated, this, [this](int index) {
        main_.SetPace(kPaceChoices[static_cast<std::size_t>(index)].pace);
    });

    span_ = new QComboBox(&bar);
    span_->setObjectName(QStringLiteral("span"));
    for (const int days : kTrendSpanDays) {
        span_->addItem(days == 1 ? QStringLiteral("Last day")
                                 : QStringLiteral("Last %1 days").arg(days));
        if (days == spanDays_) span_->setCurrentIndex(span_->count() - 1);
    }
    connect(span_, &QComboBox::activated, this,
            [this](int index) { SetSpanDays(kTrendSpanDays[static_cast<std::size_t>(index)]); });

    const struct {
        const char* name;
        const char* text;
        void (TrendsWindow::*action)();
    } kFileButtons[] = {
        {"savePicture", "Save picture...", &TrendsWindow::AskAndSavePicture},
        {"exportCsv", "Export CSV...", &TrendsWindow::AskAndExportCsv},
        {"saveScenario", "Save scenario...", &TrendsWindow::AskAndSaveScenario},
        {"compareWith", "Compare with...", &TrendsWindow::AskAndCompare},
        {"clearComparison", "Clear comparison", &TrendsWindow::ClearComparison},
    };

    row->addWidget(pause_);
    row->addWidget(step_);
    row->addWidget(pace_);
    row->addWidget(span_);
    row->addStretch(1);
    for (const auto& button : kFileButtons) {
        auto* widget = new QPushButton(QString::fromLatin1(button.text), &bar);
        widget->setObjectName(QString::fromLatin1(button.name));
        connect(widget, &QPushButton::clicked, this,
                [this, action = button.action] { (this->*action)(); });
        row->addWidget(widget);
    }
    clearComparison_ = bar.findChild<QPushButton*>(QStringLiteral("clearComparison"));
    clearComparison_->setEnabled(false);
}

TrendsWindow::~TrendsWindow() = default;

TrendChart TrendsWindow::ShownChart() const {
    TrendChart chart = history_.Chart(spanDays_, main_.sessionLog().changes());
    if (comparison_) comparison_->AddTo(chart);
    return chart;
}

Status TrendsWindow::CompareWith(const QString& path) {
    const Result<Scenario> read = ReadScenarioFile(QFile::encodeName(path).toStdString());
    if (!read) return read.error();
    Compare(*read, path);
    return {};
}

void TrendsWindow::Compare(const Scenario& scenario, const QString& path) {
    const std::vector<RunSource> sources{
        {QFileInfo(path).fileName().toStdString(), scenario.title}};
    comparison_ = std::make_unique<LiveComparison>(
        MergedRunOf(scenario), ToQString(RunNames(sources).front()), history_.panels());
    clearComparison_->setEnabled(true);
    view_->Refresh();
}

void TrendsWindow::ClearComparison() {
    comparison_.reset();
    clearComparison_->setEnabled(false);
    view_->Refresh();
}

void TrendsWindow::AskAndCompare() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Compare with"), QString(), QStringLiteral("Scenario (*.toml)"));
    if (!path.isEmpty()) ReportFailure(CompareWith(path));
}

void TrendsWindow::closeEvent(QCloseEvent* event) {
    main_.SetPaused(false);
    main_.SetPace(Pace::Normal);
    QWidget::closeEvent(event);
}

void TrendsWindow::Refresh() {
    if (isVisible()) view_->Refresh();
}

void TrendsWindow::SetSpanDays(int days) {
    if (days == spanDays_) return;
    spanDays_ = days;
    for (std::size_t i = 0; i < kTrendSpanDays.size(); ++i) {
        if (kTrendSpanDays[i] == days) span_->setCurrentIndex(static_cast<int>(i));
    }
    view_->Reset();
}

void TrendsWindow::ShowRunState() {
    pause_->setText(main_.paused() ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    for (std::size_t i = 0; i < kPaceChoices.size(); ++i) {
        if (kPaceChoices[i].pace == main_.pace()) pace_->setCurrentIndex(static_cast<int>(i));
    }
}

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
    if (bytes.isEmpty()) {
        return Error("cannot write '" + path.toStdString() + "': the picture could not be made");
    }
    return WriteWholeFile(path, bytes);
}

Status TrendsWindow::ExportCsv(const QString& path) const {
    const std::string csv = history_.Csv();
    return WriteWholeFile(path, QByteArray(csv.data(), static_cast<qsizetype>(csv.size())));
}

Status TrendsWindow::SaveScenario(const QString& path) const {
    const std::string text = FormatScenario(main_.Session());
    return WriteWholeFile(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void TrendsWindow::AskAndSavePicture() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save picture"), QStringLiteral("trends.png"),
        QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)"));
    if (!path.isEmpty()) ReportFailure(SavePicture(path));
}

void TrendsWindow::AskAndExportCsv() {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"),
                                     QStringLiteral("trends.csv"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) ReportFailure(ExportCsv(path));
}

void TrendsWindow::AskAndSaveScenario() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save scenario"),
                                                      QStringLiteral("session.toml"),
                                                      QStringLiteral("Scenario (*.toml)"));
    if (!path.isEmpty()) ReportFailure(SaveScenario(path));
}

void TrendsWindow::ReportFailure(const Status& status) {
    if (!status) Application::instance().ReportError(status.error(), kTitle);
}

} // namespace mirl
