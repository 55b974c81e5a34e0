#pragma once

#include <QApplication>

#include <string_view>

#include "mirl/platform/exception_report.hpp"

namespace mirl {

/// The application object: Qt's application with the standard exception report. An exception that
/// escapes an event handler is reported and the program goes on with the next event. The program
/// ends only through MessageLoop::Terminate, never because its last window closed.
class Application final : public QApplication {
public:
    Application(int& argc, char** argv);

    /// The application running in this process.
    static Application& instance();

    bool notify(QObject* receiver, QEvent* event) override;

    /// The caption of the exception report (ApplicationTitle of the executable).
    QString Title() const;

    /// Shows the standard exception report for `message` (UTF-8).
    void ReportException(std::string_view message);
    /// Reports an error in the same box, as a sentence (ErrorSentence), under `caption` (by
    /// default the application's title): every error box of the program goes through here.
    void ReportError(const Error& error, const QString& caption = {});
    /// Reports the exception being handled; call only inside a catch block.
    void ReportCurrentException();

    /// Sends reports to `reporter` instead of the message box; nullptr restores the box.
    void SetReporter(ExceptionReporter* reporter);

private:
    MessageBoxReporter messageBox_;
    ExceptionReporter* reporter_ = &messageBox_;
};

} // namespace mirl
