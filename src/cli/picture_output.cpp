#include "mirl/cli/picture_output.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QLocale>

#include <cstdlib>

#include "mirl/cli/cli_error.hpp"
#include "mirl/cli/error_report.hpp"
#include "mirl/dashboard/dashboard.hpp"
#include "mirl/platform/raster_surface.hpp"
#include "mirl/shell/paint_backdrop.hpp"
#include "mirl/shell/window_layout.hpp"

namespace mirl {

namespace {

/// The window's own background (the button face), which shows wherever nothing is drawn.
constexpr Rgb kButtonFace{240, 240, 240};

// QGuiApplication keeps references to these for its whole life.
int applicationArgc = 1;
char applicationName[] = "mirl-sim";
char* applicationArgv[] = {applicationName, nullptr};

// Qt's notes about its environment (no XDG_RUNTIME_DIR, a missing font face) are no concern of a
// batch run, whose standard error carries only its own errors. Qt's errors come out on one line;
// a fatal one (no platform plugin) ends the run with the runner's failure status. Qt starts
// before any output file is opened, so such an end leaves nothing behind.
void ReportQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    ReportError("Qt: " + message.simplified().toStdString());
    if (type == QtFatalMsg) std::_Exit(kExitFailure);
}

} // namespace

PictureOutput::PictureOutput(std::string path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height) {}

PictureOutput::~PictureOutput() = default;

void PictureOutput::Prepare() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    qInstallMessageHandler(ReportQtMessage);
    application_ = std::make_unique<QGuiApplication>(applicationArgc, applicationArgv);
    file_.Open(path_);
}

void PictureOutput::Render(const Market& market) {
    RasterSurface surface(width_, height_, kButtonFace);
    PaintBackdrop(surface, width_, height_);
    Dashboard dashboard(market, surface, EditRect, QLocale::system().decimalPoint().toStdString(),
                        height_);
    dashboard.RedrawDashboard();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!surface.image().save(&buffer, "PNG")) {
        throw CliError("cannot encode the picture for '" + path_ + "' as PNG");
    }
    file_.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace mirl
