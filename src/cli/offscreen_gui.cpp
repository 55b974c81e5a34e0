#include "offscreen_gui.hpp"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>

#include "mirl/cli/error_report.hpp"

namespace mirl {

namespace {

// QGuiApplication keeps references to these for its whole life.
int applicationArgc = 1;
char applicationName[] = "mirl-sim";
char* applicationArgv[] = {applicationName, nullptr};

// Qt's notes about its environment (no XDG_RUNTIME_DIR, a missing font face) are no concern of a
// batch run, whose standard error carries only its own errors.
void ReportQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    ReportError("Qt: " + message.simplified().toStdString());
    if (type == QtFatalMsg) std::_Exit(kExitFailure);
}

} // namespace

std::unique_ptr<QGuiApplication> StartOffscreenGui() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    qInstallMessageHandler(ReportQtMessage);
    return std::make_unique<QGuiApplication>(applicationArgc, applicationArgv);
}

} // namespace mirl
