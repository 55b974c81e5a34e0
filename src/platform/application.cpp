/*
 * Catches exceptions that leave an event's handling and shows them through a replaceable reporter,
 * so that the event loop goes on.
 */
#include "mirl/platform/application.hpp"

#include <exception>

#include "mirl/qtext/qt_string.hpp"

namespace mirl {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setQuitOnLastWindowClosed(false);
}

Application& Application::instance() {
    // The cast is unchecked: an Application must already exist as the process's application
    // object.
    return *static_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
        // The event counts as not handled.
        return false;
    }
}

QString Application::Title() const {
    return ApplicationTitle(applicationFilePath());
}

void Application::ReportException(std::string_view message) {
    const QString text = ReportText(ToQString(message));
    reporter_->Show(Title(), text);
}

void Application::ReportError(const Error& error, const QString& caption) {
    reporter_->Show(caption.isEmpty() ? Title() : caption, ErrorSentence(error));
}

void Application::ReportCurrentException() {
    try {
        // Rethrows the exception being handled to learn its type, so this must run inside a catch
        // block; elsewhere the bare throw ends the program.
        throw;
    } catch (const std::exception& error) {
        ReportException(error.what());
    } catch (...) {
        ReportException("Unknown exception");
    }
}

void Application::SetReporter(ExceptionReporter* reporter) {
    // Null brings back the built-in messageBox_, so reporter_ stays usable.
    reporter_ = reporter != nullptr ? reporter : &messageBox_;
}

} // namespace mirl
